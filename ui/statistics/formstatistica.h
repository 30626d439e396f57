#pragma once
// The statistics window: the saved results as a two-series 3-D bar chart,
// filled once while the window is built and never refreshed.

#include "ui/common/childform.h"

class TBarChart;

class TFormStatistica : public TChildForm
{
    Q_OBJECT
public:
    explicit TFormStatistica(QWidget* parent = nullptr);

    TBarChart* Chart1 = nullptr;
    int Series1 = -1; // last runs, against the top axis
    int Series2 = -1; // all runs, against the bottom axis

public slots:
    void N1Click();
};

extern QPointer<TFormStatistica> FormStatistica;
