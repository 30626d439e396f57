#pragma once
// The 3-D cylinder bar chart of the statistics window: a gradient background,
// an oblique box of walls, a fixed left axis, cylinders side by side per
// category, value marks, chance marks and a legend. The geometry comes from
// LayoutChart for the widget's current size; painting only draws it. Resting
// the pointer on a bar shows its tip.

#include <QWidget>

#include "ui/statistics/barchartlayout.h"

// What a screen reader reads of one category, its bars together.
struct TSpokenCategory {
    QString Name;
    QString Description;
};

// By keys the chart is read category by category: it takes the Tab focus,
// and the arrows move among the categories (round at the ends), each of them
// a child of the chart to a screen reader (barchart.cpp). Only then does
// a dotted mark show the category; the chart looks as before until a key is used.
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

    // The categories as a screen reader reads them, one for each point index.
    void SetSpokenCategories(std::vector<TSpokenCategory> categories);
    const std::vector<TSpokenCategory>& SpokenCategories() const { return FSpoken; }
    // The category the keys are at.
    int Current() const { return FCurrent; }
    void SetCurrent(int category);
    // Whether the focus mark shows: the chart has the focus and a key brought it.
    bool MarkShown() const { return FMark && hasFocus(); }
    // Where the mark of category `category` lies: round its bars and marks.
    QRect CategoryRect(int category) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Changed();
    // Tells a screen reader that the focus is on the current category.
    void AnnounceCurrent();
    int CategoryCount() const;

    TChartData FData;
    TChartSettings FSettings;
    mutable TChartGeometry FGeometry;
    mutable bool FGeometryValid = false;
    std::vector<TSpokenCategory> FSpoken;
    int FCurrent = 0;
    bool FMark = false;
};
