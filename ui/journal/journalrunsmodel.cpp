/*
 * Presents a journal history as a table whose rows are indices into that history, so filtering and
 * sorting move small integers and leave the runs untouched. SetRuns picks the runs that match the
 * choice and then calls sort, which orders them by the numbers SortKey gives; data goes back from
 * a row to its run and formats one cell. A run's probability is worked out on first need and
 * cached by run index, not by row, so a new sort order keeps it valid. SetRuns is what empties
 * that cache.
 */
#include "ui/journal/journalrunsmodel.h"

#include <QDateTime>

#include <algorithm>

#include "core/chance/anytime.h"
#include "core/chance/chance.h"
#include "ui/common/chancetext.h"
#include "ui/common/exercisetable.h"

namespace {

// In the order of TColumn. The words are only marked for translation here; headerData looks them
// up at each call, when a translator is installed.
const char* const Headers[] = {
    QT_TRANSLATE_NOOP("TJournalRunsModel", "Дата и время"), QT_TRANSLATE_NOOP("TJournalRunsModel", "Упражнение"),
    QT_TRANSLATE_NOOP("TJournalRunsModel", "Ответов"),      QT_TRANSLATE_NOOP("TJournalRunsModel", "Верных"),
    QT_TRANSLATE_NOOP("TJournalRunsModel", "Процент"),      QT_TRANSLATE_NOOP("TJournalRunsModel", "Вероятность наугад"),
    QT_TRANSLATE_NOOP("TJournalRunsModel", "Итог")};
// This catches a missing header, not two swapped ones.
static_assert(std::size(Headers) == TJournalRunsModel::ColumnCount, "a header for every column");

// From 0 to 100. A run without cards counts as 0 rather than dividing by zero; 7 hits in 30 cards
// give 23.33.
double Percent(const velarin::TJournalRun& r) { return r.Cards ? 100.0 * r.Hits / r.Cards : 0.0; }

} // namespace

TJournalRunsModel::TJournalRunsModel(QObject* parent) : QAbstractTableModel(parent) {}

QString TJournalRunsModel::EndText(velarin::TRunEnd end, std::int32_t hits)
{
    switch (end) {
    case velarin::TRunEnd::Saved:
        return TJournalRunsModel::tr("сохранено");
    case velarin::TRunEnd::NotSaved:
        // Without a hit nothing is saved; with one, only a failed save leaves it so.
        return hits == 0 ? TJournalRunsModel::tr("без верных ответов") : TJournalRunsModel::tr("не сохранено");
    case velarin::TRunEnd::SaveUnknown:
        // The program stopped while it wrote the file.
        return TJournalRunsModel::tr("сохранено ли — неизвестно");
    // Leaves the switch for the text below it, which also serves a value outside the enum.
    case velarin::TRunEnd::Open:
        break;
    }
    return TJournalRunsModel::tr("не завершено");
}

QString TJournalRunsModel::WidestText(int column)
{
    switch (column) {
    case ColWhen: return QStringLiteral("00.00.0000 00:00");
    case ColKind: return WidestKindName();
    case ColAnswers:
    case ColHits: return QStringLiteral("00000");
    case ColPercent: return QStringLiteral("100 %");
    case ColProbability: return TJournalRunsModel::tr("0,0033 % (1 из 30 тыс.)");
    case ColEnd: return TJournalRunsModel::tr("без верных ответов");
    }
    return {};
}

// A null history empties the table. The chosen column and order outlast the change of runs.
void TJournalRunsModel::SetRuns(const velarin::TJournalHistory* history, velarin::TJournalChoice choice)
{
    beginResetModel();
    FHistory = history;
    FRows.clear();
    // One entry for each run of the history, even those outside the choice, since the cache is
    // looked up by run index. The outer nullopt means not worked out yet.
    FProbability.assign(history ? history->Runs.size() : 0, std::nullopt);
    if (history)
        for (std::size_t i = 0; i < history->Runs.size(); ++i)
            if (velarin::InChoice(history->Runs[i], choice))
                FRows.push_back(static_cast<std::uint32_t>(i));
    endResetModel();
    // The rows were collected in the history's order. The reset has already dropped the views' old
    // indexes, so this sort has none of them to carry over.
    sort(FSortColumn, FSortOrder);
}

// A valid parent is a cell, and cells of a flat table have no children.
int TJournalRunsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TJournalRunsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const velarin::TJournalRun& TJournalRunsModel::Run(int row) const
{
    return FHistory->Runs[FRows[static_cast<std::size_t>(row)]];
}

// The cache has two levels: the outer optional tells whether the figure was worked out, the inner
// whether there is one. A free run without cards therefore stores an empty inner value, not
// nullopt, which would leave the outer one empty for the dereference at the end.
std::optional<double> TJournalRunsModel::Probability(std::uint32_t run) const
{
    auto& cached = FProbability[run];
    if (!cached) {
        const velarin::TJournalRun& r = FHistory->Runs[run];
        // For a test of 25 planned cards broken off after 10 with 5 hits, the tail is taken over
        // max(25, 10) = 25 cards.
        const std::int32_t options = velarin::KindInfo(r.Kind).Options;
        // A test's length was fixed before its first card: its exact figure over
        // every planned card, the unanswered ones misses. A free run ends where
        // the player liked, so only the figure that holds wherever one stops.
        if (r.Test)
            cached = velarin::GuessTail(r.Hits, std::max<std::int64_t>(r.Test->Planned, r.Cards), options);
        else if (r.Cards > 0)
            cached = velarin::AnytimeProbability(velarin::TGuessScore{r.Hits, r.Cards, options});
        else
            cached = std::optional<double>{};
    }
    return *cached;
}

// The number behind a cell's text. The exercise and the outcome sort by their enum values, not
// alphabetically.
QVariant TJournalRunsModel::SortKey(std::uint32_t run, int column) const
{
    const velarin::TJournalRun& r = FHistory->Runs[run];
    switch (column) {
    case ColWhen: return QVariant::fromValue<qint64>(r.StartedMs);
    case ColKind: return static_cast<int>(r.Kind);
    case ColAnswers: return r.Cards;
    case ColHits: return r.Hits;
    case ColPercent: return Percent(r);
    // A run without a figure gets 2, above any real probability, so it comes last in ascending
    // order.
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
    // Relies on the numeric columns standing together in TColumn, from ColAnswers to
    // ColProbability.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= ColAnswers && index.column() <= ColProbability
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case ColWhen:
        // The stored milliseconds count from the Unix epoch and are shown in local time. The
        // format is translatable too.
        return QDateTime::fromMSecsSinceEpoch(r.StartedMs).toString(tr("dd.MM.yyyy HH:mm"));
    case ColKind: return KindName(r.Kind);
    case ColAnswers: return QString::number(r.Cards);
    case ColHits: return QString::number(r.Hits);
    // Percent gives 0 to 100 while ShareText is handed a share of 1.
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
    // The range check must come before Headers is indexed. Row headers and other roles get Qt's
    // defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return tr(Headers[section]);
}

// Reorders the row indices and moves the views' persistent indexes along, in the order Qt asks
// for: announce, sort, remap, announce again.
void TJournalRunsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    FSortColumn = column;
    FSortOrder = order;
    // The column and order are already stored, so a sort asked for before there is a history takes
    // effect in SetRuns.
    if (!FHistory)
        return;
    // Must come before the persistent indexes are read: selection models answer this signal by
    // turning their selection into such indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each row's key once, as a plain number, rather than two variants at
    // every comparison: thousands of runs. Every key is a count, a share or a
    // time in milliseconds, all exact in a double.
    const std::vector<velarin::TJournalRun>& runs = FHistory->Runs;
    // Indexed by run, as the comparison receives run indices. Entries of runs outside the choice
    // stay 0 and are not read.
    std::vector<double> keys(runs.size());
    for (const std::uint32_t run : FRows)
        keys[run] = SortKey(run, column).toDouble();
    // Ties keep the newest first, whatever the column.
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        // Of two runs with 5 hits, the later start goes first in both sort orders. The run index
        // settles equal starts, so no two different runs compare equal and the result does not
        // depend on std::sort being unstable.
        if (keys[a] == keys[b])
            return runs[a].StartedMs > runs[b].StartedMs || (runs[a].StartedMs == runs[b].StartedMs && a > b);
        return order == Qt::AscendingOrder ? keys[a] < keys[b] : keys[a] > keys[b];
    };
    // The view's current cell and selection follow their runs.
    const QModelIndexList before = persistentIndexList();
    // Noted before the sort, while the row numbers still match FRows.
    std::vector<std::uint32_t> runsBefore;
    for (const QModelIndex& i : before)
        runsBefore.push_back(FRows[static_cast<std::size_t>(i.row())]);
    std::sort(FRows.begin(), FRows.end(), less);
    // The inverse of FRows: with rows {4, 0, 2}, rowOf[4] is 0, rowOf[0] is 1 and rowOf[2] is 2.
    // Runs not shown keep -1.
    std::vector<int> rowOf(FHistory->Runs.size(), -1);
    for (std::size_t row = 0; row < FRows.size(); ++row)
        rowOf[FRows[row]] = static_cast<int>(row);
    // Built in step with `before`, because Qt pairs the two lists entry by entry.
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k)
        after << index(rowOf[runsBefore[static_cast<std::size_t>(k)]], before[k].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
