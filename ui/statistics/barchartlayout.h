#pragma once
// The geometry of the 3-D cylinder bar chart, worked out without painting:
// the chart's settings, its data, the fonts' metrics and the widget's size go
// in; rectangles, polygons, colours and texts come out. The widget only draws
// what this returns, so the rules can be checked with fixed metrics.

#include <optional>
#include <vector>

#include <QColor>
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "ui/common/chartparts.h"
#include "ui/common/look.h"

struct TBarPoint {
    QString Label;
    double Value = 0;
    QColor Colour;
    std::optional<double> Chance; // what guessing alone gives, on the value's scale; no mark when empty
    QString Tip;                  // shown when the pointer rests on the bar
};

struct TBarSeries {
    QString Title;
    QColor Colour;                 // legend box
    bool Shaded = false;           // sides darken facet by facet, top by 64
    std::vector<TBarPoint> Points; // x position = index
};

// Everything the chart shows. The first series labels the top axis, the last
// one the bottom axis; the series stand side by side in each category.
struct TChartData {
    QStringList Title;
    std::vector<TBarSeries> Series;
    QString ChanceTitle;           // the legend row of the chance marks; none when empty
};

// The fixed look of the chart, as fractions of the chart's size and pixels.
struct TChartSettings {
    double MarginLeft = 0.03, MarginRight = 0.03;  // of the width
    double MarginTop = 0.05, MarginBottom = 0.04;  // of the height
    int TitleGap = 5;            // title's last line to the plot area
    double DepthFraction = 0.03; // of the plot area's width
    double AxisMin = 0, AxisMax = 101;
    double LabelSpacing = 1.1;   // label heights per left-axis label
    int TickLength = 4;
    int AxisLineWidth = 2;
    int LabelGap = 2;            // between a label and what it names
    double BarFraction = 0.70;   // of a category, all series together
    int CylinderSides = 16;
    int ShadeStep = 16, TopShade = 64;
    int MarkLine = 20;
    int MarkPadX = 2, MarkPadY = 1;
    double LegendTop = 0.10;     // of the height
    double LegendGap = 0.03;     // of the width, between plot area and legend
    double LegendBoxFraction = 0.15; // of (widest text + 10)
    int LegendPad = 4;
    int LegendShadow = 3;
    QColor ChanceColour = look::ChanceRed;
    int ChanceWidth = 2;         // the chance mark's thickness
    int ChanceDash = 6, ChanceGap = 4;
};

// The fonts' sizes, measured by the caller (the widget from QFontMetrics,
// tests with fixed numbers).
using TChartMetrics = TTextMetrics;

struct TFacet {
    QPolygonF Shape;
    QColor Colour;
};

struct TBarGeometry {
    int Series = 0, Index = 0;
    double Value = 0;        // as given; the mark shows it
    double Shown = 0;        // clipped to the axis range; the bar rises to it
    int Left = 0, Width = 0; // on the front plane, Width even
    int Top = 0, Floor = 0;  // the height of the shown value and of the axis minimum
    std::vector<TFacet> Sides; // visible sides only, left to right
    TFacet Cap;               // the flat elliptic top
    QPointF MarkFrom, MarkTo; // the mark's line, from the centre of the top upwards
    TPlacedText Mark;         // box with frame
    // The chance mark across the bar's front at the chance level (empty when
    // there is none) and its dashes.
    QRect Chance;
    std::vector<QRect> ChanceDashes;
};

struct TLegendRow {
    QRect ColourBox;
    QColor Colour;
    TPlacedText Text;
    std::vector<QRect> Dashes; // the chance row: a dashed line in the box instead of a filled box
};

struct TChartGeometry {
    QRect Chart;
    std::vector<TPlacedText> Title;
    QRect Plot;   // the plot area: front and back planes together, axis labels outside it
    int Depth = 0;
    QRect Front;  // the front plane: the left axis at its left edge, the floor's front edge at its bottom
    QRect Back;   // the back wall: Front moved Depth right and Depth up
    QPolygon LeftWall, Floor;
    double Step = 0;
    std::vector<TAxisMark> LeftAxis; // from the top down
    std::vector<TPlacedText> BottomLabels, TopLabels;
    std::vector<TBarGeometry> Bars;  // in painting order
    QRect Legend, LegendShadow;
    std::vector<TLegendRow> LegendRows;
};

// Each channel darker by `amount`, not below 0.
QColor Darker(const QColor& colour, int amount);

// The bar under `point`, counting its value mark and chance mark, as an index
// into `geometry.Bars`; -1 when there is none. A bar painted later wins.
int BarAt(const TChartGeometry& geometry, QPointF point);

// The whole chart for `size`: the legend at the right, then the plot area left
// of it with the title above, then the axes' labels, then the bars.
TChartGeometry LayoutChart(const TChartData& data, const TChartSettings& settings,
                           const TChartMetrics& metrics, QSize size);
