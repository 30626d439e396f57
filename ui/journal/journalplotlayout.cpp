#include "ui/journal/journalplotlayout.h"

#include "ui/common/language.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The frame without its x labels: the title on top, room for the value labels
// on the left (as wide as the widest of `yTexts`) and for one row of x labels
// below.
TPlotFrame FrameFor(QSize size, const QString& title, const QStringList& yTexts, const TPlotMetrics& m,
                    const TPlotSettings& s)
{
    TPlotFrame f;
    f.Widget = QRect(QPoint(0, 0), size);
    f.Title = {title, QRect(s.Pad, s.Pad, size.width() - 2 * s.Pad, m.TitleHeight)};
    int labelWidth = 0;
    for (const QString& t : yTexts)
        labelWidth = std::max(labelWidth, m.LabelWidth(t));
    const int left = s.Pad + labelWidth + s.LabelGap + s.TickLength;
    // Half a label above the top value, so its label stays under the title.
    const int top = s.Pad + m.TitleHeight + s.LabelGap + m.LabelHeight / 2;
    const int bottom = size.height() - s.Pad - m.LabelHeight - s.LabelGap - s.TickLength;
    // Half of a wide x label may stand out to the right of the last tick.
    const int right = size.width() - s.Pad - m.LabelWidth(QStringLiteral("00.00.00")) / 2;
    f.Plot = QRect(QPoint(left, top), QPoint(std::max(left, right - 1), std::max(top, bottom - 1)));
    return f;
}

// The value axis from `low` to `high` at `step`, top down.
void PlaceYAxis(TPlotFrame& f, double low, double high, double step, const TPlotMetrics& m, const TPlotSettings& s,
                const std::function<double(double)>& yOf)
{
    const int labelRight = f.Plot.left() - s.TickLength - s.LabelGap;
    const int count = static_cast<int>(std::floor((high - low) / step + 1e-9));
    for (int i = count; i >= 0; --i) {
        const double v = low + i * step;
        const QString text = AxisNumber(v);
        const int w = m.LabelWidth(text);
        const int y = Round(yOf(v));
        f.YAxis.push_back({v, y, {text, QRect(labelRight - w, y - m.LabelHeight / 2, w, m.LabelHeight)}});
    }
}

// An x label centred at `x` unless it would overlap the one before it or leave
// the widget; true when it was placed.
bool PlaceXLabel(TPlotFrame& f, const QString& text, double x, const TPlotMetrics& m, const TPlotSettings& s)
{
    const int w = m.LabelWidth(text);
    const QRect box(Round(x) - w / 2, f.Plot.bottom() + 1 + s.TickLength + s.LabelGap, w, m.LabelHeight);
    if (box.left() < 0 || box.right() >= f.Widget.width())
        return false;
    if (!f.XLabels.empty() && box.left() <= f.XLabels.back().Box.right() + s.LabelGap)
        return false;
    f.XLabels.push_back({text, box});
    f.XTicks.push_back(Round(x));
    return true;
}

} // namespace

QString AxisNumber(double value)
{
    const double rounded = std::round(value);
    QString text = std::abs(value - rounded) < 1e-9 ? QString::number(std::abs(rounded), 'f', 0)
                                                     : QString::number(std::abs(value), 'g', 3).replace(QLatin1Char('.'), DecimalSeparator());
    return value < -1e-12 && text != QLatin1String("0") ? QStringLiteral("−") + text : text;
}

TRunsPlotGeometry LayoutRunsPlot(const std::vector<velarin::TRunPoint>& runs, const QString& title,
                                 const TPlotMetrics& m, const TPlotSettings& s, QSize size,
                                 const std::function<QString(std::int64_t)>& dateText)
{
    TRunsPlotGeometry g;
    g.Frame = FrameFor(size, title, {QStringLiteral("100")}, m, s);
    const QRect& p = g.Frame.Plot;
    const auto yOf = [&](double percent) { return p.bottom() - percent / 100.0 * (p.height() - 1); };
    const double step = ChooseAxisStep(100, p.height(), m.LabelHeight, s.LabelSpacing);
    PlaceYAxis(g.Frame, 0, 100, step, m, s, yOf);

    const std::size_t n = runs.size();
    if (n == 0)
        return g;
    const double slot = static_cast<double>(p.width()) / static_cast<double>(n);
    const auto xOf = [&](std::size_t i) { return p.left() + (static_cast<double>(i) + 0.5) * slot; };
    const double bandWidth = std::clamp(slot * 0.6, 1.0, 12.0);
    const double markWidth = std::clamp(slot * 0.9, 2.0, 16.0);
    g.Radius = std::clamp(slot * 0.35, 1.5, 4.0);
    g.Bands.reserve(n);
    g.ChanceMarks.reserve(n);
    g.Points.reserve(n);
    g.Running.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const velarin::TRunPoint& r = runs[i];
        const double x = xOf(i);
        g.Bands.emplace_back(QPointF(x - bandWidth / 2, yOf(r.High)), QPointF(x + bandWidth / 2, yOf(r.Low)));
        g.ChanceMarks.emplace_back(x - markWidth / 2, yOf(r.Chance), x + markWidth / 2, yOf(r.Chance));
        g.Points.push_back({QPointF(x, yOf(r.Percent)), r.End == velarin::TRunEnd::Open});
        g.Running << QPointF(x, yOf(r.Running));
    }

    // Dates where the space allows: a label no closer to the one before than
    // its own width, and a date only once.
    const int width = m.LabelWidth(dateText(runs.front().StartedMs)) + s.LabelGap;
    const std::size_t stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(width / slot)));
    QString last;
    for (std::size_t i = 0; i < n; i += stride) {
        const QString text = dateText(runs[i].StartedMs);
        if (text != last && PlaceXLabel(g.Frame, text, xOf(i), m, s))
            last = text;
    }
    return g;
}

namespace {

// The excess plot over the value range `low` … `high` (widened to whole
// steps), with its decimated columns, before the curves are drawn in.
TExcessPlotGeometry ExcessFrame(const velarin::TExcessSeries& series, const QString& title, const TPlotMetrics& m,
                                const TPlotSettings& s, QSize size, qreal ratio, double low, double high,
                                std::vector<velarin::TExcessColumn>& columns)
{
    TExcessPlotGeometry g;
    const double extent = std::max(-low, high);
    // The labels' widths depend on the range and the plot's height on the
    // labels' row only, so the step can be chosen on a first frame.
    TPlotFrame first = FrameFor(size, title, {AxisNumber(-extent)}, m, s);
    const double step = ChooseAxisStep(high - low, first.Plot.height(), m.LabelHeight, s.LabelSpacing);
    low = std::floor(low / step - 1e-9) * step;
    high = std::ceil(high / step + 1e-9) * step;
    g.Low = low;
    g.High = high;
    g.Frame = FrameFor(size, title, {AxisNumber(low), AxisNumber(high)}, m, s);
    const QRect& p = g.Frame.Plot;
    const auto yOf = [&](double v) { return p.bottom() - (v - low) / (high - low) * (p.height() - 1); };
    PlaceYAxis(g.Frame, low, high, step, m, s, yOf);
    g.ZeroY = yOf(0);
    columns = velarin::DecimateExcess(series, std::max(1, static_cast<int>(std::floor(p.width() * ratio))));
    g.Columns = static_cast<int>(columns.size());
    return g;
}

} // namespace

TExcessPlotGeometry LayoutExcessPlot(const velarin::TExcessSeries& series, const QString& title,
                                     const TPlotMetrics& m, const TPlotSettings& s, QSize size, qreal ratio)
{
    // The value range: the sum and its envelope, at least ±1 so that an empty
    // plot still has an axis. The envelope is worked out at the columns, whose
    // count follows the plot's width, which follows the range's labels. The
    // envelope after the last answer (the series' extent) nearly always bounds
    // the others; where an earlier column's reaches beyond the axis, the plot
    // is laid out again over what the columns need.
    double low = std::min(-1.0, series.Low), high = std::max(1.0, series.High);
    std::vector<velarin::TExcessColumn> columns;
    TExcessPlotGeometry g;
    for (int pass = 0; pass < 3; ++pass) {
        g = ExcessFrame(series, title, m, s, size, ratio, low, high, columns);
        for (const velarin::TExcessColumn& c : columns) {
            low = std::min({low, c.Min, c.Lower});
            high = std::max({high, c.Max, c.Upper});
        }
        if (low >= g.Low && high <= g.High)
            break;
    }
    const QRect& p = g.Frame.Plot;
    const auto yOf = [&](double v) { return p.bottom() - (v - g.Low) / (g.High - g.Low) * (p.height() - 1); };

    // The time axis: answers 0 … n at a round step that leaves room for the labels.
    const auto n = static_cast<std::int64_t>(series.Sum.size());
    const double span = std::max<std::int64_t>(n, 1);
    const auto xOf = [&](double answers) { return p.left() + answers / span * (p.width() - 1); };
    const QString widest = AxisNumber(static_cast<double>(std::max<std::int64_t>(n, 1)));
    const double xStep = ChooseAxisStep(span, p.width(), m.LabelWidth(widest) + 2 * s.LabelGap, 1.0);
    for (double v = 0; v <= span + 1e-9; v += xStep)
        PlaceXLabel(g.Frame, AxisNumber(v), xOf(v), m, s);

    if (columns.empty())
        return g;
    g.Curve.reserve(static_cast<qsizetype>(2 * columns.size() + 1));
    g.Curve << QPointF(xOf(0), g.ZeroY);
    g.Upper << QPointF(xOf(0), g.ZeroY);
    g.Lower << QPointF(xOf(0), g.ZeroY);
    for (const velarin::TExcessColumn& c : columns) {
        // A column of one answer stands at that answer; a wider one at its middle.
        const double x = xOf((static_cast<double>(c.First) + static_cast<double>(c.Last)) / 2 + 1);
        const double a = c.MinFirst ? c.Min : c.Max, b = c.MinFirst ? c.Max : c.Min;
        g.Curve << QPointF(x, yOf(a));
        if (b != a)
            g.Curve << QPointF(x, yOf(b));
        g.Upper << QPointF(x, yOf(c.Upper));
        g.Lower << QPointF(x, yOf(c.Lower));
    }
    return g;
}
