// The journal plots' geometry with fixed font metrics, no pixels: everything
// inside the plot, the curve through each column's true extremes, labels
// apart from each other.

#include <QtTest>

#include <random>

#include "ui/journal/journalplotlayout.h"

namespace {

// Checks where the runs plot and the excess plot put their points, curves and labels, with
// character widths fixed so that no real font has a say. A test builds its input with Run or Walk,
// passes it to LayoutRunsPlot or LayoutExcessPlot, then compares the result with positions it
// works out itself from the plot rectangle. Inside and CheckLabelsApart carry the checks the tests
// share. The tests keep no common state, so their order doesn't matter.
TPlotMetrics FixedMetrics()
{
    TPlotMetrics m;
    m.LabelHeight = 12;
    m.TitleHeight = 16;
    m.LabelWidth = [](const QString& s) { return 7 * static_cast<int>(s.size()); };
    m.TitleWidth = [](const QString& s) { return 9 * static_cast<int>(s.size()); };
    return m;
}

// The day number padded to six digits: day 2 gives D000002. The text is seven characters long, so
// at 7 px a character a date is 49 px wide.
QString Date(std::int64_t ms) { return QStringLiteral("D%1").arg(ms / 86'400'000 % 100000, 6, 10, QLatin1Char('0')); }

velarin::TRunPoint Run(std::int64_t day, double percent, double low, double high, double chance, double running,
                       velarin::TRunEnd end)
{
    velarin::TRunPoint p;
    p.StartedMs = day * 86'400'000;
    p.Cards = 10;
    p.Percent = percent;
    p.Low = low;
    p.High = high;
    p.Chance = chance;
    p.Running = running;
    p.End = end;
    return p;
}

// A guesser's walk of `n` answers of one in three (grey-black-white cards).
velarin::TExcessSeries Walk(int n, unsigned seed)
{
    // The C++ standard fixes the output of mt19937, so one seed gives the same walk on any
    // platform.
    std::mt19937 random(seed);
    velarin::TExcessSeries s;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const bool hit = random() % 3 == 0;
        // A hit adds 2/3 and a miss takes 1/3, so a guesser's walk stays around zero: hit, miss,
        // miss ends at 0.
        sum += (hit ? 1.0 : 0.0) - 1.0 / 3;
        s.Hits += hit;
        s.Sum.push_back(sum);
        s.Kinds.push_back(velarin::ekGreyBlackWhite);
        s.Low = std::min(s.Low, sum);
        s.High = std::max(s.High, sum);
    }
    s.Expected = n / 3.0;
    s.Range = velarin::GuessRange(n, 3);
    // The range counts hits while the walk is measured from the expected count, so Expected comes
    // off first. For 300 answers Expected is 100, and a bound of 90 hits would be -10 here.
    s.Low = std::min(s.Low, static_cast<double>(s.Range.Low) - s.Expected);
    s.High = std::max(s.High, static_cast<double>(s.Range.High) - s.Expected);
    return s;
}

// QRect::right() is the last pixel column, left + width - 1, so one more is allowed on the right
// to reach the true edge; the bottom gets no such pixel. The 1e-9 absorbs rounding.
bool Inside(const QRectF& plot, QPointF p) { return p.x() >= plot.left() - 1e-9 && p.x() <= plot.right() + 1 + 1e-9 && p.y() >= plot.top() - 1e-9 && p.y() <= plot.bottom() + 1e-9; }

void CheckLabelsApart(const TPlotFrame& f)
{
    // The two indices in a failure message follow this order: 0 is the title, then the y labels,
    // then the x labels.
    std::vector<QRect> boxes{f.Title.Box};
    for (const TAxisMark& m : f.YAxis)
        boxes.push_back(m.Label.Box);
    for (const TPlacedText& t : f.XLabels)
        boxes.push_back(t.Box);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        QVERIFY(f.Widget.contains(boxes[i]));
        QVERIFY(!boxes[i].intersects(f.Plot));
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            QVERIFY2(!boxes[i].intersects(boxes[j]), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
}

} // namespace

class JournalLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void runsSitInsideThePlotAtTheirValues();
    void manyRunsThinTheDatesOut_data();
    void manyRunsThinTheDatesOut();
    void excessCurvePassesThroughEachColumnsExtremes_data();
    void excessCurvePassesThroughEachColumnsExtremes();
    void axisHoldsEveryColumnsEnvelope();
    void emptyPlotsKeepTheirAxes();
};

void JournalLayoutTest::runsSitInsideThePlotAtTheirValues()
{
    // The percents 0 and 100 and the band from 0 to 100 lie on the plot's very edges, where an
    // error of one pixel would put them outside.
    const std::vector<velarin::TRunPoint> runs{
        Run(1, 0, 0, 30, 12.5, 0, velarin::TRunEnd::Saved),
        Run(2, 100, 10, 60, 33.3, 50, velarin::TRunEnd::NotSaved),
        Run(3, 40, 0, 100, 50, 46, velarin::TRunEnd::Open),
    };
    const TRunsPlotGeometry g = LayoutRunsPlot(runs, QStringLiteral("Упражнения"), FixedMetrics(), {}, QSize(380, 250), &Date);
    const QRect& p = g.Frame.Plot;
    // QRect::bottom() is top + height - 1, so the scale spans height - 1: 0 lands on the bottom
    // row and 100 exactly on the top one.
    const auto yOf = [&](double v) { return p.bottom() - v / 100 * (p.height() - 1); };
    QCOMPARE(g.Points.size(), std::size_t(3));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        QVERIFY(Inside(p, g.Points[i].Centre));
        QCOMPARE(g.Points[i].Centre.y(), yOf(runs[i].Percent));
        QCOMPARE(g.Points[i].Hollow, runs[i].End == velarin::TRunEnd::Open);
        QCOMPARE(g.Bands[i].top(), yOf(runs[i].High));
        QCOMPARE(g.Bands[i].bottom(), yOf(runs[i].Low));
        QVERIFY(p.contains(g.Bands[i].toAlignedRect()));
        QCOMPARE(g.ChanceMarks[i].y1(), yOf(runs[i].Chance));
        // The band, the mark and the point stand on one line, oldest left.
        QCOMPARE(g.Bands[i].center().x(), g.Points[i].Centre.x());
        QCOMPARE(g.ChanceMarks[i].center().x(), g.Points[i].Centre.x());
        if (i)
            QVERIFY(g.Points[i].Centre.x() > g.Points[i - 1].Centre.x());
        QCOMPARE(g.Running[static_cast<qsizetype>(i)].y(), yOf(runs[i].Running));
    }
    QCOMPARE(g.Frame.YAxis.front().Label.Text, QStringLiteral("100"));
    QCOMPARE(g.Frame.YAxis.back().Label.Text, QStringLiteral("0"));
    QCOMPARE(g.Frame.XLabels.size(), std::size_t(3));
    CheckLabelsApart(g.Frame);
}

void JournalLayoutTest::manyRunsThinTheDatesOut_data()
{
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("runsPerDay");
    QTest::newRow("30 days") << 30 << 1;
    QTest::newRow("400 days") << 400 << 1;
    // Integer division puts 50 runs on one day, so 5000 runs cover days 0 to 99 and a date repeats
    // 50 times before it changes.
    QTest::newRow("5000 runs, 50 a day") << 5000 << 50;
}

void JournalLayoutTest::manyRunsThinTheDatesOut()
{
    QFETCH(int, runs);
    QFETCH(int, runsPerDay);
    std::vector<velarin::TRunPoint> points;
    for (int i = 0; i < runs; ++i)
        points.push_back(Run(i / runsPerDay, 50, 20, 80, 50, 50, velarin::TRunEnd::Saved));
    const TRunsPlotGeometry g = LayoutRunsPlot(points, QStringLiteral("Упражнения"), FixedMetrics(), {}, QSize(380, 250), &Date);
    // At 49 px a date, no more than seven fit into 380 px without overlap, so thirty days already
    // have to be thinned, yet two labels must remain.
    QVERIFY(g.Frame.XLabels.size() >= 2);
    CheckLabelsApart(g.Frame);
    // A date is labelled once.
    QSet<QString> seen;
    for (const TPlacedText& t : g.Frame.XLabels) {
        QVERIFY(!seen.contains(t.Text));
        seen.insert(t.Text);
    }
    for (const TRunMark& m : g.Points)
        QVERIFY(Inside(g.Frame.Plot, m.Centre));
}

void JournalLayoutTest::excessCurvePassesThroughEachColumnsExtremes_data()
{
    QTest::addColumn<int>("answers");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("fewer answers than columns") << 40 << 1.0;
    QTest::newRow("a hundred thousand") << 100000 << 1.0;
    QTest::newRow("a hundred thousand at scale 2") << 100000 << 2.0;
}

void JournalLayoutTest::excessCurvePassesThroughEachColumnsExtremes()
{
    QFETCH(int, answers);
    QFETCH(qreal, ratio);
    const velarin::TExcessSeries s = Walk(answers, 11);
    const TExcessPlotGeometry g = LayoutExcessPlot(s, QStringLiteral("Сверх"), FixedMetrics(), {}, QSize(380, 250), ratio);
    const QRect& p = g.Frame.Plot;
    // One column for a device pixel, unless there are fewer answers: 40 answers give 40 columns,
    // and scale 2 doubles the limit for the long walk.
    const int columns = std::min(answers, static_cast<int>(p.width() * ratio));
    QCOMPARE(g.Columns, columns);
    const auto yOf = [&](double v) { return p.bottom() - (v - g.Low) / (g.High - g.Low) * (p.height() - 1); };
    QVERIFY(g.Low <= s.Low && g.High >= s.High);
    for (const QPolygonF* line : {&g.Curve, &g.Upper, &g.Lower})
        for (const QPointF& pt : *line)
            QVERIFY2(Inside(p, pt), qPrintable(QStringLiteral("%1, %2").arg(pt.x()).arg(pt.y())));
    // Each column's least and greatest sum are on the curve, at that column's x.
    const std::vector<velarin::TExcessColumn> cols = velarin::DecimateExcess(s, columns);
    // QMap sorts the x values and gathers the points that share one, so entry 0 is the start and
    // entry k + 1 is column k. A column whose points differed in x would add an entry and fail the
    // size check.
    QMap<double, QList<double>> ysAt;
    for (const QPointF& pt : g.Curve)
        ysAt[pt.x()] << pt.y();
    QCOMPARE(ysAt.size(), qsizetype(cols.size()) + 1);   // and the start at zero
    auto at = std::next(ysAt.begin());
    for (const velarin::TExcessColumn& c : cols) {
        // contains compares doubles exactly, without the tolerance of QCOMPARE, so the layout has
        // to arrive at the same y as yOf to the last bit.
        QVERIFY(at.value().contains(yOf(c.Min)));
        QVERIFY(at.value().contains(yOf(c.Max)));
        ++at;
    }
    // The curve's top and bottom are the walk's.
    double top = p.bottom(), bottom = p.top();
    for (const QPointF& pt : g.Curve) {
        top = std::min(top, pt.y());
        bottom = std::max(bottom, pt.y());
    }
    // y grows downward, so the greatest sum has the smallest y. The curve also starts at zero, so
    // for a walk that stays below zero the top is ZeroY.
    QCOMPARE(top, std::min(yOf(*std::max_element(s.Sum.begin(), s.Sum.end())), g.ZeroY));
    QCOMPARE(bottom, std::max(yOf(*std::min_element(s.Sum.begin(), s.Sum.end())), g.ZeroY));
    // The envelope is each column's, at that column's x.
    QCOMPARE(g.Upper.size(), qsizetype(cols.size()) + 1);
    QCOMPARE(g.Lower.size(), qsizetype(cols.size()) + 1);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const qsizetype at = static_cast<qsizetype>(i) + 1;
        QCOMPARE(g.Upper[at].y(), yOf(cols[i].Upper));
        QCOMPARE(g.Lower[at].y(), yOf(cols[i].Lower));
        QCOMPARE(g.Upper[at].x(), std::next(ysAt.begin(), at).key());
    }
    CheckLabelsApart(g.Frame);
}

// The envelope is worked out at the columns; the axis holds every column's,
// even where the series' own extent (the envelope after its last answer)
// falls short of an earlier one.
void JournalLayoutTest::axisHoldsEveryColumnsEnvelope()
{
    velarin::TExcessSeries s = Walk(300, 5);
    // With the series' extent flattened to zero, the axis can hold the envelope only if the layout
    // looks at the columns themselves.
    s.Low = s.High = 0;
    const TExcessPlotGeometry g = LayoutExcessPlot(s, QStringLiteral("Сверх"), FixedMetrics(), {}, QSize(380, 250), 1);
    QVERIFY(g.Columns > 0);
    for (const QPolygonF* line : {&g.Curve, &g.Upper, &g.Lower})
        for (const QPointF& pt : *line)
            QVERIFY2(Inside(g.Frame.Plot, pt), qPrintable(QStringLiteral("%1, %2").arg(pt.x()).arg(pt.y())));
    CheckLabelsApart(g.Frame);
}

void JournalLayoutTest::emptyPlotsKeepTheirAxes()
{
    const TRunsPlotGeometry r = LayoutRunsPlot({}, QStringLiteral("Упражнения"), FixedMetrics(), {}, QSize(380, 250), &Date);
    const TExcessPlotGeometry e = LayoutExcessPlot({}, QStringLiteral("Сверх"), FixedMetrics(), {}, QSize(380, 250), 1);
    // Without data there is nothing to scale by, yet the frame must keep its room, its marks and
    // its labels apart.
    QVERIFY(r.Frame.Plot.width() > 300 && r.Frame.Plot.height() > 150);
    QVERIFY(r.Frame.YAxis.size() >= 3);
    QVERIFY(e.Frame.YAxis.size() >= 3);
    QVERIFY(e.Frame.XLabels.size() >= 1);
    QVERIFY(r.Points.empty() && e.Curve.isEmpty());
    CheckLabelsApart(r.Frame);
    CheckLabelsApart(e.Frame);
}

QTEST_MAIN(JournalLayoutTest)
#include "ui_journal_layout.moc"
