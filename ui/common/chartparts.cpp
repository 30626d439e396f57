#include "ui/common/chartparts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

int AxisLabelCount(double range, double step) { return static_cast<int>(std::floor(range / step + 1e-9)) + 1; }

double ChooseAxisStep(double range, int axisLength, int labelHeight, double spacing)
{
    // Steps run 1, 2, 5 in every decade. At the design size the left axis is
    // about 415 pixels long and a label 12 high, so 31 labels fit: step 2 would
    // want 51 of them and step 5 wants 21, which gives 100, 95, …, 5, 0. The 5
    // stays in the list for that reason; without it the axis would jump to 10.
    const double perLabel = spacing * std::max(1, labelHeight);
    const int fit = static_cast<int>(std::floor(axisLength / perLabel));
    const double factors[] = {1, 2, 5};
    for (double decade = 1;; decade *= 10)
        for (double f : factors) {
            const double step = f * decade;
            // Beyond the range only the minimum is labelled; no axis needs more.
            if (AxisLabelCount(range, step) <= fit || step > range)
                return step;
        }
}

TTextMetrics MeasureText(const QFont& label, const QFont& title)
{
    const QFontMetrics labels(label), titles(title);
    TTextMetrics m;
    m.LabelHeight = labels.height();
    m.TitleHeight = titles.height();
    m.LabelWidth = [labels](const QString& s) { return labels.horizontalAdvance(s); };
    m.TitleWidth = [titles](const QString& s) { return titles.horizontalAdvance(s); };
    return m;
}
