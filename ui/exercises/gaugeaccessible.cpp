/*
 * Presents the gauge to assistive technology as a progress bar. Install registers Factory with Qt,
 * which then asks it for an interface per object; the resulting TGaugeAccessible reads the gauge's
 * progress at each query and keeps no copy.
 */
#include "ui/exercises/gaugeaccessible.h"

#include "ui/exercises/cgauge.h"
#include "ui/common/chancetext.h"

namespace {
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TCGauge::staticMetaObject.className()) && object && object->isWidgetType())
        return new TGaugeAccessible(static_cast<TCGauge*>(object));
    return nullptr;
}
} // namespace

TGaugeAccessible::TGaugeAccessible(TCGauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

void TGaugeAccessible::Install()
{
    // A static local is initialised once, so repeated calls register the factory a single time;
    // the comma expression supplies the bool.
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
}

TCGauge* TGaugeAccessible::Gauge() const { return static_cast<TCGauge*>(widget()); }

QString TGaugeAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? TCGauge::tr("процент верных ответов") : name;
    }
    case QAccessible::Value: return PercentText(QString::number(Gauge()->Progress()));
    default: return QAccessibleWidget::text(t);
    }
}

void* TGaugeAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The explicit cast matters: with two base classes, the value interface may lie at another
    // address than this, and a void pointer cannot correct that later.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant TGaugeAccessible::currentValue() const { return Gauge()->Progress(); }
