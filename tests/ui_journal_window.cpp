// The journal window on fixture journals in a scratch folder: its totals, its
// table of runs, its choice, an empty and an unreadable journal, the plots at
// the window's own size, the export to CSV, and its place in the frame's menu.

#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/chance/anytime.h"
#include "core/chance/chance.h"
#include "ui/common/chancetext.h"
#include "ui/exercises/announce.h"
#include "ui/journal/formdnevnik.h"
#include "journal_fixture.h"
#include "ui/journal/journalcsv.h"
#include "ui/journal/journalplot.h"
#include "ui/journal/journalrunsmodel.h"
#include "ui/common/look.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"

using velarin::testing::Answers;
using velarin::testing::TFixtureJournal;
using velarin::testing::TFixtureRun;

namespace {

// 2026-06-01 09:00:00 UTC.
constexpr std::int64_t T0 = 1'780'304'400'000;
constexpr std::int64_t Hour = 3'600'000;

// A colour run saved (2 of 8); a digits run ended without a hit, lost when the
// program closed during the next, never-ended black-and-white run; a last
// colour run ended without a hit, whose cards no save has taken yet.
const std::vector<TFixtureRun> FixtureRuns = {
    {velarin::ekColours, T0 + 60'000, true, Answers(T0, "hmmmhmmm")},
    {velarin::ekDigits, T0 + Hour + 60'000, false, Answers(T0 + Hour, "mmm")},
    {velarin::ekBlackWhite, std::nullopt, false, Answers(T0 + 2 * Hour, "hmh")},
    {velarin::ekColours, T0 + 3 * Hour + 60'000, false, Answers(T0 + 3 * Hour, "mm")},
};

QStringList Row(const QAbstractItemModel* m, int row)
{
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c)
        cells << m->index(row, c).data().toString();
    return cells;
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QStringList BarCaptions(const TMainForm& frame)
{
    QStringList captions;
    for (const QAction* a : frame.menuBar()->actions())
        captions << a->text();
    return captions;
}

bool Overlap(const std::vector<TPlacedText>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].Box.intersects(texts[j].Box))
                return true;
    return false;
}

} // namespace

class JournalWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void totalsTellWhatTheResultsFileHolds();
    void totalsSayWhatCannotBeToldAndWhatWasLeftOut();
    void aSaveUnderwayWhenTheProgramStoppedMayOrMayNotBeInTheFile();
    void tableListsTheRunsNewestFirst();
    void tableSortsByAnyColumn();
    void choiceShowsOneExercise();
    void choicesAreReachableByKeyboard();
    void choiceHasTheKeysAndIsHeardWithItsTotals();
    void csvGoesToTheDocumentsFolderOrHome_data();
    void csvGoesToTheDocumentsFolderOrHome();
    void writtenCsvIsShownAndSaidWhereItWent();
    void tableIsLeftByTabAndReadFromItsFirstRow();
    void emptyJournalKeepsTheAxesAndSaysSo_data();
    void emptyJournalKeepsTheAxesAndSaysSo();
    void unreadableJournalGivesItsReasonInsteadOfThePlots_data();
    void unreadableJournalGivesItsReasonInsteadOfThePlots();
    void plotsFitTheWindowAtItsDesignSize();
    void plotsAreNamedAndDescribedForScreenReaders();
    void csvHoldsEveryAnswerOfTheChoice();
    void csvHoldsWhatTheWindowShows_data();
    void csvHoldsWhatTheWindowShows();
    void excessPlotIsDescribedAgainstTheExactEnvelope_data();
    void excessPlotIsDescribedAgainstTheExactEnvelope();
    void sharesAndExpectedHitsReadAlikeInTotalsTableAndTips_data();
    void sharesAndExpectedHitsReadAlikeInTotalsTableAndTips();
    void cancelledCsvLeavesNothingUnderTheName();
    void csvRefusesALinkAtTheChosenName();
    void csvThatCannotBeWrittenGivesAMessage();
    void menuItemOpensTheWindowAndTheFramesMenuReturns();

private:
    TFormDnevnik* Open();
    void WriteFixture(const std::vector<TFixtureRun>& runs);

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TFormDnevnik> FWindow;
};

void JournalWindowTest::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    SetResultsFilePath(FDir->filePath(QStringLiteral("Rezult.rzt")).toStdString());
}

void JournalWindowTest::cleanup()
{
    FWindow.reset();
    TFormDnevnik::AskCsvTarget = nullptr;
    TFormDnevnik::ShowMessage = nullptr;
    SetResultsFilePath({});
    FDir.reset();
}

void JournalWindowTest::WriteFixture(const std::vector<TFixtureRun>& runs)
{
    TFixtureJournal j(TFormDnevnik::JournalPath().toStdString());
    for (const TFixtureRun& r : runs)
        j.Add(r);
}

TFormDnevnik* JournalWindowTest::Open()
{
    FWindow.reset(static_cast<TFormDnevnik*>(OpenFormDnevnik()));
    FWindow->resize(792, 554);
    FWindow->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(FWindow.get());
    if (const QString shots = qEnvironmentVariable("VELARIN_SHOTS"); !shots.isEmpty())
        FWindow->grab().save(shots + QLatin1Char('/') + QLatin1String(QTest::currentTestFunction()) + ".png");
    return FWindow.get();
}

void JournalWindowTest::totalsTellWhatTheResultsFileHolds()
{
    WriteFixture(FixtureRuns);
    const TFormDnevnik* w = Open();
    const QStringList lines = w->Totals->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // Guessing gives 10/8 + 3/10 + 3/2 = 3,05 hits, a hair below in binary,
    // so 3 to one decimal; the figure of luck is the anytime one over each
    // kind's totals (nobody fixed how many answers there would be).
    const velarin::TGuessScore kinds[] = {{2, 10, 8}, {0, 3, 10}, {2, 3, 2}};
    QCOMPARE(lines[0], QStringLiteral("Ответов: 16, верных: 4 (25 %); наугад в среднем 3; "
                                      "вероятность наугад дойти до такого результата, как бы долго ни играть: ")
                           + ProbabilityText(velarin::AnytimeProbability(kinds), false) + QLatin1Char('.'));
    QCOMPARE(lines[1], QStringLiteral("В «Rezult.rzt»: 8. Не там: 3 — упражнения не завершены, "
                                      "5 — завершены без верных ответов, карты не перенесены в сохранение."));
}

// A run of version 1 ended without a hit, before the journal kept the
// program's starts; a colour answer with an option that does not exist and a
// run of no exercise, with its answer: counted nowhere, and said so.
void JournalWindowTest::totalsSayWhatCannotBeToldAndWhatWasLeftOut()
{
    std::vector<TFixtureRun> runs = FixtureRuns;
    runs.push_back({velarin::ekFigures, T0 + 4 * Hour + 60'000, false, Answers(T0 + 4 * Hour, "mmmm"), 0, std::nullopt});
    WriteFixture(runs);
    {
        SQLite::Database db(TFormDnevnik::JournalPath().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO answers VALUES (1, 9, " + std::to_string(T0 + 50'000) + ", 8, 8, 700)");
        db.exec("INSERT INTO runs(id, kind, started_ms) VALUES (9, 6, " + std::to_string(T0) + ");"
                "INSERT INTO answers VALUES (9, 1, " + std::to_string(T0) + ", 0, 0, 700)");
    }
    const TFormDnevnik* w = Open();
    const QStringList lines = w->Totals->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Ответов: 20, верных: 4 (20 %)")), qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("В «Rezult.rzt»: 8. Не там: 3 — упражнения не завершены, "
                                      "5 — завершены без верных ответов, карты не перенесены в сохранение. "
                                      "Неизвестно, там ли: 4 — завершены без верных ответов, когда дневник ещё не "
                                      "отмечал запуски программы."));
    QCOMPARE(lines[2], QStringLiteral("Не учтены записи дневника, нарушающие его схему: 3."));
    QCOMPARE(w->Table->model()->rowCount(), 5);
}

// A test whose save was under way when the program stopped (saved 2): the
// window does not claim either way.
void JournalWindowTest::aSaveUnderwayWhenTheProgramStoppedMayOrMayNotBeInTheFile()
{
    WriteFixture({{velarin::ekDigits, T0 + 60'000, 2, Answers(T0, "hmh"), 0, 1, 1,
                   velarin::TJournalTest{3, velarin::TCardSource::System, true}, true}});
    const TFormDnevnik* w = Open();
    const QStringList lines = w->Totals->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1], QStringLiteral("В «Rezult.rzt»: 0. Может быть, там: 3 — программа остановилась, когда "
                                      "сохраняла их."));
    QCOMPARE(w->Table->model()->rowCount(), 1);
    QCOMPARE(Row(w->Table->model(), 0).last(), QStringLiteral("сохранено ли — неизвестно"));
}

void JournalWindowTest::tableListsTheRunsNewestFirst()
{
    WriteFixture(FixtureRuns);
    const TFormDnevnik* w = Open();
    const QAbstractItemModel* m = w->Table->model();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Дата и время"));
    QCOMPARE(Row(m, 0), (QStringList{"01.06.2026 12:00", "Цвета", "2", "0", "0 %", "100 %", "без верных ответов"}));
    QCOMPARE(Row(m, 1), (QStringList{"01.06.2026 11:00", "Черно-белые карты", "3", "2", "66,7 %", "90 %", "не завершено"}));
    QCOMPARE(Row(m, 2), (QStringList{"01.06.2026 10:00", "Цифры", "3", "0", "0 %", "100 %", "без верных ответов"}));
    QCOMPARE(Row(m, 3), (QStringList{"01.06.2026 09:00", "Цвета", "8", "2", "25 %", "71 %", "сохранено"}));
}

void JournalWindowTest::tableSortsByAnyColumn()
{
    WriteFixture(FixtureRuns);
    const TFormDnevnik* w = Open();
    QHeaderView* header = w->Table->horizontalHeader();
    const QAbstractItemModel* m = w->Table->model();
    // By the answers, fewest first, by a click on the header as the user sorts.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(TJournalRunsModel::ColAnswers) + 5, header->height() / 2));
    if (header->sortIndicatorOrder() != Qt::AscendingOrder)
        w->Table->sortByColumn(TJournalRunsModel::ColAnswers, Qt::AscendingOrder);
    QStringList answers;
    for (int r = 0; r < m->rowCount(); ++r)
        answers << m->index(r, TJournalRunsModel::ColAnswers).data().toString();
    QCOMPARE(answers, (QStringList{"2", "3", "3", "8"}));
    // Numbers sort as numbers, not as text ("66,7 %" above "100 %" would be text).
    w->Table->sortByColumn(TJournalRunsModel::ColProbability, Qt::DescendingOrder);
    QCOMPARE(m->index(0, TJournalRunsModel::ColProbability).data().toString(), QStringLiteral("100 %"));
    QCOMPARE(m->index(3, TJournalRunsModel::ColProbability).data().toString(), QStringLiteral("71 %"));
    // Equal keys keep the newest first.
    QCOMPARE(m->index(0, TJournalRunsModel::ColKind).data().toString(), QStringLiteral("Цвета"));
    QCOMPARE(m->index(1, TJournalRunsModel::ColKind).data().toString(), QStringLiteral("Цифры"));
}

void JournalWindowTest::choiceShowsOneExercise()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    QCOMPARE(w->Choices->checkedId(), TFormDnevnik::ChoiceAll);
    QTest::mouseClick(w->Choices->button(velarin::ekColours), Qt::LeftButton);
    QCOMPARE(w->Choice(), velarin::TJournalChoice(velarin::ekColours));
    QCOMPARE(w->Table->model()->rowCount(), 2);
    QVERIFY2(w->Totals->text().startsWith(QStringLiteral("Ответов: 10, верных: 2 (20 %); наугад в среднем 1,3;")), qPrintable(w->Totals->text()));
    QCOMPARE(w->RunsPlot->RunsGeometry().Points.size(), std::size_t(2));
    QCOMPARE(w->ExcessPlot->ExcessGeometry().Columns, 10);
    // An exercise not played yet, beside others that were: the journal is not empty.
    QTest::mouseClick(w->Choices->button(velarin::ekEmotions), Qt::LeftButton);
    QCOMPARE(w->Totals->text(), QStringLiteral("Ответов этого упражнения в дневнике пока нет."));
    QTest::mouseClick(w->Choices->button(TFormDnevnik::ChoiceAll), Qt::LeftButton);
    QCOMPARE(w->Table->model()->rowCount(), 4);
    QCOMPARE(w->RunsPlot->RunsGeometry().Points.size(), std::size_t(4));
}

void JournalWindowTest::choicesAreReachableByKeyboard()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    QAbstractButton* all = w->Choices->button(TFormDnevnik::ChoiceAll);
    all->setFocus();
    QVERIFY(all->hasFocus());
    QTest::keyClick(all, Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(w->Choices->checkedId(), int(velarin::ekBlackWhite));
    QCOMPARE(w->Table->model()->rowCount(), 1);
}

// The window opens with the keys on the choice, where the arrows go from one
// exercise to the next; each choice is heard with the totals under it (its
// description), the tests' combined line too.
void JournalWindowTest::choiceHasTheKeysAndIsHeardWithItsTotals()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    QAbstractButton* all = w->Choices->button(TFormDnevnik::ChoiceAll);
    QCOMPARE(w->focusProxy(), all);
    w->setFocus(Qt::OtherFocusReason);   // as the frame gives a new window the keys
    QTRY_VERIFY(all->hasFocus());
    const auto description = [](QWidget* b) {
        return QAccessible::queryAccessibleInterface(b)->text(QAccessible::Description);
    };
    const auto flat = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
    QCOMPARE(description(all), flat(w->Totals->text()));
    for (int id : {int(velarin::ekBlackWhite), int(velarin::ekGreyBlackWhite), int(velarin::ekColours)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), w->Choices->button(id));
        QCOMPARE(w->Choices->checkedId(), id);
        QCOMPARE(description(w->Choices->button(id)), flat(w->Totals->text()));
    }
    QAbstractButton* tests = w->Choices->button(TFormDnevnik::ChoiceTests);
    tests->click();
    QVERIFY(w->TestsShown());
    QVERIFY2(description(tests).endsWith(flat(w->TestsTotals->text())), qPrintable(description(tests)));
    QVERIFY(description(tests).startsWith(QStringLiteral("Проверки заданной длины и общий итог по ним.")));
    QCOMPARE(w->focusProxy(), tests);
}

// The export starts in the user's documents folder, or at home when there is
// none; never in the working folder the program was started from.
void JournalWindowTest::csvGoesToTheDocumentsFolderOrHome_data()
{
    QTest::addColumn<bool>("documents");
    QTest::newRow("documents folder") << true;
    QTest::newRow("no documents folder") << false;
}

void JournalWindowTest::csvGoesToTheDocumentsFolderOrHome()
{
    QFETCH(bool, documents);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    if (documents)
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    QCOMPARE(TFormDnevnik::CsvFolder(), documents ? home.filePath(QStringLiteral("Documents")) : home.path());
}

// Where the CSV went is shown under the totals and said as the answers are.
void JournalWindowTest::writtenCsvIsShownAndSaidWhereItWent()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    QVERIFY(!w->CsvNote->isVisible());
    const QString target = FDir->filePath(QStringLiteral("answers.csv"));
    TFormDnevnik::AskCsvTarget = [&](QWidget*) { return target; };
    TFormDnevnik::ShowMessage = [&](QWidget*, const QString& m) { QFAIL(qPrintable(m)); };
    QTest::mouseClick(w->ButtonCsv, Qt::LeftButton);
    QVERIFY(QFile::exists(target));
    const QString said = QStringLiteral("Ответы сохранены в файл «answers.csv» в папке «%1».")
                             .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()));
    QCOMPARE(w->CsvNote->text(), said);
    QVERIFY(w->CsvNote->isVisible());
    QCOMPARE(AnnouncementOf(w)->accessibleName(), said);
    if (const QString shots = qEnvironmentVariable("VELARIN_SHOTS"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/journal-csv-written.png"));
}

// Tab leaves the table for the next stop, Shift+Tab for the one before, as
// in every desktop table; the arrows move inside it, from the first row on,
// which is where a screen reader starts reading (unselected: nothing shows).
// The choices are heard by the exercises' full names.
void JournalWindowTest::tableIsLeftByTabAndReadFromItsFirstRow()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    QCOMPARE(w->Table->currentIndex(), w->Table->model()->index(0, 0));
    QVERIFY(!w->Table->selectionModel()->hasSelection());
    w->Table->setFocus();
    QVERIFY(w->Table->hasFocus());
    QTest::keyClick(w->Table, Qt::Key_Down);
    QCOMPARE(w->Table->currentIndex().row(), 1);
    QTest::keyClick(w->Table, Qt::Key_Tab);
    QVERIFY(!w->Table->hasFocus());
    QCOMPARE(QApplication::focusWidget(), w->Choices->button(TFormDnevnik::ChoiceAll));
    w->Table->setFocus();
    QTest::keyClick(w->Table, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w->ButtonCsv);
    QCOMPARE(w->Choices->button(velarin::ekBlackWhite)->accessibleName(), QStringLiteral("Черно-белые карты"));
    QCOMPARE(w->Choices->button(velarin::ekBlackWhite)->text(), QStringLiteral("ч/б карты"));
}

void JournalWindowTest::emptyJournalKeepsTheAxesAndSaysSo_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no journal") << false;
    QTest::newRow("journal without answers") << true;
}

void JournalWindowTest::emptyJournalKeepsTheAxesAndSaysSo()
{
    QFETCH(bool, fileExists);
    if (fileExists)
        WriteFixture({});
    const TFormDnevnik* w = Open();
    QCOMPARE(w->Totals->text(), QStringLiteral("Дневник пуст: ответы появятся здесь после первой карты."));
    QCOMPARE(w->Plots->currentWidget(), w->RunsPlot->parentWidget());
    QVERIFY(w->RunsPlot->isVisible());
    QVERIFY(w->RunsPlot->RunsGeometry().Frame.YAxis.size() >= 3);
    QVERIFY(w->ExcessPlot->ExcessGeometry().Frame.YAxis.size() >= 3);
    QVERIFY(w->ExcessPlot->ExcessGeometry().Frame.XLabels.size() >= 1);
    QCOMPARE(w->Table->model()->rowCount(), 0);
    QCOMPARE(QFileInfo::exists(TFormDnevnik::JournalPath()), fileExists);   // reading made no file
}

void JournalWindowTest::unreadableJournalGivesItsReasonInsteadOfThePlots_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << QByteArray(4096, 'x') << 0 << QStringLiteral("не прочитан: файл повреждён или не является дневником программы.");
    QTest::newRow("newer version") << QByteArray() << velarin::JournalVersion + 1 << QStringLiteral("не прочитан: он записан более новой версией программы");
    // Version -1 here: a journal whose writing was killed halfway, its rollback file beside it.
    QTest::newRow("a write cut off") << QByteArray() << -1
                                     << QStringLiteral("не прочитан: запись в него была прервана; он будет исправлен "
                                                       "при следующем ответе в упражнении.");
}

void JournalWindowTest::unreadableJournalGivesItsReasonInsteadOfThePlots()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, version);
    QFETCH(QString, reason);
    const QString path = TFormDnevnik::JournalPath();
    QStringList files{QStringLiteral("journal.sqlite")};
    if (version == -1) {
        WriteFixture(FixtureRuns);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("PRAGMA cache_size = 10; BEGIN; "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                    "INSERT INTO meta SELECT 'pad' || i, hex(randomblob(2000)) FROM n");
            ::raise(SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        files << QStringLiteral("journal.sqlite-journal");
    } else if (version) {
        WriteFixture(FixtureRuns);
        SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = " + std::to_string(version));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray was = before.readAll();
    const TFormDnevnik* w = Open();
    QCOMPARE(w->Plots->currentWidget(), w->Fault);
    QVERIFY2(w->Fault->text().contains(reason), qPrintable(w->Fault->text()));
    QVERIFY(w->Fault->text().contains(QDir::toNativeSeparators(path)));
    QVERIFY(w->Totals->text().isEmpty());
    QCOMPARE(w->Table->model()->rowCount(), 0);
    QVERIFY(!w->ButtonCsv->isEnabled());
    QVERIFY(w->Legend->isHidden());   // it tells of plots that are not there
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), was);
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files), files);
}

void JournalWindowTest::plotsFitTheWindowAtItsDesignSize()
{
    // Many runs over many days: the dates must thin out, not pile up.
    std::vector<TFixtureRun> runs;
    for (int i = 0; i < 60; ++i)
        runs.push_back({i % 6, T0 + i * 24 * Hour + 60'000, i % 3 != 0, Answers(T0 + i * 24 * Hour, "hmmhmmmmhm")});
    WriteFixture(runs);
    const TFormDnevnik* w = Open();
    QCOMPARE(w->size(), QSize(792, 554));
    for (const TJournalPlot* plot : {w->RunsPlot, w->ExcessPlot}) {
        const TPlotFrame& f = plot->Kind() == TJournalPlot::TKind::Runs ? plot->RunsGeometry().Frame
                                                                         : plot->ExcessGeometry().Frame;
        QVERIFY2(plot->width() >= 300 && plot->height() >= 200, qPrintable(QStringLiteral("%1×%2").arg(plot->width()).arg(plot->height())));
        std::vector<TPlacedText> texts{f.Title};
        for (const TAxisMark& m : f.YAxis)
            texts.push_back(m.Label);
        texts.insert(texts.end(), f.XLabels.begin(), f.XLabels.end());
        QVERIFY(!Overlap(texts));
        const QRect inside(QPoint(0, 0), plot->size());
        for (const TPlacedText& t : texts) {
            QVERIFY2(inside.contains(t.Box), qPrintable(t.Text));
            // Nothing clipped: each label's box is as wide as its text.
            QVERIFY(t.Box.width() >= QFontMetrics(look::Sans(11)).horizontalAdvance(t.Text) || &t == &texts.front());
        }
        QVERIFY(f.XLabels.size() >= 2);
    }
    // The table shows every column's header and cells in full, and all its columns.
    const QHeaderView* header = w->Table->horizontalHeader();
    QVERIFY(header->length() <= w->Table->viewport()->width() + 1);
    const QAbstractItemModel* m = w->Table->model();
    const QFontMetrics cell(w->Table->font()), head(header->font());
    for (int c = 0; c < m->columnCount(); ++c) {
        int widest = head.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + head.height();
        for (int r = 0; r < m->rowCount(); ++r)
            widest = std::max(widest, cell.horizontalAdvance(m->index(r, c).data().toString()) + 8);
        QVERIFY2(header->sectionSize(c) >= widest, qPrintable(m->headerData(c, Qt::Horizontal).toString()));
    }
}

void JournalWindowTest::plotsAreNamedAndDescribedForScreenReaders()
{
    WriteFixture(FixtureRuns);
    const TFormDnevnik* w = Open();
    QAccessibleInterface* runs = QAccessible::queryAccessibleInterface(w->RunsPlot);
    QAccessibleInterface* excess = QAccessible::queryAccessibleInterface(w->ExcessPlot);
    QCOMPARE(runs->text(QAccessible::Name), QStringLiteral("Упражнения по порядку"));
    QVERIFY2(runs->text(QAccessible::Description).startsWith(QStringLiteral("Упражнений: 4, по порядку")),
             qPrintable(runs->text(QAccessible::Description)));
    QVERIFY(runs->text(QAccessible::Description).contains(QStringLiteral("Последнее: 0 верных из 2")));
    // The band is rounded outwards: guessing stays inside it at least 95 % of the time.
    QVERIFY2(runs->text(QAccessible::Description).contains(QStringLiteral("угадывание не меньше чем в 95 % случаев даёт от")),
             qPrintable(runs->text(QAccessible::Description)));
    QCOMPARE(excess->text(QAccessible::Name), QStringLiteral("Верных сверх угадывания"));
    QVERIFY2(excess->text(QAccessible::Description).startsWith(QStringLiteral("Ответов: 16.")),
             qPrintable(excess->text(QAccessible::Description)));
    // The table, cell by cell.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w->Table);
    QVERIFY(table->tableInterface());
    QCOMPARE(table->tableInterface()->rowCount(), 4);
    QCOMPARE(table->tableInterface()->cellAt(3, 6)->text(QAccessible::Name), QStringLiteral("сохранено"));
    QCOMPARE(table->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Цвета"));
}

void JournalWindowTest::csvHoldsEveryAnswerOfTheChoice()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    w->SetChoice(velarin::ekColours);
    const QString target = FDir->filePath(QStringLiteral("answers.csv"));
    TFormDnevnik::AskCsvTarget = [&](QWidget*) { return target; };
    QStringList messages;
    TFormDnevnik::ShowMessage = [&](QWidget*, const QString& m) { messages << m; };
    QTest::mouseClick(w->ButtonCsv, Qt::LeftButton);
    QVERIFY(messages.isEmpty());
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 12);   // header, ten answers, and nothing after the last CRLF
    QCOMPARE(lines[0], QByteArray("run,kind,number,time,chosen,drawn,hit,think_ms,planned,source,feedback,test_end,continued\r"));
    QCOMPARE(lines[1], QByteArray("1,2,1,2026-06-01T09:00:00.000Z,0,0,1,700,,clock,,,\r"));
    QCOMPARE(lines[2], QByteArray("1,2,2,2026-06-01T09:00:01.000Z,0,1,0,700,,clock,,,\r"));
    QCOMPARE(lines[9], QByteArray("4,2,1,2026-06-01T12:00:00.000Z,0,1,0,700,,clock,,,\r"));
    QCOMPARE(lines[11], QByteArray());
}

// A run of an exercise this program does not know (one a newer version
// added) is in neither the window nor the export, whatever the choice.
void JournalWindowTest::csvHoldsWhatTheWindowShows_data()
{
    QTest::addColumn<int>("choice");
    QTest::newRow("all exercises") << int(TFormDnevnik::ChoiceAll);
    QTest::newRow("colours") << int(velarin::ekColours);
    QTest::newRow("digits") << int(velarin::ekDigits);
}

void JournalWindowTest::csvHoldsWhatTheWindowShows()
{
    QFETCH(int, choice);
    std::vector<TFixtureRun> runs = FixtureRuns;
    runs.push_back({velarin::ExerciseKindCount, T0 + 5 * Hour + 60'000, true, Answers(T0 + 5 * Hour, "hmh")});
    WriteFixture(runs);
    TFormDnevnik* w = Open();
    if (choice != TFormDnevnik::ChoiceAll)
        w->SetChoice(static_cast<velarin::TExerciseKind>(choice));
    const QString target = FDir->filePath(QStringLiteral("answers.csv"));
    TFormDnevnik::AskCsvTarget = [&](QWidget*) { return target; };
    TFormDnevnik::ShowMessage = [&](QWidget*, const QString& m) { QFAIL(qPrintable(m)); };
    QTest::mouseClick(w->ButtonCsv, Qt::LeftButton);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> rows = f.readAll().split('\n');
    rows.removeFirst();   // the header
    rows.removeLast();    // nothing after the last CRLF
    const velarin::TChoiceTotals shown = velarin::ChoiceTotals(w->Journal().History, w->Choice());
    QVERIFY2(w->Totals->text().startsWith(QStringLiteral("Ответов: %1,").arg(shown.Answers)), qPrintable(w->Totals->text()));
    QCOMPARE(rows.size(), qsizetype(shown.Answers));
    for (const QByteArray& row : rows)
        QVERIFY2(row.split(',').at(1).toInt() < velarin::ExerciseKindCount, row.constData());
}

// Where the running sum stands against the envelope, as a screen reader
// hears it: above only where guessing gets as many hits or more less than
// 2,5 % of the time (for that fixed number of answers), below only where it
// gets as few or fewer less than that.
void JournalWindowTest::excessPlotIsDescribedAgainstTheExactEnvelope_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const auto hits = [](int h, int m) { return QString(h, QLatin1Char('h')) + QString(m, QLatin1Char('m')); };
    // 1 of 2 emotions: guessing gets a hit or more 16 % of the time.
    QTest::newRow("emotions, 1 of 2") << int(velarin::ekEmotions) << hits(1, 1)
        << "Ответов: 2. Верных сверх угадывания: +0,8, в границах. "
           "Угадывание не меньше чем в 95 % случаев даёт от −0,2 до +0,8.";
    // Colours, 100 answers: 19 or more by guessing 4,0 % of the time, 20 or more 2,4 %.
    QTest::newRow("colours, 19 of 100") << int(velarin::ekColours) << hits(19, 81)
        << "Ответов: 100. Верных сверх угадывания: +6,5, в границах. "
           "Угадывание не меньше чем в 95 % случаев даёт от −6,5 до +6,5.";
    QTest::newRow("colours, 20 of 100") << int(velarin::ekColours) << hits(20, 80)
        << "Ответов: 100. Верных сверх угадывания: +7,5, выше верхней границы. "
           "Угадывание не меньше чем в 95 % случаев даёт от −6,5 до +6,5.";
    // 6 or fewer by guessing 2,7 % of the time, 5 or fewer 1,0 %.
    QTest::newRow("colours, 6 of 100") << int(velarin::ekColours) << hits(6, 94)
        << "Ответов: 100. Верных сверх угадывания: −6,5, в границах. "
           "Угадывание не меньше чем в 95 % случаев даёт от −6,5 до +6,5.";
    QTest::newRow("colours, 5 of 100") << int(velarin::ekColours) << hits(5, 95)
        << "Ответов: 100. Верных сверх угадывания: −7,5, ниже нижней границы. "
           "Угадывание не меньше чем в 95 % случаев даёт от −6,5 до +6,5.";
    // 6 or more of 30 emotions: 3,5 % of the time.
    QTest::newRow("emotions, 6 of 30") << int(velarin::ekEmotions) << hits(6, 24)
        << "Ответов: 30. Верных сверх угадывания: +3,5, в границах. "
           "Угадывание не меньше чем в 95 % случаев даёт от −2,5 до +3,5.";
    QTest::newRow("black-and-white, none of 10") << int(velarin::ekBlackWhite) << hits(0, 10)
        << "Ответов: 10. Верных сверх угадывания: −5,0, ниже нижней границы. "
           "Угадывание не меньше чем в 95 % случаев даёт от −3,0 до +3,0.";
}

void JournalWindowTest::excessPlotIsDescribedAgainstTheExactEnvelope()
{
    QFETCH(int, kind);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    WriteFixture({{kind, T0 + Hour, true, Answers(T0, pattern.toStdString())}});
    const TFormDnevnik* w = Open();
    QCOMPARE(w->ExcessPlot->accessibleDescription(), text);
    // The plot's last envelope is the one the words give.
    const QStringList bounds = text.section(QStringLiteral("даёт от "), 1).chopped(1).split(QStringLiteral(" до "));
    const auto value = [](QString t) { return t.replace(QStringLiteral("−"), QStringLiteral("-")).replace(',', '.').toDouble(); };
    const TExcessPlotGeometry& g = w->ExcessPlot->ExcessGeometry();
    const QRect& p = g.Frame.Plot;
    const auto yOf = [&](double v) { return p.bottom() - (v - g.Low) / (g.High - g.Low) * (p.height() - 1); };
    QVERIFY(qAbs(g.Lower.last().y() - yOf(value(bounds.at(0)))) < 0.05 * (p.height() - 1) / (g.High - g.Low) + 1e-6);
    QVERIFY(qAbs(g.Upper.last().y() - yOf(value(bounds.at(1)))) < 0.05 * (p.height() - 1) / (g.High - g.Low) + 1e-6);
    // And the legend says what the lines are, and that they are rounded outwards.
    QVERIFY(w->Legend->isVisible());
    QVERIFY2(w->Legend->text().contains(QStringLiteral("округлены наружу")), qPrintable(w->Legend->text()));
}

// A share of hits reads the same in the totals, the table and the tooltips,
// and the hits guessing gives on average with the same one decimal.
void JournalWindowTest::sharesAndExpectedHitsReadAlikeInTotalsTableAndTips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("cards");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("expected");
    QTest::newRow("digits, 5 of 21") << int(velarin::ekDigits) << 5 << 21 << "23,8 %" << "2,1";
    QTest::newRow("digits, 1 of 3484") << int(velarin::ekDigits) << 1 << 3484 << "0,03 %" << "348,4";
    QTest::newRow("black-and-white, 1 of 2001") << int(velarin::ekBlackWhite) << 1 << 2001 << "0,05 %" << "1000,5";
    QTest::newRow("black-and-white, 2999 of 3000") << int(velarin::ekBlackWhite) << 2999 << 3000 << "99,97 %" << "1500";
    QTest::newRow("colours, 9 of 70") << int(velarin::ekColours) << 9 << 70 << "12,9 %" << "8,8";
    QTest::newRow("emotions, all 30") << int(velarin::ekEmotions) << 30 << 30 << "100 %" << "2,5";
}

void JournalWindowTest::sharesAndExpectedHitsReadAlikeInTotalsTableAndTips()
{
    QFETCH(int, kind);
    QFETCH(int, hits);
    QFETCH(int, cards);
    QFETCH(QString, share);
    QFETCH(QString, expected);
    WriteFixture({{kind, T0 + Hour, true,
                   Answers(T0, std::string(static_cast<std::size_t>(hits), 'h') + std::string(static_cast<std::size_t>(cards - hits), 'm'))}});
    const TFormDnevnik* w = Open();
    QVERIFY2(w->Totals->text().startsWith(QStringLiteral("Ответов: %1, верных: %2 (%3); наугад в среднем %4;")
                                              .arg(cards).arg(hits).arg(share, expected)),
             qPrintable(w->Totals->text()));
    QCOMPARE(w->Table->model()->index(0, TJournalRunsModel::ColPercent).data().toString(), share);
    const velarin::TChance chance = velarin::ScoreChance({hits, cards, velarin::Kinds[static_cast<std::size_t>(kind)].Options});
    const QStringList tip = ChanceTip(QStringLiteral("Заголовок"), chance, {}, TChanceWords::FreePlay).split(QLatin1Char('\n'));
    QVERIFY2(tip.at(1).endsWith(QStringLiteral("(%1)").arg(share)), qPrintable(tip.at(1)));
    QVERIFY2(tip.at(2).contains(QStringLiteral(", то есть %1 из %2.").arg(expected).arg(cards)), qPrintable(tip.at(2)));
    QVERIFY2(JournalChanceLine(chance).contains(QStringLiteral("(%1);").arg(share)), qPrintable(JournalChanceLine(chance)));
}

void JournalWindowTest::cancelledCsvLeavesNothingUnderTheName()
{
    // Enough answers for the progress to be asked.
    WriteFixture({{velarin::ekBlackWhite, T0 + Hour, true, Answers(T0, std::string(10000, 'm') + "h")}});
    const std::string journal = TFormDnevnik::JournalPath().toStdString();
    for (const bool existed : {false, true}) {
        const QString target = FDir->filePath(QStringLiteral("answers%1.csv").arg(existed));
        if (existed) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier\n");
        }
        int asked = 0;
        const TCsvOutcome out = WriteJournalCsv(journal, std::nullopt, target, [&](qint64) { return ++asked < 2; });
        QCOMPARE(out.Result, TCsvExport::Cancelled);
        QCOMPARE(asked, 2);
        if (existed) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("earlier\n"));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
    }
    // No temporary file left beside them either.
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("answers1.csv"), QStringLiteral("journal.sqlite")}));
}

// A link planted at the chosen name (in a shared folder, say) would have the
// export replace the file it leads to: the export is refused, naming the
// link, and both stay as they were.
void JournalWindowTest::csvRefusesALinkAtTheChosenName()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    const QString notes = FDir->filePath(QStringLiteral("notes.txt"));
    const QString target = FDir->filePath(QStringLiteral("answers.csv"));
    {
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("my notes\n");
    }
    QVERIFY(QFile::link(notes, target));
    TFormDnevnik::AskCsvTarget = [&](QWidget*) { return target; };
    QStringList messages;
    TFormDnevnik::ShowMessage = [&](QWidget*, const QString& m) { messages << m; };
    QTest::mouseClick(w->ButtonCsv, Qt::LeftButton);
    QCOMPARE(messages,
             QStringList{QStringLiteral("Ответы не сохранены в файл «%1»: под этим именем стоит символическая ссылка, "
                                        "а файл, к которому она ведёт, программа не заменяет; выберите другое имя.")
                             .arg(target)});
    QFile f(notes);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("my notes\n"));
    QCOMPARE(QFileInfo(target).symLinkTarget(), notes);
}

void JournalWindowTest::csvThatCannotBeWrittenGivesAMessage()
{
    WriteFixture(FixtureRuns);
    TFormDnevnik* w = Open();
    QStringList targets{FDir->filePath(QStringLiteral("no such folder/answers.csv"))};
    // Root writes through a folder's modes; for anyone else a read-only folder says no.
    if (::geteuid() != 0) {
        const QString ro = FDir->filePath(QStringLiteral("read-only"));
        QDir().mkpath(ro);
        ::chmod(ro.toLocal8Bit().constData(), 0500);
        targets << ro + QStringLiteral("/answers.csv");
    }
    for (const QString& target : targets) {
        TFormDnevnik::AskCsvTarget = [&](QWidget*) { return target; };
        QStringList messages;
        TFormDnevnik::ShowMessage = [&](QWidget*, const QString& m) { messages << m; };
        QTest::mouseClick(w->ButtonCsv, Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("Ответы не сохранены в файл «%1»: ").arg(target)),
                 qPrintable(messages[0]));
        QVERIFY(!QFileInfo::exists(target));
    }
    // A user who closes the dialog without a name is asked nothing more.
    TFormDnevnik::AskCsvTarget = [](QWidget*) { return QString(); };
    QStringList messages;
    TFormDnevnik::ShowMessage = [&](QWidget*, const QString& m) { messages << m; };
    QTest::mouseClick(w->ButtonCsv, Qt::LeftButton);
    QVERIFY(messages.isEmpty());
}

void JournalWindowTest::menuItemOpensTheWindowAndTheFramesMenuReturns()
{
    WriteFixture(FixtureRuns);
    TMainForm frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QStringList frameItems{"Работа", "Статистика", "Дневник", "Выход из программы"};
    QCOMPARE(BarCaptions(frame), frameItems);
    QAction* item = frame.findChild<QAction*>(QStringLiteral("N11"));
    QVERIFY(item && !item->menu());
    // It acts on a click on the bar itself, like "Статистика".
    QTest::mouseClick(frame.menuBar(), Qt::LeftButton, {}, frame.menuBar()->actionGeometry(item).center());
    QVERIFY(FormDnevnik);
    QCOMPARE(frame.Client()->activeSubWindow()->widget(), FormDnevnik.data());
    QVERIFY(FormDnevnik->parentWidget()->isMaximized());
    QCOMPARE(BarCaptions(frame), QStringList{QStringLiteral("Завершить просмотр")});
    QCOMPARE(FormDnevnik->Table->model()->rowCount(), 4);
    FormDnevnik->MenuItem()->trigger();
    FormDnevnik->MenuItem()->trigger();   // a second request does nothing more
    FlushDeletes();
    QVERIFY(!FormDnevnik);
    QVERIFY(frame.Client()->subWindowList().isEmpty());
    QCOMPARE(BarCaptions(frame), frameItems);
}

QTEST_MAIN(JournalWindowTest)
#include "ui_journal_window.moc"
