// The pie gauge: pixels of the sector, the disc and the inverted text.

#include <QtMath>
#include <QtTest>

#include "cgauge.h"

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

    // The text reads "N%": different values give different text pixels.
    void text_shows_the_value()
    {
        TCGauge a, b;
        a.SetProgress(0);
        b.SetProgress(8);
        QVERIFY(a.Picture() != b.Picture());
        TCGauge again;
        again.SetProgress(8);
        QCOMPARE(again.Picture(), b.Picture());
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
