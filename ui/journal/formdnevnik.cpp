/*
 * Builds a window over one reading of the answers' journal and keeps that reading in FRead. The
 * constructor assembles the widgets first, then ReadAndShow fills FRead and shows all the
 * exercises together. From there a click on a choice goes to SetChoice or ShowTests, which compute
 * series, totals and rows afresh from FRead and pass the text on to TellChoice. The small
 * functions at the top turn computed figures into the sentences used as labels and as screen
 * readers' descriptions. The CSV export goes back to the journal file instead of using FRead.
 */
#include "ui/journal/formdnevnik.h"

#include <QAccessible>
#include <QAction>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/common/chancetext.h"
#include "ui/journal/journalcsv.h"
#include "ui/common/messagebox.h"
#include "ui/exercises/announce.h"
#include "ui/files/journalfile.h"
#include "ui/journal/journalplot.h"
#include "ui/journal/journalrunsmodel.h"
#include "ui/journal/journaltestsmodel.h"
#include "ui/common/exercisetable.h"
#include "ui/common/messages.h"
#include "ui/common/language.h"
#include "ui/common/look.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"

// A QPointer turns null by itself when the window is destroyed, so this global never keeps the
// address of a window that is gone.
QPointer<TFormDnevnik> FormDnevnik;

namespace {

QString Count(std::int64_t n) { return QString::number(n); }

QString Decimal(double v, int decimals)
{
    // QString::number writes a point whatever the locale, so the separator is exchanged
    // afterwards: 3.14159 with 2 decimals is "3.14" first, and the point then gives way to
    // DecimalSeparator().
    return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), DecimalSeparator());
}

// One decimal with its sign; none on what reads as 0.
QString SignedDecimal(double v)
{
    // Formatted without its sign, because the sign is added by hand below: the minus is the
    // typographic one, not the hyphen that QString::number would write.
    const QString digits = Decimal(std::abs(v), 1);
    // Compared as text, after rounding: −0.04 and 0.04 both read as zero and get no sign, while
    // −0.06 rounds to 0.1 and gets its minus.
    if (digits == Decimal(0, 1))
        return digits;
    return (v > 0 ? QStringLiteral("+") : QStringLiteral("−")) + digits;
}

// Rows that break the journal's rules are never counted; the user hears how
// many, under whatever is shown.
QString LeftOutText(std::int64_t leftOut)
{
    // The text brings its own line break and is empty for zero, so callers append it without a
    // test of their own.
    return leftOut == 0 ? QString()
                        : QLatin1Char('\n') + TFormDnevnik::tr("Не учтены записи дневника, нарушающие его схему: %1.").arg(Count(leftOut));
}

// Builds two lines and, if records were left out, a third. Having no answers is settled first,
// which also keeps the share of hits below from dividing by zero.
QString TotalsText(const velarin::TChoiceTotals& t, bool journalEmpty, std::int64_t leftOut)
{
    // An exercise not played yet is not an empty journal: the player who
    // hears this at each choice would think the other answers gone.
    if (t.Answers == 0)
        return (journalEmpty ? TFormDnevnik::tr("Дневник пуст: ответы появятся здесь после первой карты.")
                             : TFormDnevnik::tr("Ответов этого упражнения в дневнике пока нет."))
               + LeftOutText(leftOut);
    // ShareText is given a fraction, not a percentage: 30 hits in 120 answers go in as 0.25. All
    // four texts are passed to one arg() call, so a percent sign inside one of them is not taken
    // for a placeholder.
    QString first = TFormDnevnik::tr("Ответов: %1, верных: %2 (%3); наугад в среднем %4")
                        .arg(Count(t.Answers), Count(t.Hits), ShareText(double(t.Hits) / double(t.Answers)),
                             ExpectedHitsText(t.Chance.Expected));
    // Nobody fixed how many answers there would be: the figure that holds
    // however long one plays.
    if (t.Chance.Anytime)
        first += TFormDnevnik::tr("; вероятность наугад дойти до такого результата, как бы долго ни играть: %1")
                     .arg(ProbabilityText(*t.Chance.Anytime, false));
    // The full stop waits until here because the clause about probability may still extend the
    // sentence; the verdict then follows as a sentence of its own.
    first += QLatin1Char('.');
    if (t.Chance.Anytime)
        if (const QString verdict = AnytimeVerdict(*t.Chance.Anytime); !verdict.isEmpty())
            first += QLatin1Char(' ') + verdict;
    QString second = TFormDnevnik::tr("В «Rezult.rzt»: %1.").arg(Count(t.InResults));
    // Each reason for answers being absent from the results file joins the list only when its
    // count is not zero, so the sentence vanishes when the list stays empty. With 3 never ended
    // and 0 not carried it holds one clause and no comma.
    QStringList missing;
    if (t.NeverEnded)
        missing << TFormDnevnik::tr("%1 — упражнения не завершены").arg(Count(t.NeverEnded));
    if (t.NotCarried)
        missing << TFormDnevnik::tr("%1 — завершены без верных ответов, карты не перенесены в сохранение")
                       .arg(Count(t.NotCarried));
    if (!missing.isEmpty())
        second += TFormDnevnik::tr(" Не там: ") + missing.join(QStringLiteral(", ")) + QLatin1Char('.');
    // These answers, and the unplaced ones below, are told apart from the list above because it is
    // not known whether the results file holds them.
    if (t.SaveUnknown)
        second += TFormDnevnik::tr(" Может быть, там: %1 — программа остановилась, когда сохраняла их.")
                      .arg(Count(t.SaveUnknown));
    if (t.Unplaced)
        second += TFormDnevnik::tr(" Неизвестно, там ли: %1 — завершены без верных ответов, когда дневник ещё не "
                                   "отмечал запуски программы.")
                      .arg(Count(t.Unplaced));
    return first + QLatin1Char('\n') + second + LeftOutText(leftOut);
}

QString RunsDescription(const std::vector<velarin::TRunPoint>& runs)
{
    if (runs.empty())
        return TFormDnevnik::tr("Упражнений нет.");
    // back() needs at least one run, which the return above ensures.
    const velarin::TRunPoint& last = runs.back();
    // The bounds come as percentages of the run's cards and are told as counts of hits. With 24
    // cards, 12.5 % gives 12.5 * 24 / 100 = 3. Rounding to the nearest absorbs the floating-point
    // error of a share such as 1 in 3, which might otherwise come out just under 1.
    const auto hits = [&](double percent) { return Count(std::llround(percent * last.Cards / 100)); };
    return TFormDnevnik::tr("Упражнений: %1, по порядку, самое старое слева. Последнее: %2 верных из %3 (%4); "
                            "угадывание не меньше чем в 95 % случаев даёт от %5 до %6 верных, в среднем %7. "
                            "Процент по всем ответам до последнего упражнения включительно: %8.")
        .arg(Count(static_cast<std::int64_t>(runs.size())), Count(last.Hits), Count(last.Cards),
             ShareText(last.Percent / 100), hits(last.Low), hits(last.High), ShareText(last.Chance / 100),
             ShareText(last.Running / 100));
}

QString ExcessDescription(const velarin::TExcessSeries& s)
{
    // Must precede Sum.back() below, which has no value to give for an empty series.
    if (s.Sum.empty())
        return TFormDnevnik::tr("Ответов нет.");
    // Decided on the counts of hits, where the plot's lines are drawn from sums.
    const QString where = s.Hits > s.Range.High  ? TFormDnevnik::tr("выше верхней границы")
                          : s.Hits < s.Range.Low ? TFormDnevnik::tr("ниже нижней границы")
                                                 : TFormDnevnik::tr("в границах");
    // The range is kept in hits but told as excess, so the expected number is subtracted from both
    // ends. With 20 expected and a range of 12 to 28, the text gives −8 to +8; 30 hits would be
    // called above the upper bound, while 28 is still within it.
    return TFormDnevnik::tr("Ответов: %1. Верных сверх угадывания: %2, %3. Угадывание не меньше чем в 95 % случаев "
                            "даёт от %4 до %5.")
        .arg(Count(static_cast<std::int64_t>(s.Sum.size())), SignedDecimal(s.Sum.back()), where,
             SignedDecimal(static_cast<double>(s.Range.Low) - s.Expected),
             SignedDecimal(static_cast<double>(s.Range.High) - s.Expected));
}

// Qt tells a screen reader only of the table as it takes the focus: the row
// the keys are at would be read only once they move. So the current cell is
// told as well, just after the table.
class TCurrentCellTeller : public QObject
{
public:
    // The table is the parent and deletes the teller along with itself, which is why BuildTable
    // and BuildTestsPage create one without keeping the pointer.
    explicit TCurrentCellTeller(QTableView* table) : QObject(table), FTable(table) { table->installEventFilter(this); }

protected:
    // Only watches: the event is passed to the base class, whose answer lets the table handle its
    // focus as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A zero timer runs once control is back in the event loop, after the table has dealt with
        // its focus event. Giving `this` as the context drops the call if the teller is destroyed
        // before then.
        if (watched == FTable && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] {
                const QModelIndex current = FTable->currentIndex();
                QAccessibleInterface* table = QAccessible::queryAccessibleInterface(FTable);
                // Checked when the timer fires, not when the focus came: by then the focus may
                // have moved on. An empty table has no valid current index, and a table without an
                // accessible interface has nothing to tell.
                if (!FTable->hasFocus() || !current.isValid() || !table || !table->tableInterface())
                    return;
                QAccessibleInterface* cell = table->tableInterface()->cellAt(current.row(), current.column());
                // The child number is −1 both when there is no cell and when the table does not
                // know it; in either case nothing is sent.
                if (const int child = cell ? table->indexOfChild(cell) : -1; child >= 0) {
                    QAccessibleEvent focus(FTable, QAccessible::Focus);
                    // The event names the table as its object and the cell by its child number,
                    // since a cell is not a widget and has no object of its own to name.
                    focus.setChild(child);
                    QAccessible::updateAccessibility(&focus);
                }
            });
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* FTable;
};

} // namespace

QString TFormDnevnik::CsvFolder()
{
    // The documents folder is named even where it was never made; the dialog
    // would then start in the working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Held in a variable so that it can be replaced. An empty string means that no file was chosen;
// ButtonCsvClick then leaves everything as it is.
std::function<QString(QWidget*)> TFormDnevnik::AskCsvTarget = [](QWidget* parent) {
    return QFileDialog::getSaveFileName(parent, TFormDnevnik::tr("Сохранить в CSV"),
                                        CsvFolder() + QStringLiteral("/velarin-answers.csv"),
                                        QStringLiteral("CSV (*.csv)"));
};

std::function<void(QWidget*, const QString&)> TFormDnevnik::ShowMessage = [](QWidget* parent, const QString& text) {
    AskMessageBox(QMessageBox::Warning, text, QMessageBox::Ok, parent, "JournalWindowBox");
};

QString TFormDnevnik::JournalPath() { return QString::fromStdString(JournalFilePath()); }

TFormDnevnik::TFormDnevnik(QWidget* parent) : TChildForm(TFormDnevnik::tr("Дневник"), QSize(792, 554), parent)
{
    setObjectName(QStringLiteral("FormDnevnik"));
    connect(SetMenuItem(TFormDnevnik::tr("Завершить просмотр")), &QAction::triggered, this, &TFormDnevnik::N1Click);
    QPalette pal = palette();
    look::SetTextColours(pal, style());
    setPalette(pal);
    setAutoFillBackground(true);

    // Top to bottom: the choice of exercise, the plots, what their bands
    // mean, the totals with the export, the table of runs; or, below the
    // same choice, the tests.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(BuildChoiceRow());
    // Created before either page, as both pages take it as their parent; BuildTestsPage reads the
    // member Views for that, so it cannot be called earlier.
    Views = new QStackedWidget(this);
    Views->setObjectName(QStringLiteral("Views"));
    ExercisesPage = new QWidget(Views);
    ExercisesPage->setObjectName(QStringLiteral("ExercisesPage"));
    auto* page = new QVBoxLayout(ExercisesPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(4);
    // The plots and the table share the spare height as 5 to 4; the legend and the totals between
    // them have no stretch and keep to the height they need.
    page->addWidget(BuildPlots(), 5);
    page->addWidget(BuildLegend());
    page->addLayout(BuildTotalsRow());
    page->addWidget(BuildTable(), 4);
    Views->addWidget(ExercisesPage);
    Views->addWidget(BuildTestsPage());
    layout->addWidget(Views, 1);

    // Has to come last: it writes to the buttons, plots, labels and table, whose pointers are null
    // until the steps above have run.
    ReadAndShow();
}

QHBoxLayout* TFormDnevnik::BuildChoiceRow()
{
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(8);
    Choices = new QButtonGroup(this);
    Choices->setExclusive(true);
    // The id is what ties a button to its meaning: for an exercise it is the kind's own number,
    // cast back to the kind when the button is clicked and cast to an id again in SetChoice.
    const auto addChoice = [&](int id, const QString& text) {
        auto* b = new QRadioButton(text, this);
        b->setObjectName(id == ChoiceAll ? QStringLiteral("ChoiceAll") : QStringLiteral("Choice%1").arg(id));
        Choices->addButton(b, id);
        choiceRow->addWidget(b);
    };
    addChoice(ChoiceAll, TFormDnevnik::tr("все упражнения"));
    for (int k = 0; k < velarin::ExerciseKindCount; ++k) {
        addChoice(k, KindLabel(static_cast<velarin::TExerciseKind>(k)));
        // Heard by the full name: "ч/б" is hard to follow by ear.
        Choices->button(k)->setAccessibleName(KindName(static_cast<velarin::TExerciseKind>(k)));
    }
    // The last of the same choice: the arrows reach it as they reach the exercises.
    addChoice(ChoiceTests, TFormDnevnik::tr("проверки"));
    // Replaces the name made of "Choice" and a number that addChoice gives to every id except
    // ChoiceAll.
    Choices->button(ChoiceTests)->setObjectName(QStringLiteral("ChoiceTests"));
    choiceRow->addStretch(1);
    // idClicked answers a click, not setChecked(), so SetChoice and ShowTests can check a button
    // from code without being called again through this connection.
    connect(Choices, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == ChoiceTests)
            ShowTests();
        else
            SetChoice(id == ChoiceAll ? velarin::TJournalChoice{} : velarin::TJournalChoice{static_cast<velarin::TExerciseKind>(id)});
    });
    return choiceRow;
}

QStackedWidget* TFormDnevnik::BuildPlots()
{
    Plots = new QStackedWidget(this);
    Plots->setObjectName(QStringLiteral("Plots"));
    auto* plotsPage = new QWidget(Plots);
    auto* plotsRow = new QHBoxLayout(plotsPage);
    plotsRow->setContentsMargins(0, 0, 0, 0);
    plotsRow->setSpacing(6);
    RunsPlot = new TJournalPlot(TJournalPlot::TKind::Runs, TFormDnevnik::tr("Упражнения по порядку, % верных"), plotsPage);
    RunsPlot->setObjectName(QStringLiteral("RunsPlot"));
    RunsPlot->setAccessibleName(TFormDnevnik::tr("Упражнения по порядку"));
    ExcessPlot = new TJournalPlot(TJournalPlot::TKind::Excess, TFormDnevnik::tr("Верных сверх угадывания"), plotsPage);
    ExcessPlot->setObjectName(QStringLiteral("ExcessPlot"));
    ExcessPlot->setAccessibleName(TFormDnevnik::tr("Верных сверх угадывания"));
    plotsRow->addWidget(RunsPlot, 1);
    plotsRow->addWidget(ExcessPlot, 1);
    // The first page added to a QStackedWidget becomes the current one, so the plots are shown
    // unless ReadAndShow turns to the fault.
    Plots->addWidget(plotsPage);
    // In the plots' place when the journal cannot be read.
    Fault = new QLabel(Plots);
    Fault->setObjectName(QStringLiteral("Fault"));
    Fault->setWordWrap(true);
    Fault->setAlignment(Qt::AlignCenter);
    Fault->setFont(look::Sans(14, true));
    Plots->addWidget(Fault);
    return Plots;
}

QLabel* TFormDnevnik::BuildLegend()
{
    Legend = new QLabel(TFormDnevnik::tr("Полоса слева и пунктир справа: где угадывание остаётся не меньше чем "
                                         "в 95 % случаев (границы округлены наружу)."),
                        this);
    Legend->setObjectName(QStringLiteral("Legend"));
    Legend->setWordWrap(true);
    return Legend;
}

QHBoxLayout* TFormDnevnik::BuildTotalsRow()
{
    Totals = new QLabel(this);
    Totals->setObjectName(QStringLiteral("Totals"));
    Totals->setWordWrap(true);
    Totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The export sits beside the totals it exports: the choices' row has no
    // room to spare under wider desktop themes.
    auto* totalsRow = new QHBoxLayout;
    ButtonCsv = new QPushButton(TFormDnevnik::tr("Сохранить в CSV…"), this);
    ButtonCsv->setObjectName(QStringLiteral("ButtonCsv"));
    connect(ButtonCsv, &QPushButton::clicked, this, &TFormDnevnik::ButtonCsvClick);
    CsvNote = new QLabel(this);
    CsvNote->setObjectName(QStringLiteral("CsvNote"));
    CsvNote->setWordWrap(true);
    CsvNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CsvNote->hide();
    auto* column = new QVBoxLayout;
    column->addWidget(Totals);
    column->addWidget(CsvNote);
    totalsRow->addLayout(column, 1);
    // Kept at the top so that the button stays level with the first line of the totals when they
    // wrap or the note appears below them.
    totalsRow->addWidget(ButtonCsv, 0, Qt::AlignTop);
    return totalsRow;
}

QTableView* TFormDnevnik::BuildTable()
{
    Model = new TJournalRunsModel(this);
    Table = new QTableView(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setAccessibleName(TFormDnevnik::tr("Упражнения, новые сверху"));
    // The model goes into the view with no sorting proxy between them, so a click on a header
    // calls the model's own sort(), and a row of the view is the same row in the model. SetChoice
    // relies on this when it takes an index from Model.
    Table->setModel(Model);
    Table->setSortingEnabled(true);
    Table->sortByColumn(TJournalRunsModel::ColWhen, Qt::DescendingOrder);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table, as in every desktop table; the arrows move inside it.
    Table->setTabKeyNavigation(false);
    new TCurrentCellTeller(Table);
    Table->verticalHeader()->hide();
    // One height for all rows, a line of text and 4 pixels: a font 17 pixels high gives rows of
    // 21. Word wrap is turned off below, as a second line would not fit.
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 4);
    // The last column takes whatever width is left, whatever the loop below works out for it.
    Table->horizontalHeader()->setStretchLastSection(true);
    // Widths from the longest text a column holds, not from measuring every
    // row: a journal may hold thousands of runs.
    const QFontMetrics cell(Table->font()), head(Table->horizontalHeader()->font());
    for (int c = 0; c < TJournalRunsModel::ColumnCount; ++c) {
        const QString header = Model->headerData(c, Qt::Horizontal).toString();
        // The wider of header and content wins, each with its own margin: a header of 60 pixels
        // and a longest text of 80 give max(74, 88) = 88.
        Table->setColumnWidth(c, std::max(head.horizontalAdvance(header) + 14,
                                          cell.horizontalAdvance(TJournalRunsModel::WidestText(c)) + 8));
    }
    Table->setWordWrap(false);
    return Table;
}

QWidget* TFormDnevnik::BuildTestsPage()
{
    TestsPage = new QWidget(Views);
    TestsPage->setObjectName(QStringLiteral("TestsPage"));
    auto* page = new QVBoxLayout(TestsPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(4);
    TestsTotals = new QLabel(TestsPage);
    TestsTotals->setObjectName(QStringLiteral("TestsTotals"));
    TestsTotals->setWordWrap(true);
    TestsTotals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    page->addWidget(TestsTotals);

    TestsModel = new TJournalTestsModel(this);
    // Unlike the runs, the tests are sorted by a proxy, and the source model keeps its own order
    // of rows.
    FTestsSorted = new QSortFilterProxyModel(this);
    FTestsSorted->setSourceModel(TestsModel);
    // The proxy compares what the model returns under SortRole instead of the displayed text, so
    // the order need not be that of the letters shown.
    FTestsSorted->setSortRole(TJournalTestsModel::SortRole);
    TestsTable = new QTableView(TestsPage);
    TestsTable->setObjectName(QStringLiteral("TestsTable"));
    TestsTable->setAccessibleName(TFormDnevnik::tr("Проверки, новые сверху"));
    // The view knows the proxy's indexes only. Any index given to this table or its selection
    // model must come from FTestsSorted, not from TestsModel.
    TestsTable->setModel(FTestsSorted);
    TestsTable->setSortingEnabled(true);
    TestsTable->sortByColumn(TJournalTestsModel::ColWhen, Qt::DescendingOrder);
    TestsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    TestsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TestsTable->setTabKeyNavigation(false);
    new TCurrentCellTeller(TestsTable);
    TestsTable->verticalHeader()->hide();
    TestsTable->verticalHeader()->setDefaultSectionSize(TestsTable->fontMetrics().height() + 4);
    TestsTable->horizontalHeader()->setStretchLastSection(true);
    const QFontMetrics cell(TestsTable->font()), head(TestsTable->horizontalHeader()->font());
    for (int c = 0; c < TJournalTestsModel::ColumnCount; ++c) {
        const QString header = TestsModel->headerData(c, Qt::Horizontal).toString();
        TestsTable->setColumnWidth(c, std::max(head.horizontalAdvance(header) + 14,
                                               cell.horizontalAdvance(TJournalTestsModel::WidestText(c)) + 8));
    }
    TestsTable->setWordWrap(false);
    page->addWidget(TestsTable, 1);
    return TestsPage;
}

void TFormDnevnik::ReadAndShow()
{
    // The one place where FRead is filled. Answers written to the journal later do not show in
    // this window.
    FRead = velarin::ReadJournal(JournalPath().toStdString());
    const QString fault = JournalFaultText(FRead.Status, JournalPath());
    // An empty text means that the journal was read. Otherwise the reason takes the plots' place
    // and stays there, since no later choice turns Plots back to its first page.
    if (!fault.isEmpty()) {
        Fault->setText(fault);
        Plots->setCurrentWidget(Fault);
        Legend->hide();
        ButtonCsv->setEnabled(false);
    }
    Choices->button(ChoiceAll)->setChecked(true);
    // Called after a fault too: it gives the plots and the table their data and, through
    // TellChoice, puts the reason into the checked button's description.
    SetChoice(std::nullopt);
    if (!fault.isEmpty())
        Totals->clear();
}

TFormDnevnik::~TFormDnevnik() = default;

// Runs both on a click and from code, so it brings the page and the checked button into line
// itself. An empty choice stands for all the exercises together.
void TFormDnevnik::SetChoice(velarin::TJournalChoice choice)
{
    Views->setCurrentWidget(ExercisesPage);
    FChoice = choice;
    // The kind's number is the button's id. After a click the button is already checked; on a call
    // from code it is checked here, and the exclusive group releases the one before.
    if (QAbstractButton* b = Choices->button(choice ? static_cast<int>(*choice) : ChoiceAll); b && !b->isChecked())
        b->setChecked(true);
    const velarin::TJournalHistory& h = FRead.History;
    std::vector<velarin::TRunPoint> runs = velarin::RunSeries(h, choice);
    // The description has to be made before the next line moves the runs into the plot and leaves
    // the vector without them. The same order holds for the excess below.
    RunsPlot->setAccessibleDescription(RunsDescription(runs));
    RunsPlot->SetRuns(std::move(runs));
    velarin::TExcessSeries excess = velarin::ExcessSeries(h, choice);
    ExcessPlot->setAccessibleDescription(ExcessDescription(excess));
    ExcessPlot->SetExcess(std::move(excess));
    const QString fault = JournalFaultText(FRead.Status, JournalPath());
    if (fault.isEmpty())
        Totals->setText(TotalsText(velarin::ChoiceTotals(h, choice), h.Answers.empty(), h.LeftOut));
    // Needs the new text in Totals and the right button checked, as it reads the one and describes
    // the other. With a fault the totals are not set, so the reason is told in their stead.
    TellChoice(fault.isEmpty() ? Totals->text() : fault);
    // Receives the address of the history inside FRead, not a copy, so the history must stay in
    // place for as long as the model reads it.
    Model->SetRuns(&h, choice);
    // The first row is where the keys start in the table, unselected: a
    // screen reader reads it as the table takes the focus.
    if (Model->rowCount() > 0)
        Table->selectionModel()->setCurrentIndex(Model->index(0, 0), QItemSelectionModel::NoUpdate);
}

// Worked out when first asked for, not as the window opens: few look, and
// the tests are judged one by one.
void TFormDnevnik::ShowTests()
{
    // FChoice is not touched here, so Choice() goes on giving the last exercise shown while the
    // tests are on view.
    Views->setCurrentWidget(TestsPage);
    if (QAbstractButton* b = Choices->button(ChoiceTests); !b->isChecked())
        b->setChecked(true);
    const velarin::TJournalHistory& h = FRead.History;
    // Worked out again from FRead at each visit to the page; nothing is kept from the visit
    // before.
    std::vector<velarin::TTestRow> rows = velarin::TestRows(h);
    const QString fault = JournalFaultText(FRead.Status, JournalPath());
    // Sums up the rows while they are still here: they are moved into the model a few lines below,
    // and the order cannot be turned round.
    TestsTotals->setText(fault.isEmpty() ? TJournalTestsModel::TotalsText(velarin::CombineTests(rows)) + LeftOutText(h.LeftOut)
                                         : fault);
    TellChoice(TFormDnevnik::tr("Проверки заданной длины и общий итог по ним.") + QLatin1Char(' ') + TestsTotals->text());
    TestsModel->SetRows(std::move(rows));
    // Row 0 of the proxy is the first row as sorted, which need not be the model's row 0.
    if (FTestsSorted->rowCount() > 0)
        TestsTable->selectionModel()->setCurrentIndex(FTestsSorted->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TFormDnevnik::TellChoice(const QString& totals)
{
    // The choice heard with its totals as the arrows reach it (Orca reads a
    // radio button's description after its name), and the window's keys
    // starting there: on a plain pane the arrows say nothing.
    QAbstractButton* chosen = Choices->checkedButton();
    if (!chosen)
        return;
    // Works on a copy, as the caller's text is constant, and joins the lines with spaces so that
    // they read as one description.
    chosen->setAccessibleDescription(QString(totals).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // Focus given to the window now lands on the checked button; it is set anew at each choice, so
    // it follows the button.
    setFocusProxy(chosen);
}

bool TFormDnevnik::TestsShown() const { return Views->currentWidget() == TestsPage; }

void TFormDnevnik::ButtonCsvClick()
{
    const QString target = AskCsvTarget(this);
    if (target.isEmpty())
        return;
    // Counted from FRead just to give the progress bar its end; the rows themselves are read from
    // the file.
    const velarin::TChoiceTotals totals = velarin::ChoiceTotals(FRead.History, FChoice);
    // The dialog counts in int while the answers are counted in 64 bits, so the end is capped:
    // 3,000,000,000 answers give a bar that ends at 2,147,483,647.
    QProgressDialog progress(TFormDnevnik::tr("Ответы сохраняются в CSV…"), TFormDnevnik::tr("Отменить"), 0,
                             static_cast<int>(std::min<std::int64_t>(totals.Answers, INT_MAX)), this);
    progress.setWindowTitle(ProgramName());   // untitled, the system would show "velarin"
    // For a modal dialog setValue() also processes waiting events, and that is how a press of the
    // cancel button gets through while the export holds this thread.
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);   // only when it takes longer than a moment
    // The journal is read again here, so the count can pass the bar's end if the file has grown
    // since the window opened; the value is therefore held to the maximum. Returning false stops
    // the export.
    const TCsvOutcome out = WriteJournalCsv(JournalPath().toStdString(), FChoice, target, [&](qint64 done) {
        progress.setValue(static_cast<int>(std::min<qint64>(done, progress.maximum())));
        return !progress.wasCanceled();
    });
    // Closes the progress dialog before a message box may open over the same window.
    progress.reset();
    if (out.Result == TCsvExport::Failed)
        ShowMessage(this, out.Message);
    // A cancelled export ends here without a word, as the user asked for it. A note about an
    // earlier export stays as it was.
    if (out.Result != TCsvExport::Written)
        return;
    // Where it went, seen under the totals and heard as the answers are.
    const QFileInfo written(target);
    // Both names go in through one arg() call, so a file whose own name contains "%2" is shown as
    // it is called and not filled in with the folder.
    CsvNote->setText(TFormDnevnik::tr("Ответы сохранены в файл «%1» в папке «%2».")
                         .arg(written.fileName(), QDir::toNativeSeparators(written.absolutePath())));
    CsvNote->show();
    Announce(this, CsvNote->text());
}

void TFormDnevnik::N1Click() { Release(); }

TChildForm* OpenFormDnevnik() { return OpenWindow(FormDnevnik); }
