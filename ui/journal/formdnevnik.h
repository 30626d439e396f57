#pragma once
// The journal window: every run of the chosen exercise against what guessing
// gives, the running sum of hits above chance with its envelope, the honest
// totals over every answer, a table of runs and an export to CSV. Read once
// when the window is built; a choice only recomputes from what was read.

#include <functional>
#include <memory>

#include "ui/common/childform.h"
#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class TJournalPlot;
class TJournalRunsModel;

class TFormDnevnik : public TChildForm
{
    Q_OBJECT
public:
    explicit TFormDnevnik(QWidget* parent = nullptr);
    ~TFormDnevnik() override;

    // The button group's id of "все упражнения"; the exercises' ids are their kinds.
    static constexpr int ChoiceAll = velarin::ExerciseKindCount;

    QButtonGroup* Choices = nullptr;
    QPushButton* ButtonCsv = nullptr;
    QStackedWidget* Plots = nullptr;     // the two plots, or the reason they are missing
    TJournalPlot* RunsPlot = nullptr;
    TJournalPlot* ExcessPlot = nullptr;
    QLabel* Fault = nullptr;
    QLabel* Legend = nullptr;            // what the plots' bands mean
    QLabel* Totals = nullptr;
    QTableView* Table = nullptr;
    TJournalRunsModel* Model = nullptr;

    void SetChoice(velarin::TJournalChoice choice);
    velarin::TJournalChoice Choice() const { return FChoice; }
    const velarin::TJournalRead& Journal() const { return FRead; }
    // The journal's path: beside "Rezult.rzt".
    static QString JournalPath();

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
    // Reads the journal once and shows all of it, or why it cannot be read.
    void ReadAndShow();

    velarin::TJournalRead FRead;
    velarin::TJournalChoice FChoice;
};

extern QPointer<TFormDnevnik> FormDnevnik;
