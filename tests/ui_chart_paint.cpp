// The chart as painted: an offscreen grab checked at points the layout names.

#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "ui/statistics/barchart.h"

namespace {

constexpr QColor Purple{128, 0, 128};
constexpr QColor Fuchsia{255, 0, 255};

// `level`: the chance level of every bar, when given.
std::unique_ptr<TBarChart> MakeChart(const std::vector<double>& last, const std::vector<double>& average,
                                     QSize size = {792, 554}, std::optional<double> level = {})
{
    auto chart = std::make_unique<TBarChart>();
    chart->SetTitle({"Статистика по всем упражнениям", "(процент правильных ответов)"});
    const int s1 = chart->AddSeries("Последнее ", Purple, false);
    const int s2 = chart->AddSeries("Среднее", Fuchsia, true);
    if (level)
        chart->SetChanceTitle("Случайное угадывание");
    const QStringList labels = {"ч/б карты", "с/ч/б карты", "цвета", "цифры", "фигуры", "эмоции", "общий результат"};
    for (std::size_t i = 0; i < last.size(); ++i) {
        chart->AddPoint(s1, last[i], "%", Purple, level);
        chart->AddPoint(s2, average[i], labels[static_cast<int>(i)], Fuchsia, level);
    }
    chart->resize(size);
    return chart;
}

QImage Grab(TBarChart& chart) { return chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QColor At(const QImage& image, QPointF p) { return image.pixelColor(p.toPoint()); }

const TBarGeometry& BarOf(const TChartGeometry& g, int series, int index)
{
    for (const TBarGeometry& b : g.Bars)
        if (b.Series == series && b.Index == index)
            return b;
    qFatal("no bar %d/%d", series, index);
}

} // namespace

class ChartPaintTest : public QObject
{
    Q_OBJECT
private slots:
    void backgroundIsAVerticalGradientInAtMost256Bands_data();
    void backgroundIsAVerticalGradientInAtMost256Bands();
    void wallsAndFloorHaveTheirColours();
    void barTopsShowTheirSeriesColour_data();
    void barTopsShowTheirSeriesColour();
    void markBoxStandsAboveABarOfZero();
    void barsOutsideTheAxisRangeStayInsideIt();
    void chanceMarksAreDashedRedOnAndAboveTheBars();
    void legendShowsADashedRedSample();
};

void ChartPaintTest::backgroundIsAVerticalGradientInAtMost256Bands_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << QSize(792, 554);
    QTest::newRow("taller than 256 bands") << QSize(1000, 900);
    QTest::newRow("low") << QSize(600, 120);
}

void ChartPaintTest::backgroundIsAVerticalGradientInAtMost256Bands()
{
    QFETCH(QSize, size);
    const auto chart = MakeChart(std::vector<double>(7, 40), std::vector<double>(7, 60), size);
    const QImage image = Grab(*chart);
    const int x = 3; // inside the bevel, left of every label
    QCOMPARE(image.pixelColor(x, 1), QColor(255, 128, 255));
    QCOMPARE(image.pixelColor(x, size.height() - 2), QColor(228, 202, 255));

    std::set<QRgb> bands;
    for (int y = 1; y < size.height() - 1; ++y) {
        const QColor above = image.pixelColor(x, y - 1 < 1 ? 1 : y - 1), here = image.pixelColor(x, y);
        QVERIFY(here.red() <= above.red() && here.green() >= above.green());
        QCOMPARE(here.blue(), 255);
        bands.insert(here.rgb());
    }
    QVERIFY(bands.size() <= 256);
    QVERIFY(static_cast<int>(bands.size()) >= std::min(27, size.height() / 2)); // a gradient, not two colours

    // The raised bevel: light on the top and left, dark on the bottom and right.
    const int midY = size.height() / 2, midX = size.width() / 2;
    QCOMPARE(image.pixelColor(0, midY), QColor(Qt::white));
    QCOMPARE(image.pixelColor(midX, 0), QColor(Qt::white));
    QCOMPARE(image.pixelColor(size.width() - 1, midY), QColor(128, 128, 128));
    QCOMPARE(image.pixelColor(midX, size.height() - 1), QColor(128, 128, 128));
}

void ChartPaintTest::wallsAndFloorHaveTheirColours()
{
    const auto chart = MakeChart(std::vector<double>(7, 30), std::vector<double>(7, 30));
    const QImage image = Grab(*chart);
    const TChartGeometry& g = chart->Geometry();
    const int d = g.Depth;

    // Left wall, half way up and half way back.
    QCOMPARE(image.pixelColor(g.Front.left() + d / 2, g.Front.center().y() - d / 2), QColor(64, 0, 128));
    // Floor, half way back, between the first two categories.
    const int gapX = (BarOf(g, 1, 0).Left + BarOf(g, 1, 0).Width + BarOf(g, 0, 1).Left) / 2;
    QCOMPARE(image.pixelColor(gapX + d / 2, g.Front.bottom() - d / 2), QColor(255, 128, 255));
    // The back wall is not filled: between two grid lines, the gradient of that row shows.
    const int y = (g.LeftAxis[0].Y + g.LeftAxis[1].Y) / 2 - d;
    QCOMPARE(image.pixelColor(g.Back.right() - 3, y), image.pixelColor(3, y));
    // Its outline is black, its grid grey and dotted.
    QCOMPARE(image.pixelColor(g.Back.right(), y), QColor(Qt::black));
    int grey = 0, gradient = 0;
    const int gridY = g.LeftAxis[1].Y - d;
    for (int x = g.Back.right() - 40; x < g.Back.right() - 4; ++x) {
        const QColor c = image.pixelColor(x, gridY);
        grey += c == QColor(128, 128, 128);
        gradient += c == image.pixelColor(3, gridY);
    }
    QVERIFY(grey > 5 && gradient > 5);
    // The axis line is black and two pixels wide, just left of the wall.
    QCOMPARE(image.pixelColor(g.Front.left() - 1, g.Front.center().y()), QColor(Qt::black));
    QCOMPARE(image.pixelColor(g.Front.left() - 2, g.Front.center().y()), QColor(Qt::black));
    QVERIFY(image.pixelColor(g.Front.left() - 3, g.Front.center().y()) != QColor(Qt::black));
}

void ChartPaintTest::barTopsShowTheirSeriesColour_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("0") << 0.0;
    QTest::newRow("50") << 50.0;
    QTest::newRow("100") << 100.0;
}

void ChartPaintTest::barTopsShowTheirSeriesColour()
{
    QFETCH(double, value);
    const auto chart = MakeChart(std::vector<double>(7, value), std::vector<double>(7, value));
    const QImage image = Grab(*chart);
    const TChartGeometry& g = chart->Geometry();
    for (int i : {0, 3, 6}) {
        // Beside the mark's line, inside the elliptic top.
        const QPointF offset(3, 2);
        QCOMPARE(At(image, BarOf(g, 0, i).MarkFrom + offset), Purple);
        QCOMPARE(At(image, BarOf(g, 1, i).MarkFrom + offset), QColor(191, 0, 191));
        if (value > 0) {
            // The fuchsia bar's front-most side, a little below its top.
            const TBarGeometry& bar = BarOf(g, 1, i);
            const TFacet* front = nullptr;
            for (const TFacet& side : bar.Sides)
                if (side.Shape.containsPoint(QPointF(bar.Left + bar.Width / 2.0, bar.Floor - 1), Qt::OddEvenFill))
                    front = &side;
            QVERIFY(front);
            const QPointF inside = front->Shape.boundingRect().center();
            QCOMPARE(At(image, inside), front->Colour);
            QVERIFY(front->Colour.red() < 255 && front->Colour.red() > 191);
        }
    }
}

void ChartPaintTest::markBoxStandsAboveABarOfZero()
{
    const auto chart = MakeChart(std::vector<double>(7, 0), std::vector<double>(7, 0));
    const QImage image = Grab(*chart);
    for (const TBarGeometry& bar : chart->Geometry().Bars) {
        const QRect box = bar.Mark.Box;
        QVERIFY(box.bottom() < bar.Floor - 20);
        // White inside (beside the text), a black one-pixel frame.
        QCOMPARE(image.pixelColor(box.left() + 1, box.center().y()), QColor(Qt::white));
        QCOMPARE(image.pixelColor(box.left(), box.center().y()), QColor(Qt::black));
        QCOMPARE(image.pixelColor(box.right(), box.center().y()), QColor(Qt::black));
        QCOMPARE(image.pixelColor(box.center().x(), box.top()), QColor(Qt::black));
        QCOMPARE(image.pixelColor(box.left() + 1, box.bottom()), QColor(Qt::black));
        // The text "0" in black somewhere inside.
        bool ink = false;
        for (int y = box.top() + 1; y < box.bottom(); ++y)
            for (int x = box.left() + 1; x < box.right(); ++x)
                ink = ink || image.pixelColor(x, y).lightness() < 100;
        QVERIFY(ink);
        // The white line between the disc and the box.
        bool line = false;
        const QPoint mid = ((bar.MarkFrom + bar.MarkTo) / 2).toPoint();
        for (int dx = -1; dx <= 1; ++dx)
            line = line || image.pixelColor(mid.x() + dx, mid.y()) == QColor(Qt::white);
        QVERIFY(line);
    }
}

void ChartPaintTest::barsOutsideTheAxisRangeStayInsideIt()
{
    const auto chart = MakeChart({-40, 250, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1e12});
    const QImage image = Grab(*chart);
    const TChartGeometry& g = chart->Geometry();

    // 250 stops at the top of the axis; above the back wall there is no bar colour
    // except in its mark.
    const TBarGeometry& high = BarOf(g, 0, 1);
    QCOMPARE(high.Top, g.Front.top());
    const int x = qRound(high.MarkFrom.x()) + 3;
    for (int y = g.Back.top() - 1; y > high.Mark.Box.bottom(); --y)
        QVERIFY(image.pixelColor(x, y) != Purple);
    QCOMPARE(high.Mark.Text, QString("250"));

    // A negative value is a disc on the floor with its true value in the mark.
    const TBarGeometry& low = BarOf(g, 0, 0);
    QCOMPARE(low.Top, low.Floor);
    QCOMPARE(At(image, low.MarkFrom + QPointF(3, 2)), Purple);
    QCOMPARE(low.Mark.Text, QString("-40"));
    QCOMPARE(BarOf(g, 1, 6).Mark.Text, QString("1000000000000"));
}

void ChartPaintTest::chanceMarksAreDashedRedOnAndAboveTheBars()
{
    // Colours at 1 in 8: across the body of a bar of 70, hanging above a bar of 0.
    const auto chart = MakeChart({70, 0, 70, 0, 70, 0, 70}, {0, 70, 0, 70, 0, 70, 0}, {792, 554}, 12.5);
    const QImage image = Grab(*chart);
    const TChartGeometry& g = chart->Geometry();
    const QColor red(192, 0, 0);
    for (const TBarGeometry& bar : g.Bars) {
        const QRect mark = bar.Chance;
        QVERIFY(!mark.isEmpty());
        // Both rows red along each dash, the bar's or the background's colour in
        // each gap, nothing red just above or below.
        int dashes = 0, gaps = 0;
        for (int x = mark.left(); x <= mark.right(); ++x) {
            const bool inDash = std::any_of(bar.ChanceDashes.begin(), bar.ChanceDashes.end(),
                                            [x](const QRect& d) { return x >= d.left() && x <= d.right(); });
            for (int y = mark.top(); y <= mark.bottom(); ++y)
                QCOMPARE(image.pixelColor(x, y) == red, inDash);
            QVERIFY(image.pixelColor(x, mark.top() - 1) != red);
            QVERIFY(image.pixelColor(x, mark.bottom() + 1) != red);
            dashes += inDash;
            gaps += !inDash;
        }
        QVERIFY(dashes > gaps && gaps >= 4);
        const QPoint gap(bar.ChanceDashes.front().right() + 2, mark.top());
        if (bar.Value == 70) {
            // Across the bar's body, so a gap shows the bar (a facet or its
            // outline, no green in either), not the background (much green).
            QVERIFY(mark.bottom() > bar.Top);
            QVERIFY(image.pixelColor(gap).green() < 50);
        } else {
            // Above the disc on the floor: the background shows between the dashes.
            QVERIFY(mark.bottom() < bar.Top - g.Depth);
            QCOMPARE(image.pixelColor(gap).blue(), 255);
            QVERIFY(image.pixelColor(gap).green() >= 128);
        }
    }
}

void ChartPaintTest::legendShowsADashedRedSample()
{
    const auto chart = MakeChart(std::vector<double>(7, 30), std::vector<double>(7, 30), {792, 554}, 50);
    const QImage image = Grab(*chart);
    const TLegendRow& row = chart->Geometry().LegendRows.at(2);
    for (const QRect& dash : row.Dashes)
        for (int x = dash.left(); x <= dash.right(); ++x)
            QCOMPARE(image.pixelColor(x, dash.top()), QColor(192, 0, 0));
    // Between the dashes the legend's white, and no frame round the sample.
    QCOMPARE(image.pixelColor(row.Dashes.front().right() + 2, row.Dashes.front().top()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(row.ColourBox.left(), row.ColourBox.top()), QColor(Qt::white));
}

QTEST_MAIN(ChartPaintTest)
#include "ui_chart_paint.moc"
