/*
 * Shows a list of tests, one per row, from rows the model owns and SetRows replaces as a whole.
 * Each row arrives with its judgement, so data only formats it and nothing is cached. The model
 * keeps the order it was given and offers plain numbers under SortRole for sorting from outside.
 * TotalsText stands apart from the rows: it is static and turns separately supplied totals into a
 * short text.
 */
#include "ui/journal/journaltestsmodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include "ui/common/chancetext.h"
#include "ui/common/exercisetable.h"

namespace {

// The headers the runs' table has too keep their words (and translations) there.
const char* const RunsContext = "TJournalRunsModel";
// QT_TRANSLATE_NOOP leaves just the text at run time, so the context has to be kept beside it for
// the lookup in headerData.
struct THeader {
    const char* Context;
    const char* Text;
};
// In the order of TColumn. Each context must equal the one in its macro, or the lookup finds no
// translation and the Russian source text shows.
const THeader Headers[] = {
    {RunsContext, QT_TRANSLATE_NOOP("TJournalRunsModel", "Дата и время")},
    {RunsContext, QT_TRANSLATE_NOOP("TJournalRunsModel", "Упражнение")},
    {"TJournalTestsModel", QT_TRANSLATE_NOOP("TJournalTestsModel", "Карт")},
    {RunsContext, QT_TRANSLATE_NOOP("TJournalRunsModel", "Ответов")},
    {RunsContext, QT_TRANSLATE_NOOP("TJournalRunsModel", "Верных")},
    {RunsContext, QT_TRANSLATE_NOOP("TJournalRunsModel", "Вероятность наугад")},
    {RunsContext, QT_TRANSLATE_NOOP("TJournalRunsModel", "Итог")},
};
static_assert(std::size(Headers) == TJournalTestsModel::ColumnCount, "a header for every column");

// Plain digits without group separators, whatever the locale: 12345 stays 12345.
QString Count(std::int64_t n) { return QString::number(n); }

} // namespace

TJournalTestsModel::TJournalTestsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Taken by value and moved in, so a caller that moves its vector pays for no copy. The reset makes
// attached views drop their indexes and selection.
void TJournalTestsModel::SetRows(std::vector<velarin::TTestRow> rows)
{
    beginResetModel();
    FRows = std::move(rows);
    endResetModel();
}

// Cells have no children, so a valid parent has no rows.
int TJournalTestsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TJournalTestsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString TJournalTestsModel::EndText(bool completed)
{
    return completed ? TJournalTestsModel::tr("завершена") : TJournalTestsModel::tr("прервана");
}

QString TJournalTestsModel::WidestText(int column)
{
    switch (column) {
    case ColWhen: return QStringLiteral("00.00.0000 00:00");
    case ColKind: return WidestKindName();
    case ColPlanned:
    case ColAnswered:
    case ColHits: return QStringLiteral("0000");
    case ColProbability: return QCoreApplication::translate("TJournalRunsModel", "0,0033 % (1 из 30 тыс.)");
    // Which outcome is longer depends on the translation, so both are compared, by characters
    // rather than pixels. In Russian it is the completed one, 9 letters against 8.
    case ColEnd: {
        const QString a = EndText(true), b = EndText(false);
        return a.size() > b.size() ? a : b;
    }
    }
    return {};
}

QVariant TJournalTestsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const velarin::TTestRow& r = FRows[static_cast<std::size_t>(index.row())];
    const std::optional<double>& p = r.Judgement.Chance.Probability;
    if (role == SortRole) {
        switch (index.column()) {
        case ColWhen: return QVariant::fromValue<qint64>(r.StartedMs);
        case ColKind: return static_cast<int>(r.Kind);
        case ColPlanned: return r.Planned;
        case ColAnswered: return r.Answered;
        case ColHits: return r.Hits;
        // Above any real probability, so tests without a figure come after the others in ascending
        // order.
        case ColProbability: return p.value_or(2.0);
        // Broken-off tests come before completed ones in ascending order.
        case ColEnd: return r.Completed ? 1 : 0;
        }
        return {};
    }
    // Holds as long as the columns from ColPlanned to ColProbability stay next to each other in
    // TColumn.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= ColPlanned && index.column() <= ColProbability
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case ColWhen:
        // The date format is looked up in the runs table's context, so one translation sets it for
        // both tables. The time is local.
        return QDateTime::fromMSecsSinceEpoch(r.StartedMs).toString(QCoreApplication::translate("TJournalRunsModel", "dd.MM.yyyy HH:mm"));
    case ColKind: return KindName(r.Kind);
    case ColPlanned: return Count(r.Planned);
    case ColAnswered: return Count(r.Answered);
    case ColHits: return Count(r.Hits);
    case ColProbability: return p ? ProbabilityText(*p, r.Judgement.Chance.Approximate) : QString();
    case ColEnd: return EndText(r.Completed);
    }
    return {};
}

QVariant TJournalTestsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Keeps the section within Headers before it is indexed; everything else is left to Qt's
    // defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return QCoreApplication::translate(Headers[section].Context, Headers[section].Text);
}

// Gives one to three lines: the count of tests, then the figure for all of them together, then a
// verdict if there is one.
QString TJournalTestsModel::TotalsText(const velarin::TTestsTotals& t)
{
    if (t.Tests == 0)
        return TJournalTestsModel::tr("Проверок пока нет.");
    QStringList lines;
    // "All completed" is said only when no test was broken off and none is missing. With 5 tests,
    // 1 broken off, the line starts with the bare count of 5 and the sentence about the 1 follows
    // on the same line.
    QString count = t.BrokenOff == 0 && t.Missing == 0
                        ? TJournalTestsModel::tr("Проверок: %1, все завершены.").arg(Count(t.Tests))
                        : TJournalTestsModel::tr("Проверок: %1.").arg(Count(t.Tests));
    if (t.BrokenOff != 0)
        count += QLatin1Char(' ') + TJournalTestsModel::tr("Из них прервано: %1 — их карты без ответа засчитаны как промахи.")
                                       .arg(Count(t.BrokenOff));
    if (t.Missing != 0)
        count += QLatin1Char(' ') + TJournalTestsModel::tr("Из них пропало из дневника: %1 — все их карты засчитаны как "
                                                           "промахи.")
                                       .arg(Count(t.Missing));
    lines << count;
    const velarin::TChance& c = t.Chance;
    // Without a valid chance the count stands alone. The check on Planned also protects the
    // division in the share of hits below. There the five texts go into one arg call, which fills
    // all the places at once, so a percent sign inside an inserted text is not taken for a place
    // marker.
    if (c.Status != velarin::TChanceStatus::Ok || t.Planned <= 0)
        return lines.join(QLatin1Char('\n'));
    // Each test's length was fixed, but not how many tests there would be:
    // together they get the figure that holds after whichever test one stops.
    lines << TJournalTestsModel::tr("Все проверки вместе: верных %1 из %2 (%3); наугад в среднем %4. Вероятность наугад "
                                    "дойти до такого результата, сколько бы проверок ни пройти: %5.")
                 .arg(Count(t.Hits), Count(t.Planned), ShareText(double(t.Hits) / double(t.Planned)),
                      ExpectedHitsText(c.Expected), ProbabilityText(t.Anytime, false));
    // An empty verdict adds no line, which avoids a trailing line break.
    const QString verdict = AnytimeVerdict(t.Anytime);
    if (!verdict.isEmpty())
        lines << verdict;
    return lines.join(QLatin1Char('\n'));
}
