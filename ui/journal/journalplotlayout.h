#pragma once
// The geometry of the journal window's two plots, worked out without painting
// (as the statistics chart's is): the series, the fonts' metrics and the size
// go in; the plot rectangle, axis labels, points, bands and curves come out.

#include <functional>
#include <vector>

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include "ui/common/chartparts.h"
#include "core/journal/journalseries.h"

using TPlotMetrics = TTextMetrics;

struct TPlotSettings {
    int Pad = 4;            // round the whole plot
    int TickLength = 4;
    int LabelGap = 3;       // between a label and its tick, and between labels on the x axis
    double LabelSpacing = 1.3;
};

// What both plots have: the title over the frame, the value axis on the left,
// the time axis under it.
struct TPlotFrame {
    QRect Widget;
    TPlacedText Title;
    QRect Plot;                        // inside the frame line
    std::vector<TAxisMark> YAxis;      // from the top down
    std::vector<TPlacedText> XLabels;  // left to right, none overlapping
    std::vector<int> XTicks;           // where each x label points
};

struct TRunMark {
    QPointF Centre;
    bool Hollow = false;               // a run never ended
};

struct TRunsPlotGeometry {
    TPlotFrame Frame;
    double Radius = 0;
    std::vector<QRectF> Bands;         // the guessing range of each run
    std::vector<QLineF> ChanceMarks;   // dashed, one per run
    std::vector<TRunMark> Points;
    QPolygonF Running;                 // the running percentage
};

struct TExcessPlotGeometry {
    TPlotFrame Frame;
    double Low = 0, High = 0;          // the value axis' range
    double ZeroY = 0;
    QPolygonF Curve;                   // the sum, through each column's true extremes
    QPolygonF Upper, Lower;            // the envelope guessing stays within at least 95 % of the time
    int Columns = 0;                   // the decimated columns the curve went through
};

// `dateText` gives the x axis' label of a run's start (Unix ms).
TRunsPlotGeometry LayoutRunsPlot(const std::vector<velarin::TRunPoint>& runs, const QString& title,
                                 const TPlotMetrics& metrics, const TPlotSettings& settings, QSize size,
                                 const std::function<QString(std::int64_t)>& dateText);

// `ratio`: device pixels per logical pixel; the curve keeps one column per device pixel.
TExcessPlotGeometry LayoutExcessPlot(const velarin::TExcessSeries& series, const QString& title,
                                     const TPlotMetrics& metrics, const TPlotSettings& settings, QSize size,
                                     qreal ratio);

// The axis' numbers: whole ones plain, a minus sign where negative.
QString AxisNumber(double value);
