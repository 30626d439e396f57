/*
 * Shows the runs of a journal history as a sortable table, a row a run. The history stays with the
 * caller and is held by pointer, so it must outlive its use here and keep its runs in place until
 * SetRuns is called again. FRows lists the indices of the chosen runs in display order; filtering
 * and sorting change that list and leave the history alone. FProbability is indexed by run, not by
 * row, so its values stay right after a sort.
 */
#include "journalrunsmodel.h"

#include <QDateTime>

#include <algorithm>

#include "chance.h"
#include "chancetext.h"
#include "kindnames.h"

namespace {

const char* const Headers[] = {"Дата и время", "Упражнение", "Ответов", "Верных", "Процент",
                               "Вероятность наугад", "Итог"};
// This checks the count alone; the order of the texts must follow TColumn by hand.
static_assert(std::size(Headers) == TJournalRunsModel::ColumnCount, "a header for every column");

// A run without cards gives 0 rather than a division by zero. The 100.0 keeps the division
// fractional: 7 hits of 30 give 23.33, not 23.
double Percent(const velarin::TJournalRun& r) { return r.Cards ? 100.0 * r.Hits / r.Cards : 0.0; }

} // namespace

TJournalRunsModel::TJournalRunsModel(QObject* parent) : QAbstractTableModel(parent) {}

QString TJournalRunsModel::EndText(velarin::TRunEnd end, std::int32_t hits)
{
    switch (end) {
    case velarin::TRunEnd::Saved:
        return QStringLiteral("сохранено");
    case velarin::TRunEnd::NotSaved:
        // Without a hit nothing is saved; with one, only a failed save leaves it so.
        return hits == 0 ? QStringLiteral("без верных ответов") : QStringLiteral("не сохранено");
    case velarin::TRunEnd::Open:
        break;
    }
    return QStringLiteral("не завершено");
}

QString TJournalRunsModel::WidestText(int column)
{
    switch (column) {
    case ColWhen: return QStringLiteral("00.00.0000 00:00");
    case ColKind: {
        QString widest;
        // The widest name is picked by its number of characters, not by its width in pixels.
        for (int k = 0; k < velarin::ExerciseKindCount; ++k)
            if (const QString name = KindName(static_cast<velarin::TExerciseKind>(k)); name.size() > widest.size())
                widest = name;
        return widest;
    }
    case ColAnswers:
    case ColHits: return QStringLiteral("00000");
    case ColPercent: return QStringLiteral("100 %");
    case ColProbability: return QStringLiteral("0,0033 % (1 из 30 тыс.)");
    case ColEnd: return QStringLiteral("без верных ответов");
    }
    return {};
}

// A null history empties the table. The rows are first listed in the history's order inside the
// reset, then sorted by the column and direction last asked for, so a new choice keeps the user's
// sorting.
void TJournalRunsModel::SetRuns(const velarin::TJournalHistory* history, velarin::TJournalChoice choice)
{
    beginResetModel();
    FHistory = history;
    FRows.clear();
    // Sized for all the runs, chosen or not, because it is looked up by run index.
    FProbability.assign(history ? history->Runs.size() : 0, std::nullopt);
    if (history)
        for (std::size_t i = 0; i < history->Runs.size(); ++i)
            if (velarin::InChoice(history->Runs[i], choice))
                FRows.push_back(static_cast<std::uint32_t>(i));
    endResetModel();
    sort(FSortColumn, FSortOrder);
}

int TJournalRunsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TJournalRunsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const velarin::TJournalRun& TJournalRunsModel::Run(int row) const
{
    return FHistory->Runs[FRows[static_cast<std::size_t>(row)]];
}

// GuessTail runs once for a run and the result is kept, since a sort by this column asks for the
// same key in many comparisons.
std::optional<double> TJournalRunsModel::Probability(std::uint32_t run) const
{
    auto& cached = FProbability[run];
    if (!cached) {
        const velarin::TJournalRun& r = FHistory->Runs[run];
        cached = velarin::GuessTail(r.Hits, r.Cards, velarin::KindInfo(r.Kind).Options);
    }
    return *cached;
}

// Kind and end sort by their enum values, not by the words in the cells.
QVariant TJournalRunsModel::SortKey(std::uint32_t run, int column) const
{
    const velarin::TJournalRun& r = FHistory->Runs[run];
    switch (column) {
    case ColWhen: return QVariant::fromValue<qint64>(r.StartedMs);
    case ColKind: return static_cast<int>(r.Kind);
    case ColAnswers: return r.Cards;
    case ColHits: return r.Hits;
    case ColPercent: return Percent(r);
    // 2.0 is above any probability, so runs without one come last in ascending order and first in
    // descending order.
    case ColProbability: return Probability(run).value_or(2.0);
    case ColEnd: return static_cast<int>(r.End());
    }
    return {};
}

QVariant TJournalRunsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || !FHistory)
        return {};
    const std::uint32_t run = FRows[static_cast<std::size_t>(index.row())];
    const velarin::TJournalRun& r = FHistory->Runs[run];
    if (role == SortRole)
        return SortKey(run, index.column());
    // This range test needs the numeric columns to stay next to each other in TColumn.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= ColAnswers && index.column() <= ColProbability
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case ColWhen:
        return QDateTime::fromMSecsSinceEpoch(r.StartedMs).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case ColKind: return KindName(r.Kind);
    case ColAnswers: return QString::number(r.Cards);
    case ColHits: return QString::number(r.Hits);
    // ShareText is given a fraction: 87.5 percent goes in as 0.875.
    case ColPercent: return ShareText(Percent(r) / 100);
    case ColProbability: {
        const std::optional<double> p = Probability(run);
        return p ? ProbabilityText(*p, false) : QString();
    }
    case ColEnd: return EndText(r.End(), r.Hits);
    }
    return {};
}

QVariant TJournalRunsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Other roles and the vertical header go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(Headers[section]);
}

// Qt passes column -1 to mean no sorting; it is ignored and the present order stays.
void TJournalRunsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Remembered even without a history, so the next SetRuns applies them.
    FSortColumn = column;
    FSortOrder = order;
    if (!FHistory)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Ties keep the newest first, whatever the column.
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        const QVariant ka = SortKey(a, column), kb = SortKey(b, column);
        const QPartialOrdering c = QVariant::compare(ka, kb);
        // Indices break the last tie, so two different runs never compare equal: of runs 3 and 8
        // started in the same millisecond, 8 comes first in both directions.
        if (c == QPartialOrdering::Equivalent)
            return FHistory->Runs[a].StartedMs > FHistory->Runs[b].StartedMs ||
                   (FHistory->Runs[a].StartedMs == FHistory->Runs[b].StartedMs && a > b);
        return order == Qt::AscendingOrder ? c == QPartialOrdering::Less : c == QPartialOrdering::Greater;
    };
    // The view's current cell and selection follow their runs.
    const QModelIndexList before = persistentIndexList();
    // The runs behind the persistent indexes have to be noted before the sort, as afterwards the
    // old row numbers lead to other runs.
    std::vector<std::uint32_t> runsBefore;
    for (const QModelIndex& i : before)
        runsBefore.push_back(FRows[static_cast<std::size_t>(i.row())]);
    std::sort(FRows.begin(), FRows.end(), less);
    // The inverse of FRows: with FRows {5, 2}, rowOf[5] is 0 and rowOf[2] is 1. Runs outside the
    // choice keep -1.
    std::vector<int> rowOf(FHistory->Runs.size(), -1);
    for (std::size_t row = 0; row < FRows.size(); ++row)
        rowOf[FRows[row]] = static_cast<int>(row);
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k)
        after << index(rowOf[runsBefore[static_cast<std::size_t>(k)]], before[k].column());
    // Has to come before layoutChanged, when the view starts to use its persistent indexes again.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
