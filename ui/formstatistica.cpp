#include "formstatistica.h"

#include <QAction>
#include <QVBoxLayout>

#include "barchart.h"
#include "openers.h"
#include "results.h"
#include "resultsfile.h"
#include "statistics.h"

TFormStatistica* FormStatistica = nullptr;

namespace {
constexpr QColor Purple{128, 0, 128};
constexpr QColor Fuchsia{255, 0, 255};

QColor FromRgb(std::uint32_t rgb) { return QColor::fromRgb(rgb); }

// What a screen reader tells of the chart: the fourteen values, one line per
// category (the exercises, then all together), last run and all runs.
QString ChartDescription(const velarin::TStatistics& stats)
{
    QStringList lines;
    for (std::size_t k = 0; k < stats.Last.size(); ++k)
        lines << QStringLiteral("%1: последнее %2 %, среднее %3 %")
                     .arg(QString::fromStdString(stats.Average[k].Label))
                     .arg(stats.Last[k].Value)
                     .arg(stats.Average[k].Value);
    return lines.join(QLatin1Char('\n'));
}
}

TFormStatistica::TFormStatistica(QWidget* parent)
    : TChildForm(QStringLiteral("Статистика "), QSize(792, 554), parent)
{
    FormStatistica = this;
    setObjectName(QStringLiteral("FormStatistica"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Purple);
    setPalette(pal);
    setAutoFillBackground(true);

    Chart1 = new TBarChart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Chart1);

    Chart1->SetTitle({QStringLiteral("Статистика по всем упражнениям"),
                      QStringLiteral("(процент правильных ответов)")});
    Series1 = Chart1->AddSeries(QStringLiteral("Последнее "), Purple, false);
    Series2 = Chart1->AddSeries(QStringLiteral("Среднее"), Fuchsia, true);

    connect(SetMenuItem(QStringLiteral("Завершить просмотр")), &QAction::triggered,
            this, &TFormStatistica::N1Click);

    const velarin::TStatistics stats = velarin::ComputeStatistics(velarin::LoadResults(ResultsFilePath()));
    Chart1->ClearSeries(Series1);
    Chart1->ClearSeries(Series2);
    for (std::size_t k = 0; k < stats.Last.size(); ++k) {
        const velarin::TStatPoint& last = stats.Last[k];
        const velarin::TStatPoint& average = stats.Average[k];
        Chart1->AddPoint(Series1, last.Value, QString::fromStdString(last.Label), FromRgb(last.Colour));
        Chart1->AddPoint(Series2, average.Value, QString::fromStdString(average.Label), FromRgb(average.Colour));
    }
    Chart1->setAccessibleName(QStringLiteral("Статистика по всем упражнениям"));
    Chart1->setAccessibleDescription(ChartDescription(stats));
}

TFormStatistica::~TFormStatistica()
{
    // The global reference must not outlive the window it names.
    if (FormStatistica == this)
        FormStatistica = nullptr;
}

void TFormStatistica::N1Click() { Release(); }

TChildForm* OpenFormStatistica() { return new TFormStatistica(); }
