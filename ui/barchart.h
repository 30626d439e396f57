#pragma once
// The 3-D cylinder bar chart of the statistics window: a gradient background,
// an oblique box of walls, a fixed left axis, cylinders side by side per
// category, value marks, chance marks and a legend. The geometry comes from
// LayoutChart for the widget's current size; painting only draws it. Resting
// the pointer on a bar shows its tip.

#include <QWidget>

#include "barchartlayout.h"

class TBarChart : public QWidget
{
    Q_OBJECT
public:
    explicit TBarChart(QWidget* parent = nullptr);

    const TChartData& Data() const { return FData; }
    const TChartSettings& Settings() const { return FSettings; }

    void SetTitle(const QStringList& lines);
    // Adds an empty series and returns its index.
    int AddSeries(const QString& title, const QColor& colour, bool shaded);
    // `chance`: where guessing alone would put the value (no mark when empty);
    // `tip`: the bar's tooltip.
    void AddPoint(int series, double value, const QString& label, const QColor& colour,
                  std::optional<double> chance = {}, const QString& tip = {});
    // The legend row of the chance marks; no row while it is empty.
    void SetChanceTitle(const QString& title);

    // The fonts' sizes as this widget measures them.
    static TChartMetrics Metrics();
    // The geometry for the current size.
    const TChartGeometry& Geometry() const;
    void Render(QPainter& painter) const;
    // The tooltip of the bar under `pos`; empty when there is no bar or no tip.
    QString TipAt(QPoint pos) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Changed();

    TChartData FData;
    TChartSettings FSettings;
    mutable TChartGeometry FGeometry;
    mutable bool FGeometryValid = false;
};
