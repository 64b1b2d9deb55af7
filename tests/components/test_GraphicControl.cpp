// The mouse events the display components share, checked on each component that has them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MouseInput.h"
#include "components/Label3D.h"
#include "components/NetGradient.h"

using namespace vadoveru;
using namespace vadoveru::components;

namespace {

// Pairs a name for failure messages with a factory, so each control type runs through the same
// mouse cases.
struct Component {
    const char* name;
    std::function<std::unique_ptr<TGraphicControl>()> make;
};

const Component kComponents[] = {
    {"TNetGradient", [] { return std::make_unique<TNetGradient>(); }},
    {"TmyLabel3D", [] { return std::make_unique<TmyLabel3D>(); }},
};

// Every event of the control, in order, as text.
std::vector<std::string> Record(TGraphicControl& control, const std::function<void()>& input) {
    // Installs a handler on each of the five events, each appending one line of text. A line holds
    // the event name, the button number, the shift flags in the fixed order Shift, Ctrl, Left,
    // Right, Double, and the coordinates. It ends with "(other sender)" when the handler was not
    // called with the control itself. The handlers keep references to locals of Record, so no
    // input may reach the control after it returns.
    std::vector<std::string> events;
    const auto sender = [&control](QObject* s) { return s == &control ? "" : " (other sender)"; };
    const auto shift = [](TShiftState s) {
        std::string text;
        for (const auto& [flag, name] :
             {std::pair{ssShift, "Shift"}, std::pair{ssCtrl, "Ctrl"}, std::pair{ssLeft, "Left"},
              std::pair{ssRight, "Right"}, std::pair{ssDouble, "Double"}})
            if (s & flag)
                text += std::string(" ") + name;
        return text;
    };
    control.OnClick = [&](QObject* s) { events.push_back(std::string("click") + sender(s)); };
    control.OnDblClick = [&](QObject* s) { events.push_back(std::string("dblclick") + sender(s)); };
    control.OnMouseDown = [&](QObject* s, TMouseButton b, TShiftState st, int x, int y) {
        events.push_back("down " + std::to_string(b) + shift(st) + " " + std::to_string(x) + "," +
                         std::to_string(y) + sender(s));
    };
    control.OnMouseUp = [&](QObject* s, TMouseButton b, TShiftState st, int x, int y) {
        events.push_back("up " + std::to_string(b) + shift(st) + " " + std::to_string(x) + "," +
                         std::to_string(y) + sender(s));
    };
    control.OnMouseMove = [&](QObject* s, TShiftState st, int x, int y) {
        events.push_back("move" + shift(st) + " " + std::to_string(x) + "," + std::to_string(y) + sender(s));
    };
    input();
    return events;
}

} // namespace

TEST(GraphicControl, ClicksDoubleClicksAndMouseEvents) {
    using Events = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(QWidget&)> input;
        Events events;
    };
    // Button 0 is left and 1 is right. A click is reported between the press and the release, and
    // the release carries no button flag in its shift state. A right press gives no click at all.
    const Case cases[] = {
        {"click",
         [](QWidget& w) {
             test::Click(w, {3, 4});
         },
         {"down 0 Left 3,4", "click", "up 0 3,4"}},
        // The second press of a double-click starts no second click.
        {"double-click",
         [](QWidget& w) {
             test::DoubleClick(w, {3, 4});
         },
         {"down 0 Left 3,4", "click", "up 0 3,4", "dblclick", "down 0 Left Double 3,4", "up 0 3,4"}},
        {"right button",
         [](QWidget& w) {
             test::Click(w, {5, 6}, Qt::RightButton);
         },
         {"down 1 Right 5,6", "up 1 5,6"}},
        {"released outside",
         [](QWidget& w) {
             // Releasing at (-5,4), outside the control, still reports the release at those
             // coordinates, but gives no click.
             test::SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, {3, 4});
             test::SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, {-5, 4});
         },
         {"down 0 Left 3,4", "up 0 -5,4"}},
        {"move with a key held",
         [](QWidget& w) {
             test::SendMouse(w, QEvent::MouseMove, Qt::NoButton, {7, 8}, Qt::ShiftModifier);
         },
         {"move Shift 7,8"}},
    };
    for (const Component& component : kComponents) {
        for (const Case& c : cases) {
            // Each case gets a new control, so no handler or press state carries over. At 40 by
            // 20, points such as (3,4) and (5,6) lie inside it.
            const std::unique_ptr<TGraphicControl> control = component.make();
            control->resize(40, 20);
            EXPECT_EQ(Record(*control, [&] { c.input(*control); }), c.events)
                << component.name << ", " << c.name;
        }
    }
}
