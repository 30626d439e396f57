// The chart's geometry, worked out without painting, with fixed font metrics
// (a label 13 pixels high, 7 pixels a character; a title line 19 high) unless
// a case says it uses the real fonts.

#include <QtTest>

#include <climits>
#include <cmath>
#include <optional>

#include "ui/statistics/barchart.h"
#include "ui/statistics/barchartlayout.h"

namespace {

constexpr QSize DesignSize{792, 554};

TChartMetrics FixedMetrics()
{
    TChartMetrics m;
    m.LabelHeight = 13;
    m.TitleHeight = 19;
    m.LabelWidth = [](const QString& s) { return 7 * static_cast<int>(s.size()); };
    m.TitleWidth = [](const QString& s) { return 10 * static_cast<int>(s.size()); };
    return m;
}

const QStringList CategoryLabels = {"ч/б карты", "с/ч/б карты", "цвета", "цифры",
                                    "фигуры", "эмоции", "общий результат"};

using Levels = std::vector<std::optional<double>>;

// The statistics chart with the given last and average values and, when
// given, chance levels and the legend row of the chance marks.
TChartData StatisticsData(const std::vector<double>& last, const std::vector<double>& average,
                          const Levels& lastChance = {}, const Levels& averageChance = {})
{
    TChartData d;
    d.Title = {"Статистика по всем упражнениям", "(процент правильных ответов)"};
    d.Series.push_back({"Последнее ", QColor(128, 0, 128), false, {}});
    d.Series.push_back({"Среднее", QColor(255, 0, 255), true, {}});
    for (std::size_t i = 0; i < last.size(); ++i) {
        TBarPoint l, a;
        l.Label = "%";
        l.Value = last[i];
        l.Colour = QColor(128, 0, 128);
        a.Label = CategoryLabels[static_cast<int>(i)];
        a.Value = average[i];
        a.Colour = QColor(255, 0, 255);
        if (i < lastChance.size())
            l.Chance = lastChance[i];
        if (i < averageChance.size())
            a.Chance = averageChance[i];
        d.Series[0].Points.push_back(l);
        d.Series[1].Points.push_back(a);
    }
    if (!lastChance.empty() || !averageChance.empty())
        d.ChanceTitle = "Случайное угадывание";
    return d;
}

TChartData Zeros() { return StatisticsData(std::vector<double>(7, 0), std::vector<double>(7, 0)); }

const TBarGeometry& BarOf(const TChartGeometry& g, int series, int index)
{
    for (const TBarGeometry& b : g.Bars)
        if (b.Series == series && b.Index == index)
            return b;
    qFatal("no bar %d/%d", series, index);
}

int AxisLength(const TChartGeometry& g) { return g.Front.bottom() - g.Front.top(); }

// The bottom labels as placed, whatever the width: the first always shows;
// the others follow in category order, each centred under its category's
// bars, none sharing a pixel with the one before; a label is left out only
// where, centred under its bars, it would share one with the last shown.
void CheckBottomLabelsDoNotOverlap(const TChartGeometry& g)
{
    QVERIFY(!g.BottomLabels.empty());
    QCOMPARE(g.BottomLabels.front().Text, CategoryLabels.front());
    std::size_t shown = 0;
    int lastRight = INT_MIN;
    for (int i = 0; i < 7; ++i) {
        const int centre = BarOf(g, 1, i).Left;   // where the category's two bars meet
        const int width = FixedMetrics().LabelWidth(CategoryLabels[i]);
        const int left = centre - width / 2;
        if (shown < g.BottomLabels.size() && g.BottomLabels[shown].Text == CategoryLabels[i]) {
            const QRect& box = g.BottomLabels[shown].Box;
            QCOMPARE(box.left(), left);
            QCOMPARE(box.width(), width);
            QVERIFY2(box.left() > lastRight, qPrintable(CategoryLabels[i]));
            QVERIFY(box.top() > g.Front.bottom());
            lastRight = box.right();
            ++shown;
        } else {
            QVERIFY2(left <= lastRight, qPrintable(CategoryLabels[i] + " was left out with room to show"));
        }
    }
    QCOMPARE(shown, g.BottomLabels.size());
}

// Two rows, the lower on the level's row of the left axis; as wide as the bar,
// half the depth right, across the cylinder's outline; dashes of 6 with gaps
// of 4 from the left end, the last one cut.
void CheckChanceMark(const TChartGeometry& g, const TBarGeometry& bar, double level)
{
    const int y = g.Front.bottom() - static_cast<int>(std::lround(level * AxisLength(g) / 101));
    QCOMPARE(bar.Chance, QRect(bar.Left + g.Depth / 2, y - 1, bar.Width, 2));
    QVERIFY(bar.ChanceDashes.size() >= 2);
    int x = bar.Chance.left();
    for (const QRect& dash : bar.ChanceDashes) {
        QCOMPARE(dash.left(), x);
        QCOMPARE(dash.top(), bar.Chance.top());
        QCOMPARE(dash.height(), 2);
        QCOMPARE(dash.width(), std::min(6, bar.Chance.right() + 1 - x));
        x += 10;
    }
    QVERIFY(x > bar.Chance.right());
}

} // namespace

class ChartLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void axisStepIsSmallestThatFits_data();
    void axisStepIsSmallestThatFits();
    void leftAxisLabelsFollowTheStep_data();
    void leftAxisLabelsFollowTheStep();
    void barsRiseToTheirValueClippedToTheAxis_data();
    void barsRiseToTheirValueClippedToTheAxis();
    void barsStandSideBySideInSeventyPercentOfTheCategory_data();
    void barsStandSideBySideInSeventyPercentOfTheCategory();
    void shadedBarsDarkenFacetByFacet();
    void sidesTurnedToTheViewerAreTheOnesKept();
    void bottomLabelsSkipOnlyWhatWouldOverlap_data();
    void bottomLabelsSkipOnlyWhatWouldOverlap();
    void bottomLabelsSkipOnlyWhatWouldOverlapAtEveryWidth();
    void topLabelsSitAboveTheBackWall();
    void legendAndMarginsFollowTheSize_data();
    void legendAndMarginsFollowTheSize();
    void depthIsThreePercentUpAndRight();
    void marksRiseTwentyPixelsFromTheTopCentre();
    void chanceMarksStandAtTheirLevels_data();
    void chanceMarksStandAtTheirLevels();
    void legendGetsADashedChanceRow();
    void barsAreFoundUnderThePointer();
};

void ChartLayoutTest::axisStepIsSmallestThatFits_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("labelHeight");
    QTest::addColumn<double>("step");
    // 1.1 × 13 = 14.3 pixels a label; 0 … 101 takes 102, 51, 21, 11, 6, 3, 2 labels.
    QTest::newRow("design-size axis") << 426 << 13 << 5.0;
    QTest::newRow("51 labels just fit") << 730 << 13 << 2.0;
    QTest::newRow("one pixel short of 51") << 729 << 13 << 5.0;
    QTest::newRow("102 labels fit") << 1500 << 13 << 1.0;
    QTest::newRow("11 labels just fit") << 158 << 13 << 10.0;
    QTest::newRow("one pixel short of 11") << 157 << 13 << 20.0;
    QTest::newRow("3 labels") << 43 << 13 << 50.0;
    QTest::newRow("2 labels") << 29 << 13 << 100.0;
    QTest::newRow("not even two: only the minimum") << 20 << 13 << 200.0;
    QTest::newRow("no room at all") << 0 << 13 << 200.0;
    QTest::newRow("no label height") << 60 << 0 << 2.0;
}

void ChartLayoutTest::axisStepIsSmallestThatFits()
{
    QFETCH(int, length);
    QFETCH(int, labelHeight);
    QFETCH(double, step);
    QCOMPARE(ChooseAxisStep(101, length, labelHeight, 1.1), step);
}

void ChartLayoutTest::leftAxisLabelsFollowTheStep_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("realFonts");
    QTest::addColumn<double>("expectedStep"); // 0: whatever fits, checked by the rule
    QTest::newRow("design size") << DesignSize << false << 5.0;
    QTest::newRow("design size, real fonts") << DesignSize << true << 5.0;
    QTest::newRow("tall") << QSize(792, 1200) << false << 2.0;
    QTest::newRow("low") << QSize(792, 300) << false << 0.0;
    QTest::newRow("very low") << QSize(792, 150) << false << 0.0;
    QTest::newRow("tiny") << QSize(60, 40) << false << 0.0;
}

void ChartLayoutTest::leftAxisLabelsFollowTheStep()
{
    QFETCH(QSize, size);
    QFETCH(bool, realFonts);
    QFETCH(double, expectedStep);
    const TChartMetrics m = realFonts ? TBarChart::Metrics() : FixedMetrics();
    const TChartGeometry g = LayoutChart(Zeros(), {}, m, size);
    if (expectedStep > 0)
        QCOMPARE(g.Step, expectedStep);

    // From the top down: every multiple of the step up to 101, ending at 0.
    const int count = static_cast<int>(101 / g.Step) + 1;
    QCOMPARE(static_cast<int>(g.LeftAxis.size()), count);
    for (int i = 0; i < count; ++i) {
        const TAxisMark& mark = g.LeftAxis[i];
        QCOMPARE(mark.Value, (count - 1 - i) * g.Step);
        QCOMPARE(mark.Label.Text, QString::number((count - 1 - i) * g.Step));
        QCOMPARE(mark.Y, g.Front.bottom() - static_cast<int>(std::lround(mark.Value * AxisLength(g) / 101)));
        QCOMPARE(mark.Label.Box.center().y(), mark.Y - (mark.Label.Box.height() % 2 == 0 ? 1 : 0));
        QVERIFY(mark.Label.Box.right() < g.Front.left() - 4 - 2); // left of the tick and the axis line
    }
    // The labels fit at 1.1 label heights each, and the next smaller step would not.
    const double perLabel = 1.1 * m.LabelHeight;
    if (g.Step <= 101)
        QVERIFY(count <= AxisLength(g) / perLabel);
    const double smaller[] = {1, 2, 5, 10, 20, 50, 100};
    for (double s : smaller)
        if (s < g.Step)
            QVERIFY(static_cast<int>(101 / s) + 1 > std::floor(AxisLength(g) / perLabel));
}

void ChartLayoutTest::barsRiseToTheirValueClippedToTheAxis_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");
    QTest::addColumn<QString>("mark");
    // At the design size the axis runs from row 516 up to row 104, 412 pixels:
    // 70 rises 70 × 412 / 101 = 285.5, so 286 pixels.
    QTest::addColumn<int>("top");
    QTest::newRow("0: a flat top on the floor") << 0.0 << 0.0 << "0" << 516;
    QTest::newRow("70") << 70.0 << 70.0 << "70" << 230;
    QTest::newRow("100: 100/101 of the axis") << 100.0 << 100.0 << "100" << 108;
    QTest::newRow("negative stays on the floor") << -30.0 << 0.0 << "-30" << 516;
    QTest::newRow("above the axis stops at its top") << 250.0 << 101.0 << "250" << 104;
    QTest::newRow("huge") << 2e11 << 101.0 << "200000000000" << 104;
    QTest::newRow("not a number stays on the floor") << std::nan("") << 0.0 << "" << 516;
}

void ChartLayoutTest::barsRiseToTheirValueClippedToTheAxis()
{
    QFETCH(double, value);
    QFETCH(double, shown);
    QFETCH(QString, mark);
    QFETCH(int, top);
    std::vector<double> values(7, 0);
    values[3] = value;
    const TChartGeometry g = LayoutChart(StatisticsData(values, values), {}, FixedMetrics(), DesignSize);
    for (int series : {0, 1}) {
        const TBarGeometry& bar = BarOf(g, series, 3);
        QCOMPARE(bar.Shown, shown);
        QCOMPARE(bar.Top, top);
        QCOMPARE(bar.Floor, 516);
        QCOMPARE(bar.Floor, g.Front.bottom());
        QCOMPARE(bar.Floor - bar.Top, static_cast<int>(std::lround(shown * AxisLength(g) / 101)));
        QVERIFY(bar.Top >= g.Front.top());
        if (!mark.isEmpty())
            QCOMPARE(bar.Mark.Text, mark);
        // Only the flat top is left of a bar with nothing to show.
        QCOMPARE(bar.Sides.empty(), shown == 0);
        QCOMPARE(bar.Cap.Shape.size(), 16);
        // The top is a ring in the floor's plane, drawn up to the depth higher.
        for (const QPointF& p : bar.Cap.Shape)
            QVERIFY(p.y() <= bar.Top + 1e-9 && p.y() >= bar.Top - g.Depth - 1e-9);
    }
}

void ChartLayoutTest::barsStandSideBySideInSeventyPercentOfTheCategory_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << DesignSize;
    QTest::newRow("wide") << QSize(1280, 554);
    QTest::newRow("odd width") << QSize(801, 600);
    QTest::newRow("narrow") << QSize(300, 400);
}

void ChartLayoutTest::barsStandSideBySideInSeventyPercentOfTheCategory()
{
    QFETCH(QSize, size);
    const TChartGeometry g = LayoutChart(Zeros(), {}, FixedMetrics(), size);
    QCOMPARE(static_cast<int>(g.Bars.size()), 14);
    const double category = g.Front.width() / 7.0;
    int previousRight = g.Front.left() - 1;
    for (int i = 0; i < 7; ++i) {
        const TBarGeometry& last = BarOf(g, 0, i);
        const TBarGeometry& average = BarOf(g, 1, i);
        QCOMPARE(last.Width % 2, 0);
        QCOMPARE(average.Width, last.Width);
        // Purple on the left, fuchsia on the right, touching at the centre.
        const int centre = g.Front.left() + static_cast<int>(std::lround((i + 0.5) * category));
        QCOMPARE(last.Left + last.Width, centre);
        QCOMPARE(average.Left, centre);
        // Together as much of 70 % of the category as even widths allow.
        QVERIFY(2 * last.Width <= 0.7 * category + 1e-9);
        QVERIFY(2 * last.Width + 4 > 0.7 * category);
        QVERIFY(last.Left > previousRight);
        previousRight = average.Left + average.Width - 1;
    }
    QVERIFY(previousRight <= g.Front.right());
}

void ChartLayoutTest::shadedBarsDarkenFacetByFacet()
{
    const std::vector<double> values(7, 50);
    const TChartGeometry g = LayoutChart(StatisticsData(values, values), {}, FixedMetrics(), DesignSize);
    const TBarGeometry& plain = BarOf(g, 0, 2);
    const TBarGeometry& shaded = BarOf(g, 1, 2);

    QCOMPARE(plain.Cap.Colour, QColor(128, 0, 128));
    for (const TFacet& side : plain.Sides)
        QCOMPARE(side.Colour, QColor(128, 0, 128));

    QCOMPARE(shaded.Cap.Colour, QColor(191, 0, 191));
    // Of 16 sides, the half turned to the viewer, ordered left to right.
    QVERIFY(shaded.Sides.size() >= 7 && shaded.Sides.size() <= 9);
    double previousX = -1e9;
    for (std::size_t i = 0; i < shaded.Sides.size(); ++i) {
        const int c = std::max(0, 255 - 16 * static_cast<int>(i));
        QCOMPARE(shaded.Sides[i].Colour, QColor(c, 0, c));
        const double x = shaded.Sides[i].Shape.boundingRect().center().x();
        QVERIFY(x > previousX);
        previousX = x;
    }
    // The visible sides cover the bar's front: from its left edge to its right edge plus the depth.
    QRectF span;
    for (const TFacet& side : shaded.Sides)
        span = span.united(side.Shape.boundingRect());
    QVERIFY(span.left() >= shaded.Left - 1e-9);
    QVERIFY(span.right() <= shaded.Left + shaded.Width + g.Depth + 0.001);
    QVERIFY(span.bottom() <= shaded.Floor + 0.001);
    QVERIFY(span.top() >= shaded.Top - g.Depth - 0.001);
}

void ChartLayoutTest::sidesTurnedToTheViewerAreTheOnesKept()
{
    // The viewer looks from the front, above and the right: the front of the
    // ring on the floor and the cylinder's right flank are on kept sides, the
    // back of the ring is not.
    const std::vector<double> values(7, 60);
    const TChartGeometry g = LayoutChart(StatisticsData(values, values), {}, FixedMetrics(), DesignSize);
    const TBarGeometry& bar = BarOf(g, 1, 4);
    const double cx = bar.Left + bar.Width / 2.0, r = g.Depth / 2.0;
    const double middle = (bar.Top + bar.Floor) / 2.0;
    auto onKeptSide = [&](QPointF p) {
        for (const TFacet& side : bar.Sides)
            if (side.Shape.containsPoint(p, Qt::OddEvenFill))
                return true;
        return false;
    };
    QVERIFY(onKeptSide({cx, bar.Floor - 0.5}));                          // front of the floor ring
    QVERIFY(onKeptSide({bar.Left + bar.Width + r - 0.5, middle - r}));   // right flank
    QVERIFY(!onKeptSide({cx + 2 * r, bar.Top - 2 * r + 0.5}));           // back edge of the top
}

void ChartLayoutTest::bottomLabelsSkipOnlyWhatWouldOverlap_data()
{
    // Which categories keep their label, and each label's left edge. Labels
    // are 7 pixels a character and stand 13 high, just below the floor.
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<QList<int>>("lefts");
    QTest::newRow("design width: all seven") << 792 << QList<int>{0, 1, 2, 3, 4, 5, 6}
                                             << QList<int>{63, 139, 243, 326, 404, 487, 539};
    QTest::newRow("the last just clears the one before") << 709 << QList<int>{0, 1, 2, 3, 4, 5, 6}
                                                         << QList<int>{55, 121, 214, 287, 355, 427, 469};
    QTest::newRow("the last would share a pixel: left out") << 708 << QList<int>{0, 1, 2, 3, 4, 5}
                                                            << QList<int>{55, 120, 214, 286, 354, 427};
    QTest::newRow("narrow: some left out") << 420 << QList<int>{0, 2, 3, 5} << QList<int>{29, 114, 150, 217};
    QTest::newRow("digits just clear the colours") << 405 << QList<int>{0, 2, 3, 5}
                                                   << QList<int>{27, 109, 144, 208};
    // One pixel wider, "цифры" would share a pixel; without it "фигуры" has room.
    QTest::newRow("digits share a pixel: the next one shows") << 406 << QList<int>{0, 2, 4}
                                                              << QList<int>{27, 110, 174};
    QTest::newRow("very narrow") << 200 << QList<int>{0} << QList<int>{8};
}

void ChartLayoutTest::bottomLabelsSkipOnlyWhatWouldOverlap()
{
    QFETCH(int, width);
    QFETCH(QList<int>, shown);
    QFETCH(QList<int>, lefts);
    const QSize size(width, 554);
    const TChartGeometry g = LayoutChart(Zeros(), {}, FixedMetrics(), size);
    QCOMPARE(static_cast<int>(g.BottomLabels.size()), shown.size());
    for (int k = 0; k < shown.size(); ++k) {
        const QString& text = CategoryLabels[shown[k]];
        QCOMPARE(g.BottomLabels[k].Text, text);
        QCOMPARE(g.BottomLabels[k].Box, QRect(lefts[k], 519, 7 * static_cast<int>(text.size()), 13));
    }
    // They end inside the bottom margin.
    QVERIFY(g.BottomLabels.front().Box.bottom() < size.height() - std::lround(0.04 * size.height()));
}

void ChartLayoutTest::bottomLabelsSkipOnlyWhatWouldOverlapAtEveryWidth()
{
    // Sweeps through the widths where two labels just touch or share a pixel.
    for (int width = 200; width <= 800; ++width) {
        const TChartGeometry g = LayoutChart(Zeros(), {}, FixedMetrics(), QSize(width, 554));
        CheckBottomLabelsDoNotOverlap(g);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("at width %1").arg(width)));
    }
}

void ChartLayoutTest::topLabelsSitAboveTheBackWall()
{
    const TChartGeometry g = LayoutChart(Zeros(), {}, FixedMetrics(), DesignSize);
    QCOMPARE(static_cast<int>(g.TopLabels.size()), 7);
    for (int i = 0; i < 7; ++i) {
        const TPlacedText& label = g.TopLabels[i];
        QCOMPARE(label.Text, QString("%"));
        QVERIFY(label.Box.bottom() < g.Back.top());
        QVERIFY(label.Box.bottom() >= g.Back.top() - 4);
        // Over its category's centre on the back wall.
        const TBarGeometry& bar = BarOf(g, 1, i);
        QVERIFY(std::abs(label.Box.center().x() - (bar.Left + g.Depth)) <= 1);
    }
    // Below the title's last line, with the 5-pixel gap.
    QVERIFY(g.TopLabels.front().Box.top() >= g.Title.back().Box.bottom() + 1 + 5);
}

void ChartLayoutTest::legendAndMarginsFollowTheSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << DesignSize;
    QTest::newRow("larger client area") << QSize(1016, 700);
    QTest::newRow("small") << QSize(500, 300);
}

void ChartLayoutTest::legendAndMarginsFollowTheSize()
{
    QFETCH(QSize, size);
    const int w = size.width(), h = size.height();
    const TChartGeometry g = LayoutChart(Zeros(), {}, FixedMetrics(), size);
    const int marginX = static_cast<int>(std::lround(0.03 * w));

    // "Последнее " is the wider text: 10 characters, 70 pixels; the box is 15 % of 80.
    QCOMPARE(static_cast<int>(g.LegendRows.size()), 2);
    QCOMPARE(g.LegendRows[0].Text.Text, QString("Последнее "));
    QCOMPARE(g.LegendRows[1].Text.Text, QString("Среднее"));
    QCOMPARE(g.LegendRows[0].Colour, QColor(128, 0, 128));
    QCOMPARE(g.LegendRows[1].Colour, QColor(255, 0, 255));
    for (const TLegendRow& row : g.LegendRows) {
        QCOMPARE(row.ColourBox.width(), 12);
        QVERIFY(g.Legend.contains(row.ColourBox));
        QVERIFY(g.Legend.contains(row.Text.Box));
        QVERIFY(row.Text.Box.left() > row.ColourBox.right());
    }
    QVERIFY(g.LegendRows[1].Text.Box.top() > g.LegendRows[0].Text.Box.bottom());
    QCOMPARE(g.Legend.top(), static_cast<int>(std::lround(0.10 * h)));
    QCOMPARE(g.Legend.right(), w - marginX - 1);
    QCOMPARE(g.LegendShadow, g.Legend.translated(3, 3));
    QCOMPARE(g.Plot.right() + 1, g.Legend.left() - marginX);

    // Margins: 3 % at the sides, 5 % above the title, 4 % below the bottom labels.
    QCOMPARE(g.Title.front().Box.top(), static_cast<int>(std::lround(0.05 * h)));
    QCOMPARE(g.LeftAxis.front().Label.Box.left(), marginX);
    QCOMPARE(g.BottomLabels.front().Box.bottom() + 1, h - static_cast<int>(std::lround(0.04 * h)));
    // The title is centred over the plot area, the second line under the first.
    for (const TPlacedText& line : g.Title)
        QVERIFY(std::abs(line.Box.center().x() - g.Plot.center().x()) <= 1);
    QCOMPARE(g.Title[1].Box.top(), g.Title[0].Box.bottom() + 1);
}

void ChartLayoutTest::depthIsThreePercentUpAndRight()
{
    const TChartGeometry g = LayoutChart(Zeros(), {}, FixedMetrics(), DesignSize);
    QCOMPARE(g.Depth, static_cast<int>(std::lround(0.03 * g.Plot.width())));
    QVERIFY(g.Depth > 0);
    QCOMPARE(g.Back, g.Front.translated(g.Depth, -g.Depth));
    QCOMPARE(g.Front.left(), g.Plot.left());
    QCOMPARE(g.Front.bottom(), g.Plot.bottom());
    QCOMPARE(g.Back.right(), g.Plot.right());
    QCOMPARE(g.Back.top(), g.Plot.top());
    // The left wall joins the axis to the back wall, the floor the front edge to it.
    QVERIFY(g.LeftWall.contains(g.Front.topLeft()) && g.LeftWall.contains(g.Back.bottomLeft()));
    QVERIFY(g.Floor.contains(g.Front.bottomRight()) && g.Floor.contains(g.Back.bottomRight()));
}

void ChartLayoutTest::marksRiseTwentyPixelsFromTheTopCentre()
{
    std::vector<double> values = {0, 5, 50, 70, 99, 100, 37};
    const TChartGeometry g = LayoutChart(StatisticsData(values, values), {}, FixedMetrics(), DesignSize);
    for (const TBarGeometry& bar : g.Bars) {
        const QPointF centre(bar.Left + bar.Width / 2.0 + g.Depth / 2.0, bar.Top - g.Depth / 2.0);
        QCOMPARE(bar.MarkFrom, centre);
        QCOMPARE(bar.MarkTo, centre - QPointF(0, 20));
        QCOMPARE(bar.Mark.Box.bottom() + 1, qRound(bar.MarkTo.y()));
        QVERIFY(std::abs(bar.Mark.Box.center().x() - bar.MarkTo.x()) <= 1);
        // Wide enough for its text.
        QVERIFY(bar.Mark.Box.width() > 7 * bar.Mark.Text.size());
        QVERIFY(bar.Mark.Box.height() > 13);
    }
    // Near 100 the mark may rise above the plot area: nothing pulls it back in.
    QVERIFY(BarOf(g, 0, 5).Mark.Box.top() < g.Back.top());
}

void ChartLayoutTest::chanceMarksStandAtTheirLevels_data()
{
    QTest::addColumn<std::vector<double>>("values");
    // The exercises' levels on both bars; overall, the pooled levels of the
    // example file: 5.5 of 36 cards for the last runs, 15.5 of 87 for all runs.
    QTest::newRow("below, at and above chance") << std::vector<double>{0, 33, 70, 10, 100, 5, 41};
    QTest::newRow("all zero: marks hang above") << std::vector<double>(7, 0);
}

void ChartLayoutTest::chanceMarksStandAtTheirLevels()
{
    QFETCH(std::vector<double>, values);
    const Levels exercises = {100.0 / 2, 100.0 / 3, 100.0 / 8, 100.0 / 10, 100.0 / 6, 100.0 / 12};
    Levels last = exercises, average = exercises;
    last.push_back(100 * 5.5 / 36);
    average.push_back(100 * 15.5 / 87);
    const TChartGeometry g = LayoutChart(StatisticsData(values, values, last, average), {}, FixedMetrics(), DesignSize);
    for (const TBarGeometry& bar : g.Bars) {
        const double level = *(bar.Series == 0 ? last : average)[bar.Index];
        CheckChanceMark(g, bar, level);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("bar %1/%2 at %3").arg(bar.Series).arg(bar.Index).arg(level)));
    }
    // The legend's chance row narrows the plot, so the axis runs 415 pixels
    // up from row 516: 1 in 2 stands at 50 × 415 / 101 = 205.4, so 205 pixels,
    // the mark's two rows 310 and 311; 5.5 of 36 at 62.8, 15.5 of 87 at 73.2.
    QCOMPARE(g.Front.bottom(), 516);
    QCOMPARE(AxisLength(g), 415);
    const int lastTops[] = {310, 378, 464, 474, 447, 481, 452};
    const int averageTops[] = {310, 378, 464, 474, 447, 481, 442};
    for (int k = 0; k < 7; ++k) {
        QCOMPARE(BarOf(g, 0, k).Chance.top(), lastTops[k]);
        QCOMPARE(BarOf(g, 1, k).Chance.top(), averageTops[k]);
    }
    // The values do not move the marks: the same level, the same row on both bars.
    QCOMPARE(BarOf(g, 0, 2).Chance.top(), BarOf(g, 1, 2).Chance.top());
    QVERIFY(BarOf(g, 0, 6).Chance.top() > BarOf(g, 1, 6).Chance.top()); // 15.3 % is below 17.8 %
}

void ChartLayoutTest::legendGetsADashedChanceRow()
{
    const std::vector<double> values(7, 40);
    const Levels levels(7, 50.0);
    const TChartGeometry g = LayoutChart(StatisticsData(values, values, levels, levels), {}, FixedMetrics(), DesignSize);
    QCOMPARE(static_cast<int>(g.LegendRows.size()), 3);
    const TLegendRow& row = g.LegendRows[2];
    QCOMPARE(row.Text.Text, QString("Случайное угадывание"));
    QCOMPARE(row.Colour, QColor(192, 0, 0));
    // The widest text is now this one: 20 characters, 140 pixels; its sample is
    // 15 % of 150 wide, like the colour boxes above it.
    for (const TLegendRow& r : g.LegendRows)
        QCOMPARE(r.ColourBox.width(), 23);
    QVERIFY(g.LegendRows[0].Dashes.empty() && g.LegendRows[1].Dashes.empty());
    QVERIFY(row.Dashes.size() >= 2);
    for (const QRect& dash : row.Dashes) {
        QVERIFY(row.ColourBox.contains(dash));
        QCOMPARE(dash.height(), 2);
        QCOMPARE(dash.top(), row.Dashes.front().top());
    }
    QVERIFY(g.Legend.contains(row.Text.Box));
    QVERIFY(row.Text.Box.top() > g.LegendRows[1].Text.Box.bottom());
    QCOMPARE(g.Plot.right() + 1, g.Legend.left() - static_cast<int>(std::lround(0.03 * DesignSize.width())));

    // Without a title for it, no row and no marks' room is taken.
    const TChartGeometry plain = LayoutChart(Zeros(), {}, FixedMetrics(), DesignSize);
    QCOMPARE(static_cast<int>(plain.LegendRows.size()), 2);
    for (const TBarGeometry& bar : plain.Bars)
        QVERIFY(bar.Chance.isEmpty() && bar.ChanceDashes.empty());
}

void ChartLayoutTest::barsAreFoundUnderThePointer()
{
    const std::vector<double> values = {0, 20, 40, 60, 80, 100, 50};
    const TChartGeometry g = LayoutChart(StatisticsData(values, values, Levels(7, 30.0), Levels(7, 30.0)), {},
                                         FixedMetrics(), DesignSize);
    auto indexOf = [&](int series, int index) {
        for (std::size_t i = 0; i < g.Bars.size(); ++i)
            if (g.Bars[i].Series == series && g.Bars[i].Index == index)
                return static_cast<int>(i);
        return -1;
    };
    for (int series : {0, 1})
        for (int index = 0; index < 7; ++index) {
            const TBarGeometry& bar = BarOf(g, series, index);
            const int expected = indexOf(series, index);
            // Its body half way up, its top, its value mark, its chance mark.
            const QPointF body(bar.Left + bar.Width / 2.0 + 1, (bar.Top + bar.Floor) / 2.0);
            if (bar.Top < bar.Floor - 2)
                QCOMPARE(BarAt(g, body), expected);
            QCOMPARE(BarAt(g, bar.MarkFrom + QPointF(0, 1)), expected);
            QCOMPARE(BarAt(g, QRectF(bar.Mark.Box).center()), expected);
            QCOMPARE(BarAt(g, QRectF(bar.Chance).center()), expected);
        }
    // Between two categories on the floor's front edge, and far above the bars: nothing.
    const TBarGeometry& a = BarOf(g, 1, 2);
    const TBarGeometry& b = BarOf(g, 0, 3);
    QCOMPARE(BarAt(g, QPointF((a.Left + a.Width + g.Depth + b.Left) / 2.0, g.Front.bottom() - 1)), -1);
    QCOMPARE(BarAt(g, QPointF(b.Left + 2, g.Back.top() + 2)), -1);
}

QTEST_MAIN(ChartLayoutTest)
#include "ui_chart_layout.moc"
