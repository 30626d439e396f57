#include "formstatistica.h"

#include <QAction>
#include <QVBoxLayout>

#include "barchart.h"
#include "chance.h"
#include "chancetext.h"
#include "openers.h"
#include "results.h"
#include "resultsfile.h"
#include "statistics.h"

QPointer<TFormStatistica> FormStatistica;

namespace {
constexpr QColor Purple{128, 0, 128};
constexpr QColor Fuchsia{255, 0, 255};

QColor FromRgb(std::uint32_t rgb) { return QColor::fromRgb(rgb); }

// The categories as the tooltips name them: the exercise windows' captions.
const char* const CategoryNames[7] = {
    "Черно-белые карты", "Серо-черно-белые карты", "Цвета", "Цифры", "Фигуры", "Эмоции", "Общий результат",
};

std::optional<double> ChancePercent(const velarin::TChance& c)
{
    if (c.Status == velarin::TChanceStatus::NoCards || !c.Level)
        return std::nullopt;
    return *c.Level * 100;
}

QString BarTip(std::size_t category, bool last, const velarin::TChance& c)
{
    const QString runs = !last ? QStringLiteral("все сохранённые упражнения")
                         : category == 6 ? QStringLiteral("последнее сохранённое упражнение каждого вида")
                                         : QStringLiteral("последнее сохранённое упражнение");
    return ChanceTip(QString::fromUtf8(CategoryNames[category]) + QStringLiteral(": ") + runs, c,
                     QStringLiteral("Сохранённых упражнений нет."));
}

// What a screen reader tells of the chart: the fourteen values, one line per
// category (the exercises, then all together), last run and all runs, each
// with what guessing alone would give where that is known.
QString ChartDescription(const velarin::TStatistics& stats, const velarin::TStatisticsChance& chances)
{
    const auto value = [](double percent, const velarin::TChance& c) {
        QString text = QStringLiteral("%1 %").arg(percent);
        if (const std::optional<double> level = ChancePercent(c))
            text += QStringLiteral(" (наугад %1)").arg(ShareText(*level / 100));
        return text;
    };
    QStringList lines;
    for (std::size_t k = 0; k < stats.Last.size(); ++k)
        lines << QStringLiteral("%1: последнее %2, среднее %3")
                     .arg(QString::fromStdString(stats.Average[k].Label),
                          value(stats.Last[k].Value, chances.Last[k]),
                          value(stats.Average[k].Value, chances.Average[k]));
    return lines.join(QLatin1Char('\n'));
}
}

TFormStatistica::TFormStatistica(QWidget* parent)
    : TChildForm(QStringLiteral("Статистика "), QSize(792, 554), parent)
{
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
    Chart1->SetChanceTitle(QStringLiteral("Случайное угадывание"));

    connect(SetMenuItem(QStringLiteral("Завершить просмотр")), &QAction::triggered,
            this, &TFormStatistica::N1Click);

    const velarin::TResultsTable table = velarin::LoadResults(ResultsFilePath());
    const velarin::TStatistics stats = velarin::ComputeStatistics(table);
    const velarin::TStatisticsChance chances = velarin::ComputeChances(table);
    Chart1->ClearSeries(Series1);
    Chart1->ClearSeries(Series2);
    for (std::size_t k = 0; k < stats.Last.size(); ++k) {
        const velarin::TStatPoint& last = stats.Last[k];
        const velarin::TStatPoint& average = stats.Average[k];
        Chart1->AddPoint(Series1, last.Value, QString::fromStdString(last.Label), FromRgb(last.Colour),
                         ChancePercent(chances.Last[k]), BarTip(k, true, chances.Last[k]));
        Chart1->AddPoint(Series2, average.Value, QString::fromStdString(average.Label), FromRgb(average.Colour),
                         ChancePercent(chances.Average[k]), BarTip(k, false, chances.Average[k]));
    }
    Chart1->setAccessibleName(QStringLiteral("Статистика по всем упражнениям"));
    Chart1->setAccessibleDescription(ChartDescription(stats, chances));
}

void TFormStatistica::N1Click() { Release(); }

TChildForm* OpenFormStatistica() { return OpenWindow(FormStatistica); }
