/*
 * Presents a bar chart to assistive technology as a list whose items are the chart's categories.
 * Qt asks the factory for a widget's interface; that interface creates item interfaces on demand,
 * registers them with QAccessible and keeps their ids. Items store an index and no text or
 * geometry, so each query reads the chart's present state. They point back to the list interface,
 * which deletes them in its destructor.
 */
#include "ui/statistics/chartaccessible.h"

#include "ui/statistics/barchart.h"

namespace {

// Qt tries the class names up the inheritance chain, so a subclass of the chart matches too. Null
// leaves the object to other factories.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TBarChart::staticMetaObject.className()) && object && object->isWidgetType())
        return new TChartAccessible(static_cast<TBarChart*>(object));
    return nullptr;
}

// One category: read by its name and description, found on screen round its bars.
class TCategoryAccessible : public QAccessibleInterface
{
public:
    TCategoryAccessible(TChartAccessible* chart, int index) : FChart(chart), FIndex(index) {}

    // The order matters: childCount() goes through the widget, which is null once destroyed. If
    // the categories shrink from 7 to 5, items 5 and 6 stay registered but turn invalid.
    bool isValid() const override { return FChart->isValid() && FIndex < FChart->childCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FChart->window(); }
    QAccessibleInterface* parent() const override { return FChart; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        const auto& spoken = FChart->Chart()->SpokenCategories();
        if (FIndex >= static_cast<int>(spoken.size()))
            return {};
        switch (t) {
        case QAccessible::Name: return spoken[static_cast<std::size_t>(FIndex)].Name;
        case QAccessible::Description: return spoken[static_cast<std::size_t>(FIndex)].Description;
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        const TBarChart* chart = FChart->Chart();
        const QRect r = chart->CategoryRect(FIndex);
        // CategoryRect is in the chart's own coordinates, while accessibility clients expect
        // screen coordinates.
        return QRect(chart->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        const TBarChart* chart = FChart->Chart();
        s.focusable = true;
        s.selectable = true;
        s.readOnly = true;
        // The current category stays selected when the keyboard focus leaves the chart; only the
        // focused flag goes.
        if (chart->Current() == FIndex) {
            s.selected = true;
            s.focused = chart->hasFocus();
        }
        if (!chart->isVisible())
            s.invisible = true;
        return s;
    }

private:
    TChartAccessible* FChart;
    int FIndex;
};

} // namespace

TChartAccessible::TChartAccessible(TBarChart* chart) : QAccessibleWidget(chart, QAccessible::List) {}

TChartAccessible::~TChartAccessible()
{
    for (QAccessible::Id id : FChildren)
        QAccessible::deleteAccessibleInterface(id);
}

void TChartAccessible::Install()
{
    // A static local is initialised once, so a second call doesn't register the factory again.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
}

TBarChart* TChartAccessible::Chart() const { return static_cast<TBarChart*>(widget()); }

int TChartAccessible::childCount() const { return static_cast<int>(Chart()->SpokenCategories().size()); }

QAccessibleInterface* TChartAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Fills every gap up to the index, so that an item's position in FChildren equals its
    // category: asking first for 3 creates 0, 1, 2 and 3.
    while (static_cast<int>(FChildren.size()) <= index)
        FChildren.push_back(QAccessible::registerAccessibleInterface(
            new TCategoryAccessible(const_cast<TChartAccessible*>(this), static_cast<int>(FChildren.size()))));
    return QAccessible::accessibleInterface(FChildren[static_cast<std::size_t>(index)]);
}

int TChartAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (std::size_t i = 0; i < FChildren.size(); ++i)
        if (QAccessible::accessibleInterface(FChildren[i]) == child)
            return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* TChartAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* c = child(i); c->rect().contains(x, y))
            return c;
    return nullptr;
}

QAccessibleInterface* TChartAccessible::focusChild() const
{
    // If the current index is out of range, child() turns it into null.
    return Chart()->hasFocus() && childCount() > 0 ? child(Chart()->Current()) : nullptr;
}
