// Marked-up captions as the three-dimensional label paints them: a coloured label with the input as
// its caption (tags, colour names, line breaks), in each text style, turned or not, painted into an
// image under Qt's offscreen platform. The first input bytes choose style, angle, alignment and
// layout; the rest is the caption.
#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <string>

#include "components/Label3D.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_caption";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv); // libFuzzer's own arguments stay untouched
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vadoveru::components;
    FuzzedDataProvider input(data, size);
    TmyLabel3D label;
    label.SetColored(true);
    label.SetTextStyle(static_cast<TTextStyle>(input.ConsumeIntegralInRange<int>(tsNone, tsShadow)));
    label.SetShift(input.ConsumeIntegralInRange<int>(-3, 3));
    const int angles[] = {0, 0, 90, 180, 270, 45, 359, 360};
    label.SetEscapement(angles[input.ConsumeIntegralInRange<int>(0, 7)]);
    label.SetAlignment(static_cast<TAlignment>(input.ConsumeIntegralInRange<int>(0, 2)));
    label.SetLayout(static_cast<TTextLayout>(input.ConsumeIntegralInRange<int>(0, 2)));
    label.SetWordWrap(input.ConsumeBool());
    label.SetAutoSize(input.ConsumeBool());
    label.SetCaption(input.ConsumeRemainingBytesAsString());
    if (!label.AutoSize())
        label.resize(160, 48);

    QImage image(std::min(label.width(), 2000) + 1, std::min(label.height(), 2000) + 1, QImage::Format_RGB32);
    QPainter painter(&image);
    label.Paint(painter);
    return 0;
}
