#pragma once
// The journal window: every run of the chosen exercise against what guessing
// gives, the running sum of hits above chance with its envelope, the honest
// totals over every answer, a table of runs and an export to CSV; or, chosen
// beside the exercises, the tests with their verdict over all of them. Read
// once when the window is built; a choice only recomputes from what was read.

#include <functional>
#include <memory>

#include "ui/common/childform.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QStackedWidget;
class QTableView;
class TJournalPlot;
class TJournalRunsModel;
class TJournalTestsModel;

class TFormDnevnik : public TChildForm
{
    Q_OBJECT
public:
    explicit TFormDnevnik(QWidget* parent = nullptr);
    ~TFormDnevnik() override;

    // The button group's id of "все упражнения"; the exercises' ids are their kinds.
    static constexpr int ChoiceAll = velarin::ExerciseKindCount;
    // And of "проверки", beside them.
    static constexpr int ChoiceTests = velarin::ExerciseKindCount + 1;

    QButtonGroup* Choices = nullptr;
    QPushButton* ButtonCsv = nullptr;
    QStackedWidget* Plots = nullptr;     // the two plots, or the reason they are missing
    TJournalPlot* RunsPlot = nullptr;
    TJournalPlot* ExcessPlot = nullptr;
    QLabel* Fault = nullptr;
    QLabel* Legend = nullptr;            // what the plots' bands mean
    QLabel* Totals = nullptr;
    QLabel* CsvNote = nullptr;           // where the last CSV went; hidden until one is written
    QTableView* Table = nullptr;
    TJournalRunsModel* Model = nullptr;
    // The exercises' page (everything above) or the tests' page.
    QStackedWidget* Views = nullptr;
    QWidget* ExercisesPage = nullptr;
    QWidget* TestsPage = nullptr;
    QLabel* TestsTotals = nullptr;       // the verdict over every test started
    QTableView* TestsTable = nullptr;
    TJournalTestsModel* TestsModel = nullptr;

    // Shows the exercises' page with the runs of `choice`.
    void SetChoice(velarin::TJournalChoice choice);
    // Shows the tests' page.
    void ShowTests();
    // The chosen button's description: `totals`, the lines under the choice.
    void TellChoice(const QString& totals);
    bool TestsShown() const;
    velarin::TJournalChoice Choice() const { return FChoice; }
    const velarin::TJournalRead& Journal() const { return FRead; }
    // The journal's path: beside "Rezult.rzt".
    static QString JournalPath();

    // Where the export's question starts: the user's documents folder, or
    // the home folder when there is none (never the working folder).
    static QString CsvFolder();
    // What the export asks the user and tells them; tests put their own here.
    static std::function<QString(QWidget*)> AskCsvTarget;
    static std::function<void(QWidget*, const QString&)> ShowMessage;

public slots:
    void N1Click();
    void ButtonCsvClick();

private:
    // The constructor's steps, top to bottom of the window.
    QHBoxLayout* BuildChoiceRow();
    QStackedWidget* BuildPlots();
    QLabel* BuildLegend();
    QHBoxLayout* BuildTotalsRow();
    QTableView* BuildTable();
    QWidget* BuildTestsPage();
    // Reads the journal once and shows all of it, or why it cannot be read.
    void ReadAndShow();

    velarin::TJournalRead FRead;
    velarin::TJournalChoice FChoice;
    QSortFilterProxyModel* FTestsSorted = nullptr;
};

extern QPointer<TFormDnevnik> FormDnevnik;
