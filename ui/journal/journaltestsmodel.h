#pragma once
// The journal's tests as a table for a Qt item view, a row a test, and the
// words of the verdict over all of them. A test is judged over its planned
// cards, the unanswered ones of a test broken off counting as misses.

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "core/journal/journalseries.h"

class TJournalTestsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn { ColWhen, ColKind, ColPlanned, ColAnswered, ColHits, ColProbability, ColEnd, ColumnCount };
    // What a column sorts by (numbers, not their text).
    static constexpr int SortRole = Qt::UserRole;

    explicit TJournalTestsModel(QObject* parent = nullptr);

    void SetRows(std::vector<velarin::TTestRow> rows);
    const std::vector<velarin::TTestRow>& Rows() const { return FRows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString EndText(bool completed);
    // The longest text a cell of `column` usually shows, to size the column by.
    static QString WidestText(int column);
    // The verdict over every test started (CombineTests), in a few sentences.
    static QString TotalsText(const velarin::TTestsTotals& totals);

private:
    std::vector<velarin::TTestRow> FRows;   // oldest first, as the journal holds them
};
