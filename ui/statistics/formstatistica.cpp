#include "ui/statistics/formstatistica.h"

#include <array>

#include <QAction>
#include <QVBoxLayout>

#include "ui/statistics/barchart.h"
#include "ui/common/look.h"
#include "core/chance/chance.h"
#include "ui/common/chancetext.h"
#include "ui/files/journalfile.h"
#include "ui/common/exercisetable.h"
#include "ui/common/openers.h"
#include "core/results/results.h"
#include "ui/files/resultsfile.h"
#include "core/chance/statistics.h"

QPointer<TFormStatistica> FormStatistica;

namespace {
// The two series: each exercise's last run, and all runs.
using look::Fuchsia;
using look::Purple;

// The chart's categories in the statistics' order: the exercises, by the
// names every window gives them (the full name for the tooltips and the screen
// reader's lines, the short label under the bars), then all of them together.
// The last runs' bars are labelled "%" instead.
static_assert(velarin::CategoryCount == velarin::ExerciseKindCount + 1, "the exercises, then all of them");
QString CategoryName(std::size_t k)
{
    return k < Exercises.size() ? KindName(static_cast<velarin::TExerciseKind>(k))
                                : TFormStatistica::tr("Общий результат");
}
QString CategoryLabel(std::size_t k)
{
    return k < Exercises.size() ? KindLabel(static_cast<velarin::TExerciseKind>(k))
                                : TFormStatistica::tr("общий результат");
}

std::optional<double> ChancePercent(const velarin::TChance& c)
{
    if (c.Status == velarin::TChanceStatus::NoCards || !c.Level)
        return std::nullopt;
    return *c.Level * 100;
}

QString BarTip(std::size_t category, bool last, const velarin::TChance& c)
{
    const bool overall = category == velarin::OverallCategory;
    const QString runs = !last   ? TFormStatistica::tr("все сохранённые упражнения")
                         : overall ? TFormStatistica::tr("последнее сохранённое упражнение каждого вида")
                                   : TFormStatistica::tr("последнее сохранённое упражнение");
    return ChanceTip(CategoryName(category) + QStringLiteral(": ") + runs, c,
                     TFormStatistica::tr("Сохранённых упражнений нет."), TChanceWords::KeptRuns);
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

// What a screen reader tells of one category (an exercise, or all together):
// last run and all runs, each with what guessing alone would give where that
// is known. By the category's full name: "ч/б" is hard to follow by ear.
QString CategoryLine(std::size_t k, const velarin::TStatistics& stats, const velarin::TStatisticsChance& chances)
{
    const auto value = [](double percent, const velarin::TChance& c) {
        QString text = PercentText(QString::number(percent));
        if (const std::optional<double> level = ChancePercent(c))
            text += TFormStatistica::tr(" (наугад %1)").arg(ShareText(*level / 100));
        return text;
    };
    return TFormStatistica::tr("%1: последнее %2, среднее %3")
        .arg(CategoryName(k), value(stats.Last[k], chances.Last[k]), value(stats.Average[k], chances.Average[k]));
}

// The chart's description: the fourteen values, a line per category.
QString ChartDescription(const velarin::TStatistics& stats, const velarin::TStatisticsChance& chances)
{
    QStringList lines;
    for (std::size_t k = 0; k < velarin::CategoryCount; ++k)
        lines << CategoryLine(k, stats, chances);
    return lines.join(QLatin1Char('\n'));
}

// A tooltip read aloud: its lines as sentences.
QString Sentences(const QString& tip)
{
    QStringList lines = tip.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (!line.isEmpty() && !line.endsWith(QLatin1Char('.')) && !line.endsWith(QLatin1Char(':')))
            line += QLatin1Char('.');
    return lines.join(QLatin1Char(' '));
}
}

TFormStatistica::TFormStatistica(QWidget* parent)
    : TChildForm(tr("Статистика "), QSize(792, 554), parent)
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

    Chart1->SetTitle({tr("Статистика по всем упражнениям"),
                      tr("(процент правильных ответов)")});
    Series1 = Chart1->AddSeries(tr("Последнее "), Purple, false);
    Series2 = Chart1->AddSeries(tr("Среднее"), Fuchsia, true);
    Chart1->SetChanceTitle(tr("Случайное угадывание"));

    connect(SetMenuItem(tr("Завершить просмотр")), &QAction::triggered,
            this, &TFormStatistica::N1Click);

    const velarin::TResultsTable table = velarin::LoadResults(ResultsFilePath());
    const velarin::TStatistics stats = velarin::ComputeStatistics(table);
    const velarin::TStatisticsChance chances = velarin::ComputeChances(table);
    const std::array<QString, velarin::CategoryCount> journal = JournalLines();
    std::vector<TSpokenCategory> spoken;
    for (std::size_t k = 0; k < velarin::CategoryCount; ++k) {
        const QString lastRun = BarTip(k, true, chances.Last[k]);
        Chart1->AddPoint(Series1, stats.Last[k], QStringLiteral("%"), Purple, ChancePercent(chances.Last[k]), lastRun);
        QString allRuns = BarTip(k, false, chances.Average[k]);
        if (!journal[k].isEmpty())
            allRuns += QLatin1Char('\n') + journal[k];
        Chart1->AddPoint(Series2, stats.Average[k], CategoryLabel(k), Fuchsia,
                         ChancePercent(chances.Average[k]), allRuns);
        // Read by keys: the two values, then both tooltips' words on chance.
        spoken.push_back({CategoryLine(k, stats, chances), Sentences(lastRun) + QLatin1Char(' ') + Sentences(allRuns)});
    }
    Chart1->SetSpokenCategories(std::move(spoken));
    Chart1->setAccessibleName(tr("Статистика по всем упражнениям"));
    // The frame gives the window the focus: the chart takes it, to be read by keys.
    setFocusProxy(Chart1);
    Chart1->setAccessibleDescription(ChartDescription(stats, chances));
}

void TFormStatistica::N1Click() { Release(); }

TChildForm* OpenFormStatistica() { return OpenWindow(FormStatistica); }
