#include "formstatistica.h"

#include <array>

#include <QAction>
#include <QVBoxLayout>

#include "barchart.h"
#include "chance.h"
#include "chancetext.h"
#include "journalfile.h"
#include "openers.h"
#include "results.h"
#include "resultsfile.h"
#include "statistics.h"

QPointer<TFormStatistica> FormStatistica;

namespace {
// The two series: each exercise's last run, and all runs.
constexpr QColor Purple{128, 0, 128};
constexpr QColor Fuchsia{255, 0, 255};

// The chart's categories in the statistics' order: the name the tooltips and
// the screen reader's lines give (the exercise windows' captions) and the label
// under the bars. The last runs' bars are labelled "%" instead.
struct TCategory {
    const char* Name;
    const char* Label;
};
constexpr auto Categories = std::to_array<TCategory>({
    {"Черно-белые карты", "ч/б карты"},
    {"Серо-черно-белые карты", "с/ч/б карты"},
    {"Цвета", "цвета"},
    {"Цифры", "цифры"},
    {"Фигуры", "фигуры"},
    {"Эмоции", "эмоции"},
    {"Общий результат", "общий результат"},
});
static_assert(Categories.size() == velarin::CategoryCount, "a row for every exercise and one for all");

std::optional<double> ChancePercent(const velarin::TChance& c)
{
    if (c.Status == velarin::TChanceStatus::NoCards || !c.Level)
        return std::nullopt;
    return *c.Level * 100;
}

QString BarTip(std::size_t category, bool last, const velarin::TChance& c)
{
    const bool overall = category == velarin::OverallCategory;
    const QString runs = !last   ? QStringLiteral("все сохранённые упражнения")
                         : overall ? QStringLiteral("последнее сохранённое упражнение каждого вида")
                                   : QStringLiteral("последнее сохранённое упражнение");
    return ChanceTip(QString::fromUtf8(Categories[category].Name) + QStringLiteral(": ") + runs, c,
                     QStringLiteral("Сохранённых упражнений нет."));
}

// The journal's line for each all-runs bar: every answer of that exercise,
// and of all of them for the overall bar. The bars still show the results file.
std::array<QString, velarin::CategoryCount> JournalLines()
{
    std::array<QString, velarin::CategoryCount> lines;
    const std::optional<velarin::TJournalTotals> totals = JournalTotalsIfAny();
    if (!totals)
        return lines;
    std::array<velarin::TGuessScore, velarin::ExerciseKindCount> scores;
    for (int k = 0; k < velarin::ExerciseKindCount; ++k) {
        const auto& t = (*totals)[static_cast<std::size_t>(k)];
        scores[static_cast<std::size_t>(k)] = {t.Hits, t.Answers,
                                               velarin::KindInfo(static_cast<velarin::TExerciseKind>(k)).Options};
        lines[static_cast<std::size_t>(k)] = JournalChanceLine(velarin::ScoreChance(scores[static_cast<std::size_t>(k)]));
    }
    lines[velarin::OverallCategory] = JournalChanceLine(velarin::ScoreChance(scores));
    return lines;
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
    for (std::size_t k = 0; k < Categories.size(); ++k)
        lines << QStringLiteral("%1: последнее %2, среднее %3")
                     .arg(QString::fromUtf8(Categories[k].Label),
                          value(stats.Last[k], chances.Last[k]),
                          value(stats.Average[k], chances.Average[k]));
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
    const std::array<QString, velarin::CategoryCount> journal = JournalLines();
    for (std::size_t k = 0; k < Categories.size(); ++k) {
        Chart1->AddPoint(Series1, stats.Last[k], QStringLiteral("%"), Purple,
                         ChancePercent(chances.Last[k]), BarTip(k, true, chances.Last[k]));
        QString allRuns = BarTip(k, false, chances.Average[k]);
        if (!journal[k].isEmpty())
            allRuns += QLatin1Char('\n') + journal[k];
        Chart1->AddPoint(Series2, stats.Average[k], QString::fromUtf8(Categories[k].Label), Fuchsia,
                         ChancePercent(chances.Average[k]), allRuns);
    }
    Chart1->setAccessibleName(QStringLiteral("Статистика по всем упражнениям"));
    Chart1->setAccessibleDescription(ChartDescription(stats, chances));
}

void TFormStatistica::N1Click() { Release(); }

TChildForm* OpenFormStatistica() { return OpenWindow(FormStatistica); }
