#include "ui/statistics/barchartlayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

TPlacedText Place(const QString& text, int left, int top, int width, int height)
{
    return {text, QRect(left, top, width, height)};
}

TPlacedText CentredAt(const QString& text, int centreX, int top, int width, int height)
{
    return Place(text, centreX - width / 2, top, width, height);
}

// A vertical cylinder standing on the floor, seen in the oblique view where
// depth z goes up and to the right at 45°: (x, y, z) is drawn at (x + z, y − z).
void BuildCylinder(TBarGeometry& bar, int depth, const QColor& colour, bool shaded,
                   const TChartSettings& s)
{
    const int n = std::max(3, s.CylinderSides);
    const double rx = bar.Width / 2.0, cx = bar.Left + rx;
    const double rz = depth / 2.0, cz = depth / 2.0;

    std::vector<QPointF> ring(n + 1); // (x, z) round the cylinder, first vertex repeated
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        ring[k] = {cx + rx * std::cos(a), cz + rz * std::sin(a)};
    }
    auto at = [](QPointF xz, int y) { return QPointF(xz.x() + xz.y(), y - xz.y()); };

    QPolygonF cap;
    for (int k = 0; k < n; ++k)
        cap << at(ring[k], bar.Top);
    bar.Cap = {cap, shaded ? Darker(colour, s.TopShade) : colour};

    if (bar.Top < bar.Floor) {
        // A side faces the viewer (right, above, in front) when its outward
        // normal (Δz, −Δx) leans towards (1, −1) in the (x, z) plane.
        for (int k = 0; k < n; ++k) {
            const QPointF d = ring[k + 1] - ring[k];
            if (d.x() + d.y() <= 1e-9)
                continue;
            QPolygonF side;
            side << at(ring[k], bar.Top) << at(ring[k + 1], bar.Top)
                 << at(ring[k + 1], bar.Floor) << at(ring[k], bar.Floor);
            bar.Sides.push_back({side, colour});
        }
        std::sort(bar.Sides.begin(), bar.Sides.end(), [](const TFacet& a, const TFacet& b) {
            return a.Shape.boundingRect().center().x() < b.Shape.boundingRect().center().x();
        });
        if (shaded)
            for (std::size_t i = 0; i < bar.Sides.size(); ++i)
                bar.Sides[i].Colour = Darker(colour, s.ShadeStep * static_cast<int>(i));
    }

    bar.MarkFrom = at({cx, cz}, bar.Top);
    bar.MarkTo = bar.MarkFrom - QPointF(0, s.MarkLine);
}

// A dashed line `width` long from `left`, `thickness` high from `top`; the
// last dash is cut at the end.
std::vector<QRect> Dashes(int left, int width, int top, const TChartSettings& s)
{
    std::vector<QRect> dashes;
    const int step = std::max(1, s.ChanceDash + s.ChanceGap);
    for (int x = left; x < left + width; x += step)
        dashes.emplace_back(x, top, std::min(s.ChanceDash, left + width - x), s.ChanceWidth);
    return dashes;
}

// The chart's margins in pixels.
struct TMargins {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

TMargins MarginsOf(const TChartSettings& s, QSize size)
{
    const int w = size.width(), h = size.height();
    return {Round(w * s.MarginLeft), Round(w * s.MarginRight), Round(h * s.MarginTop), Round(h * s.MarginBottom)};
}

// The categories side by side across the front plane, as many as the longest
// series has points.
struct TCategories {
    std::size_t Count = 0;
    int Left = 0;
    double Width = 0;

    int Centre(std::size_t i) const { return Left + Round((i + 0.5) * Width); }
};

TCategories CategoriesOf(const TChartData& data, const QRect& front)
{
    TCategories c;
    for (const TBarSeries& series : data.Series)
        c.Count = std::max(c.Count, series.Points.size());
    c.Left = front.left();
    if (c.Count > 0)
        c.Width = static_cast<double>(front.width()) / c.Count;
    return c;
}

// The height of `value` on the front plane: the axis minimum on the floor's
// front edge, the maximum at the front plane's top.
int ValueY(const TChartGeometry& g, const TChartSettings& s, double value)
{
    const int floorY = g.Front.bottom();
    const int axisLength = floorY - g.Front.top();
    return floorY - Round((value - s.AxisMin) * axisLength / (s.AxisMax - s.AxisMin));
}

// The legend, right-aligned in the right margin: a row per series, then the
// chance marks' row.
void LayoutLegend(TChartGeometry& g, const TChartData& data, const TChartSettings& s,
                  const TChartMetrics& m, const TMargins& margins)
{
    const int lh = m.LabelHeight;
    std::vector<std::pair<QString, QColor>> entries;
    for (const TBarSeries& series : data.Series)
        entries.emplace_back(series.Title, series.Colour);
    if (!data.ChanceTitle.isEmpty())
        entries.emplace_back(data.ChanceTitle, s.ChanceColour);
    int widest = 0;
    for (const auto& entry : entries)
        widest = std::max(widest, m.LabelWidth(entry.first));
    const int colourBox = Round(s.LegendBoxFraction * (widest + 10));
    const int rowHeight = lh + 2;
    const int legendWidth = s.LegendPad * 3 + colourBox + widest;
    const int legendHeight = s.LegendPad * 2 + rowHeight * static_cast<int>(entries.size());
    g.Legend = QRect(g.Chart.width() - margins.Right - legendWidth, Round(g.Chart.height() * s.LegendTop),
                     legendWidth, legendHeight);
    g.LegendShadow = g.Legend.translated(s.LegendShadow, s.LegendShadow);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [title, colour] = entries[i];
        const int top = g.Legend.top() + s.LegendPad + rowHeight * static_cast<int>(i);
        const int boxHeight = std::max(2, lh - 4);
        TLegendRow row;
        row.ColourBox = QRect(g.Legend.left() + s.LegendPad, top + (rowHeight - boxHeight) / 2,
                              colourBox, boxHeight);
        row.Colour = colour;
        row.Text = Place(title, row.ColourBox.right() + 1 + s.LegendPad, top + 1, m.LabelWidth(title), lh);
        if (i >= data.Series.size())
            row.Dashes = Dashes(row.ColourBox.left(), row.ColourBox.width(),
                                row.ColourBox.top() + (row.ColourBox.height() - s.ChanceWidth) / 2, s);
        g.LegendRows.push_back(row);
    }
}

// The plot area, below the title and the top labels, right of the left axis
// labels, above the bottom labels, left of the legend; the title centred over
// it; the front plane, the back wall, the left wall and the floor in it.
void LayoutPlot(TChartGeometry& g, const TChartData& data, const TChartSettings& s,
                const TChartMetrics& m, const TMargins& margins)
{
    const int w = g.Chart.width(), h = g.Chart.height(), lh = m.LabelHeight;
    // Labels never have more than three digits, so "100" is the widest.
    const int titleBottom = margins.Top + m.TitleHeight * static_cast<int>(data.Title.size());
    const int leftLabels = std::max(m.LabelWidth(QStringLiteral("100")), m.LabelWidth(QStringLiteral("0")));
    const int plotLeft = margins.Left + leftLabels + s.LabelGap + s.TickLength + s.AxisLineWidth;
    const int plotTop = titleBottom + s.TitleGap + lh + s.LabelGap;
    const int plotRight = g.Legend.left() - Round(w * s.LegendGap);
    const int plotBottom = h - margins.Bottom - lh - s.LabelGap;
    g.Plot = QRect(plotLeft, plotTop, std::max(1, plotRight - plotLeft), std::max(1, plotBottom - plotTop));

    const int titleCentre = g.Plot.left() + g.Plot.width() / 2;
    for (int i = 0; i < data.Title.size(); ++i)
        g.Title.push_back(CentredAt(data.Title[i], titleCentre, margins.Top + m.TitleHeight * i,
                                    m.TitleWidth(data.Title[i]), m.TitleHeight));

    // Depth taken off the front plane's right and top.
    g.Depth = Round(g.Plot.width() * s.DepthFraction);
    const int d = g.Depth;
    g.Front = QRect(g.Plot.left(), g.Plot.top() + d, std::max(1, g.Plot.width() - d),
                    std::max(1, g.Plot.height() - d));
    g.Back = g.Front.translated(d, -d);
    const int floorY = g.Front.bottom(), topY = g.Front.top();
    g.LeftWall = QPolygon({QPoint(g.Front.left(), floorY), QPoint(g.Front.left(), topY),
                           QPoint(g.Back.left(), g.Back.top()), QPoint(g.Back.left(), g.Back.bottom())});
    g.Floor = QPolygon({QPoint(g.Front.left(), floorY), QPoint(g.Front.right(), floorY),
                        QPoint(g.Back.right(), g.Back.bottom()), QPoint(g.Back.left(), g.Back.bottom())});
}

// The left axis from the top down, then the categories' labels: the last
// series' under the floor, the first series' above the back wall.
void LayoutAxes(TChartGeometry& g, const TChartData& data, const TChartSettings& s, const TChartMetrics& m)
{
    const int lh = m.LabelHeight;
    const double range = s.AxisMax - s.AxisMin;
    g.Step = ChooseAxisStep(range, g.Front.bottom() - g.Front.top(), lh, s.LabelSpacing);
    const int labelRight = g.Front.left() - s.AxisLineWidth - s.TickLength - s.LabelGap;
    for (int i = AxisLabelCount(range, g.Step) - 1; i >= 0; --i) {
        const double v = s.AxisMin + i * g.Step;
        const QString text = QString::number(v, 'f', 0);
        const int tw = m.LabelWidth(text);
        const int y = ValueY(g, s, v);
        g.LeftAxis.push_back({v, y, Place(text, labelRight - tw, y - lh / 2, tw, lh)});
    }

    const TCategories categories = CategoriesOf(data, g.Front);
    if (categories.Count == 0)
        return;
    const std::vector<TBarPoint>& bottom = data.Series.back().Points;
    int lastRight = std::numeric_limits<int>::min();
    for (std::size_t i = 0; i < bottom.size(); ++i) {
        const QString& text = bottom[i].Label;
        TPlacedText label = CentredAt(text, categories.Centre(i), g.Front.bottom() + 1 + s.LabelGap,
                                      m.LabelWidth(text), lh);
        // A label that would overlap the one shown before it is left out.
        if (label.Box.left() > lastRight) {
            lastRight = label.Box.right();
            g.BottomLabels.push_back(label);
        }
    }
    const std::vector<TBarPoint>& top = data.Series.front().Points;
    for (std::size_t i = 0; i < top.size(); ++i) {
        const QString& text = top[i].Label;
        g.TopLabels.push_back(CentredAt(text, categories.Centre(i) + g.Depth, g.Back.top() - s.LabelGap - lh,
                                        m.LabelWidth(text), lh));
    }
}

// A cylinder per point, the series side by side in each category, in painting
// order: category by category, left to right.
void LayoutBars(TChartGeometry& g, const TChartData& data, const TChartSettings& s, const TChartMetrics& m)
{
    const TCategories categories = CategoriesOf(data, g.Front);
    if (categories.Count == 0)
        return;
    const int seriesCount = static_cast<int>(data.Series.size());
    const int barWidth = std::max(2, static_cast<int>(s.BarFraction * categories.Width / seriesCount) / 2 * 2);
    const int d = g.Depth;
    for (std::size_t i = 0; i < categories.Count; ++i) {
        const int centre = categories.Centre(i);
        for (int k = 0; k < seriesCount; ++k) {
            const TBarSeries& series = data.Series[k];
            if (i >= series.Points.size())
                continue;
            const TBarPoint& p = series.Points[i];
            TBarGeometry bar;
            bar.Series = k;
            bar.Index = static_cast<int>(i);
            bar.Value = p.Value;
            // A hand-edited file may give any value; the bar stays inside the axis.
            bar.Shown = std::isnan(p.Value) ? s.AxisMin : std::clamp(p.Value, s.AxisMin, s.AxisMax);
            bar.Left = centre - barWidth * seriesCount / 2 + k * barWidth;
            bar.Width = barWidth;
            bar.Top = ValueY(g, s, bar.Shown);
            bar.Floor = g.Front.bottom();
            BuildCylinder(bar, d, p.Colour, series.Shaded, s);
            const QString text = QString::number(p.Value, 'f', 0);
            const int bw = m.LabelWidth(text) + 2 * s.MarkPadX, bh = m.LabelHeight + 2 * s.MarkPadY;
            bar.Mark = Place(text, Round(bar.MarkTo.x() - bw / 2.0), Round(bar.MarkTo.y()) - bh, bw, bh);
            // In the front plane, where the left axis is, so it reads against
            // the axis labels (its lower row is the level's row), and across
            // the cylinder as it is seen: its outline stands half the depth
            // right of the bar's slot.
            if (p.Chance && !std::isnan(*p.Chance)) {
                const int y = ValueY(g, s, std::clamp(*p.Chance, s.AxisMin, s.AxisMax));
                bar.Chance = QRect(bar.Left + d / 2, y - s.ChanceWidth + 1, bar.Width, s.ChanceWidth);
                bar.ChanceDashes = Dashes(bar.Chance.left(), bar.Width, bar.Chance.top(), s);
            }
            g.Bars.push_back(std::move(bar));
        }
    }
}

} // namespace

QColor Darker(const QColor& colour, int amount)
{
    return QColor(std::max(0, colour.red() - amount), std::max(0, colour.green() - amount),
                  std::max(0, colour.blue() - amount));
}

TChartGeometry LayoutChart(const TChartData& data, const TChartSettings& s,
                           const TChartMetrics& m, QSize size)
{
    TChartGeometry g;
    g.Chart = QRect(QPoint(0, 0), size);
    const TMargins margins = MarginsOf(s, size);
    // The legend first: the plot area ends where it begins.
    LayoutLegend(g, data, s, m, margins);
    LayoutPlot(g, data, s, m, margins);
    LayoutAxes(g, data, s, m);
    LayoutBars(g, data, s, m);
    return g;
}

int BarAt(const TChartGeometry& g, QPointF point)
{
    for (std::size_t i = g.Bars.size(); i-- > 0;) {
        const TBarGeometry& bar = g.Bars[i];
        bool hit = bar.Cap.Shape.containsPoint(point, Qt::OddEvenFill)
                   || QRectF(bar.Mark.Box).contains(point) || QRectF(bar.Chance).contains(point);
        for (const TFacet& side : bar.Sides)
            hit = hit || side.Shape.containsPoint(point, Qt::OddEvenFill);
        if (hit)
            return static_cast<int>(i);
    }
    return -1;
}
