#pragma once
// What the chart layouts (the statistics chart's, the journal plots') share:
// a text in its box, an axis label at its height, and how far apart the
// labels of an axis stand.

#include <QRect>
#include <QString>
#include <functional>

class QFont;

// How a layout measures its two kinds of text without painting: the widget
// gives its fonts' measures, a test fixed ones.
struct TTextMetrics {
    int LabelHeight = 0;   // axis labels, marks, legend
    int TitleHeight = 0;   // one title line
    std::function<int(const QString&)> LabelWidth;
    std::function<int(const QString&)> TitleWidth;
};

// The measures of the fonts a widget paints its labels and titles with.
TTextMetrics MeasureText(const QFont& label, const QFont& title);

struct TPlacedText {
    QString Text;
    QRect Box;
};

struct TAxisMark {
    double Value = 0;
    int Y = 0;            // the label's height (in the bar chart on its front plane; the back wall is Depth higher)
    TPlacedText Label;
};

// How many labels 0, step, 2·step … up to `range` there are.
int AxisLabelCount(double range, double step);

// The smallest step of 1, 2, 5, 10, 20, 50 … whose labels over `range` fit
// `axisLength` pixels at `spacing` label heights each.
double ChooseAxisStep(double range, int axisLength, int labelHeight, double spacing);
