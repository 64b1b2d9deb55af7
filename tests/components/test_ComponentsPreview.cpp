// Renders the backdrops of the start-up and script error screens (gradient panel and warning label
// with the screens' settings) to PNG files under the build folder, to look at:
//   ctest -R test_ComponentsPreview  →  <build>/components-preview/start.png, error.png
// and the update form's gauge half-way, with a pie and a needle beside it: gauge.png
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

#include "ImageProbe.h"
#include "components/Gauges.h"
#include "components/Label3D.h"
#include "components/NetGradient.h"
#include "core/Text1252.h"
#include "platform/SystemColors.h"

using namespace vadoveru;
using namespace vadoveru::components;
using test::At;

namespace {

struct Backdrop {
    QSize client;
    QRect gradient;
    TColor begin;
    QRect label;
    std::string caption;
    int height;
    TColor color;
};

std::unique_ptr<QWidget> Build(const Backdrop& b) {
    auto form = std::make_unique<QWidget>();
    form->resize(b.client);
    auto* gradient = new TNetGradient(form.get());
    gradient->SetBeginColor(b.begin);
    gradient->SetEndColor(clBtnFace);
    gradient->SetCaption(" ");
    gradient->SetTextTop(5);
    gradient->SetTextLeft(12);
    TFont bold;
    bold.Style = fsBold;
    gradient->SetFont(bold);
    gradient->setGeometry(b.gradient);

    auto* label = new TmyLabel3D(form.get());
    label->SetCaption(b.caption);
    TFont verdana;
    verdana.Name = "Verdana";
    verdana.Height = b.height;
    verdana.Style = fsBold;
    verdana.Color = b.color;
    label->SetFont(verdana);
    label->SetTextStyle(tsRaised);
    label->SetShift(1);
    label->SetAlignment(taCenter);
    label->SetWordWrap(true);
    label->SetTransparent(true);
    label->SetColor(clBlack);
    label->SetBorder(false);
    label->SetBorderColor(clRed);
    label->SetBorderPenStyle(psSolid);
    label->SetBorderType(btDefault);
    label->SetEscapement(0);
    label->SetLabelStyle(lsDefault);
    label->SetEllipsesStyle(esNone);
    label->setGeometry(b.label); // last, as the stored layout gives it
    return form;
}

QString PreviewFile(const char* name) {
    const char* dir = std::getenv("VADOVERU_BINARY_DIR");
    const QString folder = QString::fromUtf8(dir ? dir : ".") + "/components-preview";
    QDir().mkpath(folder);
    return folder + "/" + name;
}

// Pixels of the text colour with the red copy one pixel right and down.
int RaisedPixels(const QImage& image, QColor text) {
    int n = 0;
    for (int y = 0; y + 1 < image.height(); ++y)
        for (int x = 0; x + 1 < image.width(); ++x)
            n += At(image, x, y) == text && At(image, x + 1, y + 1) == QColor(255, 0, 0);
    return n;
}

} // namespace

TEST(ComponentsPreview, StartAndErrorBackdrops) {
    const Backdrop start{
        {905, 610},
        {0, 0, 906, 610},
        clOlive,
        {6, 26, 889, 528},
        W("FECHE TODOS OS APLICATIVOS ANTES DE FAZER A VADOVERUÇÃO *inclusive os terminais**"),
        73,
        clWhite};
    const Backdrop error{{826, 266},
                         {-88, -344, 914, 610},
                         clMaroon,
                         {96, 0, 635, 234},
                         "ERRO DE SCRIPT AVISAR ORDANIX SISTEMAS",
                         64,
                         clYellow};
    struct Case {
        const char* file;
        Backdrop backdrop;
        QColor begin;
        QColor text;
    };
    for (const Case& c : {Case{"start.png", start, QColor(128, 128, 0), Qt::white},
                          Case{"error.png", error, QColor(128, 0, 0), Qt::yellow}}) {
        auto form = Build(c.backdrop);
        const QImage image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(image.save(PreviewFile(c.file))) << c.file;
        auto* gradient = form->findChild<TNetGradient*>();
        const QImage bands = test::Render(*gradient);
        EXPECT_EQ(At(bands, 0, 0), c.begin) << c.file << ": begin colour at the panel's left";
        EXPECT_EQ(At(image, 0, image.height() - 1),
                  At(bands, -gradient->x(), image.height() - 1 - gradient->y()))
            << c.file << ": the panel lies behind the label";
        const QColor face = platform::ToQColor(clBtnFace);
        const QColor right = At(image, image.width() - 1, image.height() - 1);
        EXPECT_LE(std::abs(right.red() - face.red()) + std::abs(right.green() - face.green()) +
                      std::abs(right.blue() - face.blue()),
                  12)
            << c.file << ": button face at the right";
        EXPECT_GT(RaisedPixels(image, c.text), 200) << c.file << ": red copy one pixel right and down";
    }
}

TEST(ComponentsPreview, Gauges) {
    QImage sheet(884, 130, QImage::Format_RGB32);
    sheet.fill(Qt::lightGray);
    QPainter painter(&sheet);
    TGauge bar;
    bar.resize(884, 20);
    bar.SetForeColor(clYellow);
    bar.SetProgress(50);
    painter.drawImage(0, 0, bar.Picture());
    int left = 0;
    for (const TGaugeKind kind : {gkPie, gkNeedle, gkVerticalBar, gkText}) {
        TGauge gauge;
        gauge.SetKind(kind);
        gauge.SetForeColor(clNavy);
        gauge.SetProgress(30);
        painter.drawImage(left, 30, gauge.Picture());
        left += 110;
    }
    painter.end();
    ASSERT_TRUE(sheet.save(PreviewFile("gauge.png")));
}
