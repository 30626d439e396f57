#pragma once
// The bar chart as a screen reader sees it: a chart whose children are its
// categories, each named and described as the statistics window says
// (TBarChart::SetSpokenCategories). The category the keys are at has the
// focus while the chart has it.

#include <QAccessibleWidget>
#include <vector>

class TBarChart;

class TChartAccessible : public QAccessibleWidget
{
public:
    explicit TChartAccessible(TBarChart* chart);
    ~TChartAccessible() override;

    // Makes Qt's accessibility use this class for every TBarChart; safe to call again.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    TBarChart* Chart() const;

private:
    // Made when first asked for, kept until the chart goes.
    mutable std::vector<QAccessible::Id> FChildren;
};
