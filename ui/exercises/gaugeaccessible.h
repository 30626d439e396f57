#pragma once
// The gauge as a screen reader sees it: a progress bar whose current value is
// the percentage of correct answers, read out as "20 %".

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class TCGauge;

class TGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TGaugeAccessible(TCGauge* gauge);

    // Makes Qt's accessibility use this class for every TCGauge; safe to call
    // again.
    static void Install();

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}   // the answers set it, not the user
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    TCGauge* Gauge() const;
};
