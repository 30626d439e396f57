// The windows on a high-density screen: QT_SCALE_FACTOR makes every window's
// device pixel ratio 2 (or the fraction the second run in tests/hidpi.cmake
// sets). Pictures must come from the @2x files and the gauge be composed at
// full resolution, while the layout stays in logical pixels.

#include <QDirIterator>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ui/exercises/cardform.h"
#include "ui/exercises/cardshape.h"
#include "ui/exercises/cgauge.h"
#include "ui/frame/formreclama.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/exercises/pictureform.h"
#include "ui/exercises/picturebutton.h"
#include "ui/files/resultsfile.h"

namespace {

qreal Ratio() { return qApp->devicePixelRatio(); }

QSize Device(QSize logical) { return (QSizeF(logical) * Ratio()).toSize(); }

// Aligned 2 × 2 blocks of device pixels that are not one colour: none in a
// 1× picture doubled pixel for pixel.
int MixedBlocks(const QImage& image, QRect area)
{
    int mixed = 0;
    for (int y = area.top(); y + 1 <= area.bottom(); y += 2)
        for (int x = area.left(); x + 1 <= area.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            mixed += image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
        }
    return mixed;
}

} // namespace

class TestHiDpi : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(Ratio() > 1.0, "run with QT_SCALE_FACTOR above 1");
        QVERIFY(FDir.isValid());
        SetResultsFilePath(FDir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
    }

    // Every picture has an @2x version of exactly twice its size, and every
    // @2x file belongs to a picture.
    void every_picture_has_a_twice_as_large_version()
    {
        int pairs = 0;
        QDirIterator it(QStringLiteral(":/"));
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".png")) && !path.endsWith(QLatin1String(".jpg")))
                continue;
            const int dot = int(path.lastIndexOf(QLatin1Char('.')));
            if (path.left(dot).endsWith(QLatin1String("@2x"))) {
                QVERIFY2(QFile::exists(path.left(dot - 3) + path.mid(dot)), qPrintable(path));
                continue;
            }
            const QString big = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
            QVERIFY2(QFile::exists(big), qPrintable(big));
            const QSize one = QImageReader(path).size(), two = QImageReader(big).size();
            QVERIFY2(!one.isEmpty(), qPrintable(path));
            QCOMPARE(two, one * 2);
            ++pairs;
        }
        // Title, two icons, nine tiles, six figures and twelve faces, each with its button.
        QCOMPARE(pairs, 1 + 2 + 9 + 12 + 24);
    }

    // The gauge is composed in device pixels: its circle and its text have
    // detail inside the 2 × 2 blocks a doubled 1× picture would show.
    void gauge_is_composed_at_the_device_pixel_ratio()
    {
        TCGauge gauge;
        gauge.SetProgress(37);
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        const QImage picture = gauge.Picture();
        QCOMPARE(picture.size(), Device({100, 100}));
        QCOMPARE(picture.devicePixelRatio(), Ratio());
        const QImage shown = gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), picture.size());
        QCOMPARE(shown, picture.convertToFormat(QImage::Format_RGB32));
        if (Ratio() != 2.0)
            return;
        // The outline round the disc, and the text across its middle.
        const int edge = MixedBlocks(shown, QRect(0, 0, 200, 40)) + MixedBlocks(shown, QRect(0, 160, 200, 40));
        const int text = MixedBlocks(shown, QRect(30, 72, 140, 56));
        QVERIFY2(edge > 40, qPrintable(QString::number(edge)));
        QVERIFY2(text > 40, qPrintable(QString::number(text)));
        // The inverted text keeps its two colours at full resolution.
        int black = 0, paleYellow = 0;
        for (int y = 72; y < 128; ++y)
            for (int x = 30; x < 170; ++x) {
                black += shown.pixelColor(x, y) == QColor(0, 0, 0);
                paleYellow += shown.pixelColor(x, y) == QColor(255, 255, 127);
            }
        QVERIFY(black > 0 && paleYellow > 0);
        // The outline is two device pixels wide on every side of the disc.
        TCGauge empty;
        const QImage disc = empty.Picture();
        const QColor navy(0, 0, 128), white(255, 255, 255);
        const struct {
            QPoint Start, Step;
        } probes[] = {{{0, 100}, {1, 0}}, {{199, 100}, {-1, 0}}, {{60, 0}, {0, 1}}, {{60, 199}, {0, -1}}};
        for (const auto& probe : probes) {
            QPoint q = probe.Start;
            while (disc.pixelColor(q) != navy && disc.rect().contains(q))
                q += probe.Step;
            int band = 0;
            for (; disc.pixelColor(q) == navy; q += probe.Step)
                ++band;
            QVERIFY2(band == 2, qPrintable(QStringLiteral("outline %1 px wide").arg(band)));
            QCOMPARE(disc.pixelColor(q), white);
        }
    }

    // A colour tile is the @2x picture; its bevel is still 5 logical pixels,
    // and the buttons keep their logical places.
    void tiles_come_from_the_twice_as_large_pictures()
    {
        std::unique_ptr<TCardForm> w(static_cast<TCardForm*>(OpenFormCveta()));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* red = w->findChild<TPictureButton*>(QStringLiteral("ButtonRed"));
        QCOMPARE(red->geometry(), QRect(56, 24, 89, 65));
        QCOMPARE(red->Picture().devicePixelRatio(), Ratio());
        QCOMPARE(red->Picture().deviceIndependentSize().toSize(), QSize(85, 62));
        QCOMPARE(red->Picture().size(), Device({85, 62}));
        if (Ratio() != 2.0)
            return;
        // Down the middle of the tile: 10 device pixels of bevel, then the face.
        const QImage shown = red->grab().toImage();
        const QColor face(255, 2, 2);
        const QPoint corner(4, 4);   // the 85 × 62 tile centred on the 89 × 65 button, in device pixels
        for (int d = 0; d < 10; ++d) {
            QVERIFY2(shown.pixelColor(corner.x() + 85, corner.y() + d) != face, qPrintable(QString::number(d)));
            QVERIFY2(shown.pixelColor(corner.x() + d, corner.y() + 62) != face, qPrintable(QString::number(d)));
        }
        QCOMPARE(shown.pixelColor(corner.x() + 85, corner.y() + 10), face);
        QCOMPARE(shown.pixelColor(corner.x() + 10, corner.y() + 62), face);
        // The bevel steps every device pixel, not every other one.
        QVERIFY(shown.pixelColor(corner.x() + 85, corner.y()) != shown.pixelColor(corner.x() + 85, corner.y() + 1));
    }

    // The hidden pictures and the face buttons use the @2x files at their
    // logical sizes.
    void picture_windows_use_the_twice_as_large_pictures()
    {
        std::unique_ptr<TPictureForm> w(static_cast<TPictureForm*>(OpenFormImocii()));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QLabel* face = w->Pictures()[2];
        QCOMPARE(face->size(), QSize(53, 51));
        QCOMPARE(face->pixmap().devicePixelRatio(), Ratio());
        QCOMPARE(face->pixmap().size(), Device({53, 51}));
        auto* button = w->findChild<TPictureButton*>(QStringLiteral("SpeedButton4"));
        QCOMPARE(button->geometry(), QRect(16, 124, 54, 54));
        QCOMPARE(button->Picture().deviceIndependentSize().toSize(), QSize(56, 54));
        if (Ratio() == 2.0)
            QCOMPARE(face->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                     QImage(QStringLiteral(":/face3@2x.png")).convertToFormat(QImage::Format_RGB32));
    }

    // The title page takes the 1320 × 846 photograph, at the photograph's
    // logical size; the frame's icon has its 64 × 64 version.
    void title_page_shows_the_twice_as_large_photograph()
    {
        TMainForm frame;
        frame.ShowChild(OpenFormReclama());
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        auto* image = FormReclama->findChild<QLabel*>(QStringLiteral("Image1"));
        QCOMPARE(image->geometry(), QRect(72, 96, 660, 423));
        QCOMPARE(image->pixmap().devicePixelRatio(), Ratio());
        QCOMPARE(image->pixmap().size(), Device({660, 423}));
        // The frame's icon: Qt adds the @2x version on a high-density screen.
        QVERIFY(frame.windowIcon().availableSizes().contains(QSize(64, 64)));
        FormReclama->Release();
    }

    // The card draws in logical pixels: in its window its black outline is
    // there on all four sides, equally thick, and the face colour fills it.
    void card_keeps_its_outline()
    {
        std::unique_ptr<TCardForm> w(static_cast<TCardForm*>(OpenFormTemplate()));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->Card()->ShowColour(QColor(255, 0, 0));
        const QRect card = w->Card()->geometry();
        QCOMPARE(card, QRect(72, 136, 185, 273));
        const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPointF middle = QRectF(card).center() * Ratio();
        const struct {
            QPoint Start, Step;
        } probes[] = {
            {QPointF(card.left() - 3, middle.y() / Ratio()).toPoint() * Ratio(), {1, 0}},
            {QPoint(qRound((card.right() + 4) * Ratio()), qRound(middle.y())), {-1, 0}},
            {QPointF(middle.x() / Ratio(), card.top() - 3).toPoint() * Ratio(), {0, 1}},
            {QPoint(qRound(middle.x()), qRound((card.bottom() + 4) * Ratio())), {0, -1}},
        };
        QList<int> bands;
        for (const auto& probe : probes) {
            QPoint q = probe.Start;
            for (int n = 0; shown.pixelColor(q) != Qt::black && n < 20; ++n)
                q += probe.Step;
            int band = 0;
            for (; shown.pixelColor(q) == Qt::black; q += probe.Step)
                ++band;
            bands << band;
            QCOMPARE(shown.pixelColor(q), QColor(255, 0, 0));
        }
        QVERIFY2(bands[0] >= 1 && bands == QList<int>(4, bands[0]),
                 qPrintable(QStringLiteral("outline %1 %2 %3 %4").arg(bands[0]).arg(bands[1]).arg(bands[2]).arg(bands[3])));
    }
};

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_hidpi.moc"
