// The pie gauge: pixels of the sector, the disc and the inverted text.

#include <QtMath>
#include <QtTest>

#include "ui/exercises/cgauge.h"

namespace {

const QColor White(255, 255, 255);
const QColor Navy(0, 0, 128);
const QColor Black(0, 0, 0);
const QColor PaleYellow(255, 255, 127);   // navy inverted

// A point on the disc at `degrees` clockwise from 12 o'clock, `radius` from the centre.
QPoint OnDisc(double degrees, double radius)
{
    const double a = qDegreesToRadians(degrees);
    return QPoint(qRound(49.5 + radius * std::sin(a)), qRound(49.5 - radius * std::cos(a)));
}

// Counts of the colours inside the text's box, the middle of the disc.
struct TTextColours {
    int Black = 0, PaleYellow = 0, Other = 0;
};
TTextColours TextColours(const QImage& picture)
{
    TTextColours c;
    for (int y = 36; y < 64; ++y)
        for (int x = 15; x < 85; ++x) {
            const QColor p = picture.pixelColor(x, y);
            if (p == Black)
                ++c.Black;
            else if (p == PaleYellow)
                ++c.PaleYellow;
            else if (p != White && p != Navy)
                ++c.Other;
        }
    return c;
}

bool IsSector(const QColor& c) { return c == Navy || c == PaleYellow; }

// The bounding box of the black pixels: the text, where nothing lies under it
// but the white disc.
QRect BlackBox(const QImage& picture)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == Black)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Left of the centre, where the text stands and no sector below 50 % reaches.
QImage LeftOfTheText(const QImage& picture) { return picture.copy(QRect(15, 36, 34, 28)); }

} // namespace

class TestGauge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sector grows clockwise from 12 o'clock by value × 3.6°; the rest of
    // the disc stays white, the corners keep the background.
    void sector_covers_value_times_3_6_degrees_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        for (int v : {0, 25, 50, 66, 100})
            QTest::addRow("%d", v) << v << v;
        QTest::newRow("below 0 clamps") << -20 << 0;
        QTest::newRow("above 100 clamps") << 250 << 100;
    }
    void sector_covers_value_times_3_6_degrees()
    {
        QFETCH(int, value);
        QFETCH(int, shown);
        TCGauge gauge;
        QPalette pal = gauge.palette();
        pal.setColor(QPalette::Window, QColor(212, 208, 200));
        gauge.setPalette(pal);
        gauge.SetProgress(value);
        QCOMPARE(gauge.Progress(), shown);
        const QImage picture = gauge.grab().toImage();
        QCOMPARE(picture.size(), QSize(100, 100));
        QCOMPARE(picture, gauge.Picture().convertToFormat(picture.format()));
        for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99), QPoint(5, 5)})
            QCOMPARE(picture.pixelColor(corner), QColor(212, 208, 200));
        // Away from the text and 3° clear of the sector's edges.
        for (double deg = 1.5; deg < 360; deg += 3) {
            if (std::abs(deg - shown * 3.6) < 3 || deg < 3 || deg > 357)
                continue;
            for (double r : {20.0, 30.0, 44.0}) {
                const QPoint p = OnDisc(deg, r);
                if (r < 36 && p.y() > 34 && p.y() < 66)
                    continue;
                const QColor expected = deg < shown * 3.6 ? Navy : White;
                QVERIFY2(picture.pixelColor(p) == expected,
                         qPrintable(QStringLiteral("%1° r %2: %3").arg(deg).arg(r).arg(picture.pixelColor(p).name())));
            }
        }
        // The navy outline runs round the whole disc.
        for (const QPoint edge : {QPoint(49, 0), QPoint(0, 49), QPoint(99, 50), QPoint(50, 99)})
            QCOMPARE(picture.pixelColor(edge), Navy);
    }

    // The text is the inverse of what lies under it: black on white, pale
    // yellow on navy, both on a digit across the sector's edge.
    void text_inverts_what_lies_under_it_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("black");
        QTest::addColumn<bool>("yellow");
        QTest::newRow("0%: all black") << 0 << true << false;
        QTest::newRow("25%: white under most of it") << 25 << true << true;
        QTest::newRow("50%: left black, right yellow") << 50 << true << true;
        QTest::newRow("100%: all yellow") << 100 << false << true;
    }
    void text_inverts_what_lies_under_it()
    {
        QFETCH(int, value);
        QFETCH(bool, black);
        QFETCH(bool, yellow);
        TCGauge gauge;
        gauge.SetProgress(value);
        const QImage picture = gauge.Picture();
        const TTextColours c = TextColours(picture);
        QCOMPARE(c.Other, 0);
        QCOMPARE(c.Black > 20, black);
        QCOMPARE(c.PaleYellow > 20, yellow);
        if (value == 50) {
            // The sector's edge runs down the middle: yellow only right of it.
            for (int y = 36; y < 64; ++y)
                for (int x = 15; x < 85; ++x) {
                    const QColor p = picture.pixelColor(x, y);
                    if (p == PaleYellow)
                        QVERIFY(x >= 49);
                    if (p == Black)
                        QVERIFY(x <= 50);
                }
        }
    }

    // The text reads "N%": different values give different text pixels, even
    // where no sector can make the pictures differ.
    void text_shows_the_value()
    {
        const int values[] = {0, 1, 8, 10, 37, 42, 49};
        QList<QImage> texts;
        for (int v : values) {
            TCGauge gauge;
            gauge.SetProgress(v);
            const QImage picture = gauge.Picture();
            for (int y = 36; y < 64; ++y)
                for (int x = 15; x < 49; ++x)
                    QVERIFY2(!IsSector(picture.pixelColor(x, y)), "the sector reaches left of the centre");
            texts << LeftOfTheText(picture);
        }
        for (int i = 0; i < texts.size(); ++i)
            for (int j = i + 1; j < texts.size(); ++j)
                QVERIFY2(texts[i] != texts[j],
                         qPrintable(QStringLiteral("%1% and %2% look alike").arg(values[i]).arg(values[j])));
        TCGauge again;
        again.SetProgress(8);
        QCOMPARE(LeftOfTheText(again.Picture()), texts[2]);
    }

    // "0%" in bold 24-pixel Liberation Serif (Times New Roman's metric twin),
    // centred: its digits stand 16 pixels high, the two glyphs 34 wide, and the
    // stems of the "0" are three pixels thick (two when not bold).
    void text_is_bold_24_pixel_serif_centred()
    {
        TCGauge gauge;
        const QImage picture = gauge.Picture();
        const QRect box = BlackBox(picture);
        QCOMPARE(box.size(), QSize(34, 16));
        QVERIFY2(std::abs(box.left() - (99 - box.right())) <= 1, qPrintable(QStringLiteral("left %1, right %2").arg(box.left()).arg(box.right())));
        QVERIFY2(std::abs(box.top() - (99 - box.bottom())) <= 1, qPrintable(QStringLiteral("top %1, bottom %2").arg(box.top()).arg(box.bottom())));
        // Across the middle of the "0": its left stem is the first run of black.
        const int y = box.center().y();
        int x = box.left(), stem = 0;
        while (picture.pixelColor(x + stem, y) == Black)
            ++stem;
        QCOMPARE(stem, 3);
    }

    // The sector of v and the mirrored sector of 100 - v together are the
    // whole disc, meeting along the 12 o'clock line and the line at v × 3.6°:
    // an angle a fraction of a degree off leaves a gap or an overlap there.
    void sector_of_v_and_mirrored_100_minus_v_fill_the_disc()
    {
        for (int v = 1; v < 100; ++v) {
            TCGauge a, b;
            a.SetProgress(v);
            b.SetProgress(100 - v);
            const QImage pa = a.Picture(), pb = b.Picture();
            const double t = qDegreesToRadians(v * 3.6);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    const double dx = x - 49.5, dy = y - 49.5;
                    if (std::hypot(dx, dy) > 46)   // inside the outline
                        continue;
                    const bool inA = IsSector(pa.pixelColor(x, y)), inB = IsSector(pb.pixelColor(99 - x, y));
                    QVERIFY2(inA || inB, qPrintable(QStringLiteral("gap at %1, %2 for %3%").arg(x).arg(y).arg(v)));
                    if (!(inA && inB))
                        continue;
                    // Distances from the two half-lines from the centre.
                    const double fromTwelve = dy < 0 ? std::abs(dx) : std::hypot(dx, dy);
                    const double along = dx * std::sin(t) - dy * std::cos(t);
                    const double fromEdge = along > 0 ? std::abs(dx * std::cos(t) + dy * std::sin(t)) : std::hypot(dx, dy);
                    QVERIFY2(std::min(fromTwelve, fromEdge) <= 1.2,
                             qPrintable(QStringLiteral("overlap at %1, %2 for %3%").arg(x).arg(y).arg(v)));
                }
        }
    }

    // Each new value is drawn anew: the picture taken before the change is
    // not shown again, on screen or off.
    void picture_follows_every_new_value()
    {
        TCGauge gauge;
        gauge.resize(100, 100);
        for (int v : {0, 37, 37, 100, 5, -3, 66}) {
            gauge.SetProgress(v);
            TCGauge fresh;
            fresh.SetProgress(v);
            const QImage expected = fresh.Picture();
            QCOMPARE(gauge.Picture(), expected);
            QCOMPARE(gauge.grab().toImage(), expected.convertToFormat(gauge.grab().toImage().format()));
        }
    }

    // Setting the value it already shows asks for no repaint.
    void repaints_only_when_the_value_changes()
    {
        TCGauge gauge;
        gauge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gauge));
        int paints = 0;
        struct Counter : QObject {
            int* N;
            explicit Counter(int* n) : N(n) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                *N += e->type() == QEvent::Paint;
                return false;
            }
        } counter(&paints);
        gauge.installEventFilter(&counter);
        QCoreApplication::processEvents();
        paints = 0;
        gauge.SetProgress(0);
        gauge.SetProgress(-3);
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        gauge.SetProgress(40);
        QTRY_COMPARE(paints, 1);
        gauge.SetProgress(40);
        QCoreApplication::processEvents();
        QCOMPARE(paints, 1);
    }
};

QTEST_MAIN(TestGauge)
#include "ui_gauge.moc"
