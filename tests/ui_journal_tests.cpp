// The journal window's tests: the table of tests and the verdict over all of
// them, from a history held in memory; and the window's choice "проверки",
// reached by mouse and keys, on journals in a scratch folder.

#include <QtTest>

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>

#include "core/chance/anytime.h"
#include "core/chance/chance.h"
#include "core/journal/journal.h"
#include "core/journal/journalseries.h"
#include "journal_fixture.h"
#include "ui/common/chancetext.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"
#include "ui/journal/formdnevnik.h"
#include "ui/journal/journaltestsmodel.h"

using velarin::testing::Answers;
using velarin::testing::TFixtureJournal;
using velarin::testing::TFixtureRun;

// Holds the journal's tests to the number of cards planned, not answered, first in the table model
// and the totals text, then in the real window. Rows made by TestRows go to the model, and
// CombineTests pools them for TotalsText. The window tests that need a journal write it in a block
// of its own, so that it is closed before Open shows the window. init points the results path into
// a new folder before a test, and cleanup takes window, path and folder away again, so no test
// sees another's journal.
Q_DECLARE_METATYPE(std::vector<velarin::TTestRow>)
Q_DECLARE_METATYPE(std::vector<velarin::TGuessScore>)

namespace {

// 2026-06-01 09:00:00 UTC.
constexpr std::int64_t T0 = 1'780'304'400'000;
constexpr std::int64_t Hour = 3'600'000;

velarin::TJournalRun Run(velarin::TExerciseKind kind, std::int32_t hits, std::int32_t cards, std::int64_t startedMs)
{
    velarin::TJournalRun r;
    r.Kind = kind;
    r.StartedMs = startedMs;
    r.EndedMs = startedMs + 60'000;
    r.Saved = hits > 0;
    r.Cards = cards;
    r.Hits = hits;
    r.Start = velarin::TRunStart{T0 - Hour, 42};
    return r;
}

// A run with a test added on top: Cards holds the answered count while the planned one goes into
// TJournalTest, so the two differ for a test broken off.
velarin::TJournalRun Test(velarin::TExerciseKind kind, std::int32_t planned, std::int32_t hits, std::int32_t answered,
                          bool completed, std::int64_t startedMs)
{
    velarin::TJournalRun r = Run(kind, hits, answered, startedMs);
    r.Test = velarin::TJournalTest{planned, velarin::TCardSource::System, true};
    r.Completed = completed;
    return r;
}

// An exercise run, a test of digits completed (7 of 25), one of black and
// white broken off after 20 of 50 cards (14 hits), another exercise run.
velarin::TJournalHistory History()
{
    velarin::TJournalHistory h;
    h.Runs = {
        Run(velarin::ekColours, 5, 20, T0),
        Test(velarin::ekDigits, 25, 7, 25, true, T0 + Hour),
        Test(velarin::ekBlackWhite, 50, 14, 20, false, T0 + 2 * Hour),
        Run(velarin::ekFigures, 3, 12, T0 + 3 * Hour),
    };
    return h;
}

// The series' figure in the "проверки" line, filled in by the test.
const QString Figure = QStringLiteral("Вероятность наугад дойти до такого результата, сколько бы проверок ни пройти: %1.");

QStringList Row(const QAbstractItemModel* m, int row)
{
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c)
        cells << m->index(row, c).data().toString();
    return cells;
}

// Formats the tail with the same function for whatever the test expects, so a mismatch points to
// the hits, cards or options used. GuessTail's result is dereferenced unchecked: pass values for
// which it has one.
QString Tail(std::int64_t hits, std::int64_t cards, std::int32_t options)
{
    return ProbabilityText(*velarin::GuessTail(hits, cards, options), false);
}

velarin::TTestRow Row(velarin::TExerciseKind kind, std::int32_t planned, std::int32_t hits, bool completed = true)
{
    velarin::TTestRow r;
    r.Kind = kind;
    r.Planned = planned;
    // A test broken off has answered half its cards, rounded down: 25 planned gives 12. Hits are
    // not held to that number, so the caller must choose them to fit.
    r.Answered = completed ? planned : planned / 2;
    r.Hits = hits;
    r.Completed = completed;
    return r;
}

} // namespace

class JournalTestsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tableHasARowATestJudgedOverItsPlannedCards();
    void totalsSayHowManyWereBrokenOffAndJudgeThemAll_data();
    void totalsSayHowManyWereBrokenOffAndJudgeThemAll();
    void choiceOfTestsIsReachedByKeysAndLeftAgain();
    void testsPageFitsTheWindowAtItsDesignSize();
    void testsWrittenByTheJournalShowInTheWindow();
    void aSeriesStoppedAtItsBestIsNoVerdict();

private:
    TFormDnevnik* Open();

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TFormDnevnik> FWindow;
};

// If the folder can't be made, QVERIFY fails here and QtTest doesn't run the test function.
void JournalTestsTest::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    SetResultsFilePath(FDir->filePath(QStringLiteral("Rezult.rzt")).toStdString());
}

void JournalTestsTest::cleanup()
{
    // The window goes first, while its folder still exists: QTemporaryDir deletes the folder and
    // the files in it when it is destroyed.
    FWindow.reset();
    SetResultsFilePath({});
    FDir.reset();
}

TFormDnevnik* JournalTestsTest::Open()
{
    // FWindow owns the window, and the pointer returned lasts until FWindow is next reset. reset
    // receives the new window before it deletes an old one, so a caller that needs the old one
    // gone first resets FWindow itself, as the series test does.
    FWindow.reset(static_cast<TFormDnevnik*>(OpenFormDnevnik()));
    FWindow->resize(792, 554);
    FWindow->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(FWindow.get());
    // With VELARIN_SHOTS set to a folder, a picture is saved there under the test function's name.
    // A test that opens two windows keeps the second picture.
    if (const QString shots = qEnvironmentVariable("VELARIN_SHOTS"); !shots.isEmpty())
        FWindow->grab().save(shots + QLatin1Char('/') + QLatin1String(QTest::currentTestFunction()) + ".png");
    return FWindow.get();
}

void JournalTestsTest::tableHasARowATestJudgedOverItsPlannedCards()
{
    TJournalTestsModel model;
    // The bare model keeps the history's order, oldest first, while the window is expected to put
    // the newest on top. T0 is 09:00 UTC, so the first test, at T0 + Hour, reads 10:00.
    model.SetRows(velarin::TestRows(History()));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), int(TJournalTestsModel::ColumnCount));
    QCOMPARE(model.headerData(TJournalTestsModel::ColWhen, Qt::Horizontal).toString(), QStringLiteral("Дата и время"));
    QCOMPARE(model.headerData(TJournalTestsModel::ColPlanned, Qt::Horizontal).toString(), QStringLiteral("Карт"));
    QCOMPARE(model.headerData(TJournalTestsModel::ColEnd, Qt::Horizontal).toString(), QStringLiteral("Итог"));
    // The broken-off test: 14 of its 50 planned cards, not of the 20 answered.
    QCOMPARE(Row(&model, 0), (QStringList{"01.06.2026 10:00", "Цифры", "25", "25", "7", Tail(7, 25, 10), "завершена"}));
    QCOMPARE(Row(&model, 1),
             (QStringList{"01.06.2026 11:00", "Черно-белые карты", "50", "20", "14", Tail(14, 50, 2), "прервана"}));
    // Guessing gives 14 or more hits of 20 in about 5.8 % of cases, but of 50 in nearly 100 %. If
    // the two texts were alike, the row above couldn't show which count was used.
    QVERIFY(Tail(14, 50, 2) != Tail(14, 20, 2));
    QCOMPARE(model.index(1, TJournalTestsModel::ColEnd).data(Qt::AccessibleTextRole).toString(), QStringLiteral("прервана"));
    // Sorted by numbers, not by their text.
    QCOMPARE(model.index(0, TJournalTestsModel::ColProbability).data(TJournalTestsModel::SortRole).toDouble(),
             *velarin::GuessTail(7, 25, 10));
    // The sort value is the raw milliseconds: as text, 01.06.2026 would come before 31.05.2026.
    QCOMPARE(model.index(1, TJournalTestsModel::ColWhen).data(TJournalTestsModel::SortRole).toLongLong(), T0 + 2 * Hour);
}

// lines is the expected text with its %1 still open. parts is what the rows should pool to, one
// score for each number of options, and the test computes the figure for %1 from it.
void JournalTestsTest::totalsSayHowManyWereBrokenOffAndJudgeThemAll_data()
{
    QTest::addColumn<std::vector<velarin::TTestRow>>("rows");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<std::vector<velarin::TGuessScore>>("parts");
    QTest::newRow("none") << std::vector<velarin::TTestRow>{} << QStringList{"Проверок пока нет."}
                          << std::vector<velarin::TGuessScore>{};
    // Hits are 7 + 14 = 21 of 25 + 50 = 75 planned, and guessing brings 25/10 + 50/2 = 27.5. The
    // 30 cards the second test left unanswered count in both the 75 and the 27.5.
    QTest::newRow("one broken off of two")
        << velarin::TestRows(History())
        << QStringList{"Проверок: 2. Из них прервано: 1 — их карты без ответа засчитаны как промахи.",
                       "Все проверки вместе: верных 21 из 75 (28 %); наугад в среднем 27,5. " + Figure}
        << std::vector<velarin::TGuessScore>{{7, 25, 10}, {14, 50, 2}};
    QTest::newRow("all completed, fixed length below 1 %")
        << std::vector<velarin::TTestRow>{Row(velarin::ekDigits, 25, 7), Row(velarin::ekColours, 24, 8)}
        << QStringList{"Проверок: 2, все завершены.",
                       "Все проверки вместе: верных 15 из 49 (30,6 %); наугад в среднем 5,5. " + Figure}
        << std::vector<velarin::TGuessScore>{{7, 25, 10}, {8, 24, 8}};
    // 18 of 25 of two: 2.2 % for that one length, not for a series.
    QTest::newRow("fixed length below 5 %")
        << std::vector<velarin::TTestRow>{Row(velarin::ekBlackWhite, 25, 18)}
        << QStringList{"Проверок: 1, все завершены.",
                       "Все проверки вместе: верных 18 из 25 (72 %); наугад в среднем 12,5. " + Figure}
        << std::vector<velarin::TGuessScore>{{18, 25, 2}};
    // Either test answered 50 of its 100 cards, so 65 hits would be well above half of the
    // answered; against 200 planned they fall below the 100 expected. Both have two options and so
    // make one score.
    QTest::newRow("broken off with few hits")
        << std::vector<velarin::TTestRow>{Row(velarin::ekBlackWhite, 100, 30, false), Row(velarin::ekBlackWhite, 100, 35, false)}
        << QStringList{"Проверок: 2. Из них прервано: 2 — их карты без ответа засчитаны как промахи.",
                       "Все проверки вместе: верных 65 из 200 (32,5 %); наугад в среднем 100. " + Figure}
        << std::vector<velarin::TGuessScore>{{65, 200, 2}};
    // A test gone from the journal: its planned cards all misses, and said.
    velarin::TTestRow gone = Row(velarin::ekDigits, 25, 0, false);
    // Missing is counted apart from broken off: Completed is false here too, yet the text names
    // one of each. The planned cards stay in the total: 9 + 0 + 8 = 17 hits of 75.
    gone.Missing = true;
    gone.Answered = 0;
    QTest::newRow("one gone from the journal")
        << std::vector<velarin::TTestRow>{Row(velarin::ekDigits, 25, 9), gone, Row(velarin::ekDigits, 25, 8, false)}
        << QStringList{"Проверок: 3. Из них прервано: 1 — их карты без ответа засчитаны как промахи. Из них пропало из "
                       "дневника: 1 — все их карты засчитаны как промахи.",
                       "Все проверки вместе: верных 17 из 75 (22,7 %); наугад в среднем 7,5. " + Figure}
        << std::vector<velarin::TGuessScore>{{17, 75, 10}};
    QTest::newRow("far above guessing")
        << std::vector<velarin::TTestRow>{Row(velarin::ekBlackWhite, 1000, 620), Row(velarin::ekGreyBlackWhite, 1000, 450),
                                          Row(velarin::ekEmotions, 5, 1)}
        << QStringList{"Проверок: 3, все завершены.",
                       "Все проверки вместе: верных 1071 из 2005 (53,4 %); наугад в среднем 833,7. " + Figure}
        << std::vector<velarin::TGuessScore>{{620, 1000, 2}, {450, 1000, 3}, {1, 5, 12}};
}

void JournalTestsTest::totalsSayHowManyWereBrokenOffAndJudgeThemAll()
{
    QFETCH(std::vector<velarin::TTestRow>, rows);
    QFETCH(QStringList, lines);
    QFETCH(std::vector<velarin::TGuessScore>, parts);
    // One figure for the series, anytime-valid: nobody fixed how many tests
    // there would be. Its verdict at 5 % and 1 %, and no pooled fixed-length figure.
    if (!parts.empty()) {
        // The expected figure is computed and not written out, so this test watches the wording
        // and the pooling, not the mathematics.
        const double anytime = velarin::AnytimeProbability(parts);
        // The other percent signs in the line are followed by a bracket and not a digit, so arg
        // fills just %1. A row with parts must have a second line.
        lines[1] = lines[1].arg(ProbabilityText(anytime, false));
        // A figure of 0.03 names 5 % and one of 0.005 names 1 %. From 0.05 up no verdict is added,
        // and since the whole text is compared, an unexpected one fails the test.
        if (anytime < 0.05)
            lines << QStringLiteral("Даже если играть сколько угодно и остановиться в самый удачный момент, угадывание "
                                    "дало бы такой результат реже чем в %1 % случаев.")
                         .arg(anytime < 0.01 ? 1 : 5);
    }
    QCOMPARE(TJournalTestsModel::TotalsText(velarin::CombineTests(rows)), lines.join(QLatin1Char('\n')));
}

// Twenty completed tests of 25 black-and-white cards, 272 hits of 500
// spread evenly (13 or 14 a test): the pooled fixed-length figure, 2,7 %,
// would have called it unlikely, as a series stopped at its best moment
// often is. The series' figure gives no verdict; neither do the totals when
// the same answers were free runs.
void JournalTestsTest::aSeriesStoppedAtItsBestIsNoVerdict()
{
    // Makes sure the numbers still tempt: by the fixed-length figure 272 of 500 is below 5 %.
    // Otherwise the absence of a verdict below would show nothing.
    QVERIFY(*velarin::GuessTail(272, 500, 2) < 0.05);
    for (const bool tests : {true, false}) {
        {
            velarin::TJournal journal(TFormDnevnik::JournalPath().toStdString());
            for (int t = 0; t < 20; ++t) {
                const std::int64_t at = T0 + t * Hour;
                // In total 12 * 14 + 8 * 13 = 168 + 104 = 272.
                const int hits = t % 5 < 3 ? 14 : 13;   // 12 of 14 and 8 of 13
                const auto run = tests ? journal.BeginTest(velarin::ekBlackWhite, {25, velarin::TCardSource::System, true})
                                       : journal.BeginRun(velarin::ekBlackWhite);
                // The second and third arguments agree for the first cards, which makes them hits,
                // and differ for the rest. Answers are a second apart, so the last, at 24 s, comes
                // before the end at 30 s.
                for (int i = 0; i < 25; ++i)
                    QVERIFY(journal.Answer(run, 0, i < hits ? 0 : 1, 700, at + i * 1000).Ok);
                QVERIFY((tests ? journal.EndTest(run, true, true, at + 30'000) : journal.EndRun(run, true, at + 30'000)).Ok);
            }
        }
        TFormDnevnik* w = Open();
        const double anytime = velarin::AnytimeProbability({272, 500, 2});
        QVERIFY2(anytime >= 0.05, qPrintable(QString::number(anytime)));
        const QString figure = ProbabilityText(anytime, false);
        if (tests) {
            QTest::mouseClick(w->Choices->button(TFormDnevnik::ChoiceTests), Qt::LeftButton);
            QCOMPARE(w->TestsTotals->text(),
                     QStringLiteral("Проверок: 20, все завершены.\nВсе проверки вместе: верных 272 из 500 (54,4 %); наугад в "
                                    "среднем 250. Вероятность наугад дойти до такого результата, сколько бы проверок ни "
                                    "пройти: %1.")
                         .arg(figure));
        } else {
            w->SetChoice(velarin::ekBlackWhite);
            QVERIFY2(w->Totals->text().startsWith(QStringLiteral("Ответов: 500, верных: 272 (54,4 %); наугад в среднем 250; "
                                                                 "вероятность наугад дойти до такого результата, как бы "
                                                                 "долго ни играть: %1.\n")
                                                      .arg(figure)),
                     qPrintable(w->Totals->text()));
            // With no exercise given the same figure must come out, since the journal holds runs
            // of one kind only.
            w->SetChoice({});
            QVERIFY2(w->Totals->text().contains(QStringLiteral("как бы долго ни играть: %1.\n").arg(figure)), qPrintable(w->Totals->text()));
        }
        // The window goes before the file it has read. With the file removed, the second pass
        // starts from an empty journal and not on top of the first 500 answers.
        FWindow.reset();
        QFile::remove(TFormDnevnik::JournalPath());
    }
}

void JournalTestsTest::choiceOfTestsIsReachedByKeysAndLeftAgain()
{
    {
        // The block closes the fixture's journal before the window opens. Its single run of
        // colours is the one row counted at the end of the test.
        TFixtureJournal j(TFormDnevnik::JournalPath().toStdString());
        j.Add({velarin::ekColours, T0 + 60'000, true, Answers(T0, "hmmmhmmm")});
    }
    TFormDnevnik* w = Open();
    QVERIFY(!w->TestsShown());
    QAbstractButton* tests = w->Choices->button(TFormDnevnik::ChoiceTests);
    QVERIFY(tests);
    QCOMPARE(tests->text(), QStringLiteral("проверки"));
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(tests);
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("проверки"));
    QCOMPARE(heard->role(), QAccessible::RadioButton);

    // From "все упражнения" past the six exercises, as the arrows go.
    QAbstractButton* all = w->Choices->button(TFormDnevnik::ChoiceAll);
    all->setFocus();
    // One step for each exercise and one more to the tests, so six exercises take seven presses.
    // The focus widget is asked for anew each time, since a key must go to where the last one
    // moved the focus.
    for (int i = 0; i < velarin::ExerciseKindCount + 1; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), tests);
    QTest::keyClick(tests, Qt::Key_Space);
    QCOMPARE(w->Choices->checkedId(), TFormDnevnik::ChoiceTests);
    QVERIFY(w->TestsShown());
    QVERIFY(w->TestsTable->isVisible());
    QVERIFY(!w->Table->isVisible());
    QCOMPARE(w->TestsTotals->text(), QStringLiteral("Проверок пока нет."));
    QCOMPARE(w->TestsTable->model()->rowCount(), 0);
    // Tab goes on to the table of tests and from it back to the choice.
    QTest::keyClick(tests, Qt::Key_Tab);
    // Two presses of Tab close the circle: the group of choices is one stop, however many buttons
    // it has, and the table is the other.
    QCOMPARE(QApplication::focusWidget(), w->TestsTable);
    QTest::keyClick(w->TestsTable, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), tests);

    // Back to an exercise: its runs again.
    QTest::keyClick(tests, Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The exercise buttons have the kind's value as their id; the neighbour to the left of the
    // tests is ekEmotions.
    QCOMPARE(w->Choices->checkedId(), int(velarin::ekEmotions));
    QVERIFY(!w->TestsShown());
    QVERIFY(w->Table->isVisible());
    QTest::mouseClick(tests, Qt::LeftButton);
    QVERIFY(w->TestsShown());
    w->SetChoice(velarin::ekColours);
    QVERIFY(!w->TestsShown());
    QCOMPARE(w->Choices->checkedId(), int(velarin::ekColours));
    QCOMPARE(w->Table->model()->rowCount(), 1);
}

void JournalTestsTest::testsPageFitsTheWindowAtItsDesignSize()
{
    TFormDnevnik* w = Open();
    // A layout that needed more room would have pushed the window past this size when it was
    // shown.
    QCOMPARE(w->size(), QSize(792, 554));
    // Every choice in full, inside the window.
    for (QAbstractButton* b : w->Choices->buttons()) {
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        // A button's own position is relative to its parent, so mapTo turns it into window
        // coordinates first.
        QVERIFY2(QRect(QPoint(0, 0), w->size()).contains(QRect(b->mapTo(w, QPoint(0, 0)), b->size())), qPrintable(b->text()));
    }
    w->ShowTests();
    // Rows as the journal will hand them over, put straight into the table.
    const std::vector<velarin::TTestRow> rows = velarin::TestRows(History());
    // The scratch folder has no journal with tests in it, so without these rows the page would be
    // measured empty.
    w->TestsModel->SetRows(rows);
    w->TestsTotals->setText(TJournalTestsModel::TotalsText(velarin::CombineTests(rows)));
    // The new text changes the height the label needs, so pending layout events have to run before
    // sizes are read.
    QCoreApplication::processEvents();
    if (const QString shots = qEnvironmentVariable("VELARIN_SHOTS"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/testsPage.png"));
    QVERIFY(w->TestsTable->height() >= 200);
    // heightForWidth is the height that wrapped text needs at the present width; with less, a line
    // would be cut off.
    QVERIFY(w->TestsTotals->height() >= w->TestsTotals->heightForWidth(w->TestsTotals->width()));
    // Every header and cell in full.
    const QHeaderView* header = w->TestsTable->horizontalHeader();
    QVERIFY(header->length() <= w->TestsTable->viewport()->width() + 1);
    const QAbstractItemModel* m = w->TestsTable->model();
    const QFontMetrics cell(w->TestsTable->font()), head(header->font());
    for (int c = 0; c < m->columnCount(); ++c) {
        // The header text gets one font height of spare width and a cell 8 px; the column must
        // hold the widest of them.
        int widest = head.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + head.height();
        for (int r = 0; r < m->rowCount(); ++r)
            widest = std::max(widest, cell.horizontalAdvance(m->index(r, c).data().toString()) + 8);
        QVERIFY2(header->sectionSize(c) >= widest, qPrintable(m->headerData(c, Qt::Horizontal).toString()));
    }
}

// Through the journal's writer, as the exercise windows write tests: they
// show once the journal keeps tests (schema version 3 on).
void JournalTestsTest::testsWrittenByTheJournalShowInTheWindow()
{
    if (velarin::JournalVersion < 3)
        QSKIP("this journal does not keep tests yet");
    {
        velarin::TJournal journal(TFormDnevnik::JournalPath().toStdString());
        const auto done = journal.BeginTest(velarin::ekDigits, {10, velarin::TCardSource::System, true});
        for (int i = 0; i < 10; ++i)
            QVERIFY(journal.Answer(done, 0, i < 4 ? 0 : 1, 700, T0 + i * 1000).Ok);
        QVERIFY(journal.EndTest(done, true, true, T0 + 20'000).Ok);
        // The three answers given are hits, but 24 cards were planned: the table has to judge 3 of
        // 24 and not 3 of 3. The false passed to EndTest is what makes it a test broken off.
        const auto broken = journal.BeginTest(velarin::ekEmotions, {24, velarin::TCardSource::System, false});
        for (int i = 0; i < 3; ++i)
            QVERIFY(journal.Answer(broken, 0, 0, 700, T0 + Hour + i * 1000).Ok);
        QVERIFY(journal.EndTest(broken, true, false, T0 + Hour + 20'000).Ok);
        // A free run has to stay out of the table: three records are written and two rows
        // expected.
        const auto free = journal.BeginRun(velarin::ekColours);
        QVERIFY(journal.Answer(free, 0, 0, 700, T0 + 2 * Hour).Ok);
        QVERIFY(journal.EndRun(free, true, T0 + 2 * Hour + 1000).Ok);
    }
    TFormDnevnik* w = Open();
    QTest::mouseClick(w->Choices->button(TFormDnevnik::ChoiceTests), Qt::LeftButton);
    const QAbstractItemModel* m = w->TestsTable->model();
    QCOMPARE(m->rowCount(), 2);
    // Newest first.
    QCOMPARE(Row(m, 0), (QStringList{"01.06.2026 10:00", "Эмоции", "24", "3", "3", Tail(3, 24, 12), "прервана"}));
    QCOMPARE(Row(m, 1), (QStringList{"01.06.2026 09:00", "Цифры", "10", "10", "4", Tail(4, 10, 10), "завершена"}));
    QVERIFY2(w->TestsTotals->text().startsWith(
                 QStringLiteral("Проверок: 2. Из них прервано: 1 — их карты без ответа засчитаны как промахи.\n")),
             qPrintable(w->TestsTotals->text()));
    // The sum is 4 + 3 hits of 10 + 24 planned cards; the free run's hit is not among them.
    QVERIFY(w->TestsTotals->text().contains(QStringLiteral("верных 7 из 34")));
}

QTEST_MAIN(JournalTestsTest)
#include "ui_journal_tests.moc"
