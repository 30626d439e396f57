#pragma once
// The journal's runs as a table for a Qt item view, newest first, sortable by
// any column: a screen reader reads it cell by cell.

#include <QAbstractTableModel>

#include <optional>
#include <vector>

#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"

class TJournalRunsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn { ColWhen, ColKind, ColAnswers, ColHits, ColPercent, ColProbability, ColEnd, ColumnCount };
    // What a column sorts by (numbers, not their text).
    static constexpr int SortRole = Qt::UserRole;

    explicit TJournalRunsModel(QObject* parent = nullptr);

    // The runs of `choice` from `history`, which must outlive the model's use of it.
    void SetRuns(const velarin::TJournalHistory* history, velarin::TJournalChoice choice);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    static QString EndText(velarin::TRunEnd end, std::int32_t hits);
    // The longest text a cell of `column` usually shows, to size the column by.
    static QString WidestText(int column);

private:
    const velarin::TJournalRun& Run(int row) const;
    std::optional<double> Probability(std::uint32_t run) const;
    QVariant SortKey(std::uint32_t run, int column) const;

    const velarin::TJournalHistory* FHistory = nullptr;
    std::vector<std::uint32_t> FRows;   // run indices, in the shown order
    // Worked out when first shown or sorted by: a tail a run, and there may be thousands.
    mutable std::vector<std::optional<std::optional<double>>> FProbability;
    int FSortColumn = ColWhen;
    Qt::SortOrder FSortOrder = Qt::DescendingOrder;
};
