#pragma once
// One plot of the journal window: the runs in order against the guessing
// range, or the running sum of hits above chance with its envelope. The
// geometry comes from journalplotlayout for the current size; painting only
// draws it, composed at the screen's device pixel ratio.

#include <QPixmap>
#include <QWidget>

#include "ui/journal/journalplotlayout.h"

class TJournalPlot : public QWidget
{
    Q_OBJECT
public:
    enum class TKind { Runs, Excess };

    TJournalPlot(TKind kind, const QString& title, QWidget* parent = nullptr);

    void SetRuns(std::vector<velarin::TRunPoint> runs);
    void SetExcess(velarin::TExcessSeries series);
    TKind Kind() const { return FKind; }

    static TPlotMetrics Metrics();
    const TRunsPlotGeometry& RunsGeometry() const;
    const TExcessPlotGeometry& ExcessGeometry() const;
    // The whole plot at the widget's size, on `painter` (whose device decides the sharpness).
    void Render(QPainter& painter) const;
    // How the runs plot labels a date.
    static QString DateText(std::int64_t unixMs);

    QSize sizeHint() const override { return {390, 250}; }
    QSize minimumSizeHint() const override { return {200, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Changed();
    void Layout() const;

    TKind FKind;
    QString FTitle;
    TPlotSettings FSettings;
    std::vector<velarin::TRunPoint> FRuns;
    velarin::TExcessSeries FExcess;
    mutable TRunsPlotGeometry FRunsGeometry;
    mutable TExcessPlotGeometry FExcessGeometry;
    mutable bool FValid = false;
    mutable qreal FLaidOutRatio = 0;
    QPixmap FComposed;   // the last picture, at the device ratio it was drawn for
};
