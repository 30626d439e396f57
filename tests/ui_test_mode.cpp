// A test of fixed length in the exercise windows, opened as the frame opens
// one: its count, its cards from the system's source (the clock's generator
// untouched), feedback on and off, its end by itself with the result in the
// options' place, "Завершение упражнения" before and after the end, the keys
// and the screen reader's words, and where its words lie in all six windows.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "ui/files/play.h"
#include "core/cards/cards.h"
#include "core/chance/chance.h"
#include "core/exercise/exercise.h"
#include "core/journal/journalhistory.h"
#include "core/results/results.h"
#include "ui/common/chancetext.h"
#include "ui/common/exercisetable.h"
#include "ui/common/look.h"
#include "ui/exercises/announce.h"
#include "ui/exercises/captionpanel.h"
#include "ui/exercises/cardform.h"
#include "ui/exercises/cardshape.h"
#include "ui/exercises/cgauge.h"
#include "ui/exercises/exerciseform.h"
#include "ui/exercises/pictureform.h"
#include "ui/files/journalfile.h"
#include "ui/files/resultsfile.h"
#include "ui/frame/mainform.h"
#include "ui_support.h"
#include "core_system_random.h"

namespace {

using namespace velarin::uitesting;

// One window of each family: cards, pictures, and the digits, whose buttons
// take the focus themselves.
struct TWindowCase {
    const char* Name;
    velarin::TExerciseKind Kind;
};
const TWindowCase Families[] = {
    {"colour", velarin::ekColours},
    {"figures", velarin::ekFigures},
    {"digits", velarin::ekDigits},
};

constexpr int Length = 5;

int Options(velarin::TExerciseKind kind) { return velarin::KindInfo(kind).Options; }

// Whether the window shows a card face up, whatever its way of showing one.
bool FaceUp(const TExerciseForm* w)
{
    if (const auto* cards = qobject_cast<const TCardForm*>(w))
        return cards->Card()->FaceUp();
    if (const auto* pictures = qobject_cast<const TPictureForm*>(w)) {
        for (const QLabel* p : pictures->Pictures())
            if (p->isVisible())
                return true;
        return false;
    }
    return !w->findChild<TCaptionPanel*>(QStringLiteral("Panel2"))->Caption().trimmed().isEmpty();
}

// The words of a result, built from the numbers of chance itself.
QString ExpectedResult(int hits, int cards, int options)
{
    const velarin::TNeededHits needed = velarin::NeededHits(cards, options);
    const double p = *velarin::GuessTail(hits, cards, options);
    const velarin::TTestVerdict verdict = velarin::JudgeTest(hits, cards, options).Verdict;
    const QString n = QString::number(cards);
    QString text = QStringLiteral("Итог проверки: верно %1 из %2 (%3).\n").arg(QString::number(hits), n, ShareText(double(hits) / cards));
    const QString expected = ExpectedHitsText(double(cards) / options);
    if (needed.At1 == needed.At5)
        text += QStringLiteral("Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 1 % случаев.\n")
                    .arg(expected, n, QString::number(needed.At1));
    else if (needed.At1 <= cards)
        text += QStringLiteral("Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 5 % случаев, %4 или больше "
                               "— реже чем в 1 %.\n")
                    .arg(expected, n, QString::number(needed.At5), QString::number(needed.At1));
    else
        text += QStringLiteral("Угадывание даёт в среднем %1 из %2; %3 или больше — реже чем в 5 % случаев.\n")
                    .arg(expected, n, QString::number(needed.At5));
    text += QStringLiteral("Вероятность наугад угадать %1 или больше из %2: %3.\n").arg(QString::number(hits), n, ProbabilityText(p, false));
    switch (verdict) {
    case velarin::TTestVerdict::LikeGuessing: return text + QStringLiteral("Так бывает и при угадывании.");
    case velarin::TTestVerdict::BelowGuessing:
        return text + QStringLiteral("Вероятность наугад угадать %1 или меньше из %2: %3.\n")
                          .arg(QString::number(hits), n, ProbabilityText(*velarin::GuessLowerTail(hits, cards, options), false))
               + QStringLiteral("Меньше, чем обычно даёт угадывание: так мало наугад бывает реже чем в 2,5 % случаев.");
    case velarin::TTestVerdict::Unlikely5:
        return text + QStringLiteral("Наугад так бывает реже чем в 5 % случаев: вряд ли это везение.");
    case velarin::TTestVerdict::Unlikely1:
        return text + QStringLiteral("Наугад так бывает реже чем в 1 % случаев: вряд ли это везение.");
    }
    return {};
}

QRect PlaceIn(const QWidget* window, const QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// Every widget of `window` that shows and lies over `w`, other than its own
// parts and the widgets it lies in.
QStringList Covered(const QWidget* window, const QWidget* w)
{
    QStringList names;
    const QRect place = PlaceIn(window, w);
    for (const QWidget* other : window->findChildren<QWidget*>()) {
        if (other == w || !other->isVisibleTo(window) || w->isAncestorOf(other) || other->isAncestorOf(w))
            continue;
        if (PlaceIn(window, other).intersects(place))
            names << other->objectName() + QLatin1Char(' ') + QLatin1String(other->metaObject()->className());
    }
    return names;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The journal's one run; fails the test when there is not exactly one.
std::optional<velarin::TJournalRun> OnlyRun()
{
    const velarin::TJournalRead read = velarin::ReadJournal(JournalFilePath());
    if (read.History.Runs.size() != 1)
        return std::nullopt;
    return read.History.Runs.front();
}

QPalette Dark()
{
    QPalette p(QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(25, 25, 25));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

} // namespace

class TestTestMode : public QObject
{
    Q_OBJECT

    TScratchResults FDir;
    std::unique_ptr<TMainForm> FFrame;
    QPointer<TExerciseForm> FWindow;

    // The window as the frame opens a test: built, made a test, then shown.
    TExerciseForm* Open(velarin::TExerciseKind kind, int length, bool feedback)
    {
        FFrame = ShowFrame();
        FWindow = static_cast<TExerciseForm*>(ExerciseRow(kind).Open());
        FWindow->StartTest({kind, length, feedback});
        FFrame->ShowChild(FWindow);
        QCoreApplication::processEvents();
        return FWindow;
    }
    QString Spoken() const { return AnnouncementOf(FFrame.get())->accessibleName(); }
    // The topmost option: a click on its middle lands on it even in the colour heap.
    static QAbstractButton* TopOption(const TExerciseForm* w) { return w->OptionButtons().last(); }
    // Answers until the test is over.
    static void PlayToTheEnd(TExerciseForm* w)
    {
        while (!w->Test()->Complete())
            QTest::mouseClick(TopOption(w), Qt::LeftButton);
    }
    // Runs `act` on the modal box that `trigger` brings up; the box's name, or
    // empty when none came.
    QString OnTheBox(const std::function<void()>& trigger, const std::function<void(QMessageBox*)>& act)
    {
        QString name;
        QTimer::singleShot(0, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                name = box->objectName();
                act(box);
            }
        });
        trigger();
        return name;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(FDir.IsValid()); }

    void init()
    {
        ResetJournal();
        FDir.StartRun(1'700'000'000);
        QFile::remove(FDir.FilePath(QStringLiteral("journal.sqlite")));
    }

    void cleanup()
    {
        FFrame.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
        ResetJournal();
        for (const QString& name : QDir(FDir.FilePath({})).entryList(QDir::Files | QDir::NoDotAndDotDot))
            QFile::remove(FDir.FilePath(name));
    }

    // Answer by answer: the count, the card and the score as the plan wants
    // them, the screen reader's words; then the end by itself, the result in
    // the options' place, the save, the journal, and the clock's generator
    // never drawn from.
    void a_test_is_played_to_its_end_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("feedback");
        for (const TWindowCase& w : Families) {
            QTest::addRow("%s, each card shown", w.Name) << QString::fromLatin1(w.Name) << true;
            QTest::addRow("%s, shown only at the end", w.Name) << QString::fromLatin1(w.Name) << false;
        }
    }
    void a_test_is_played_to_its_end()
    {
        QFETCH(QString, window);
        QFETCH(bool, feedback);
        const velarin::TExerciseKind kind = WindowCase(Families, window).Kind;
        const int options = Options(kind);
        const velarin::TCardRandom clock = velarin::CardState();

        TExerciseForm* w = Open(kind, Length, feedback);
        QVERIFY(w->windowTitle().contains(QStringLiteral("Проверка")));
        QCOMPARE(w->TestLabel()->text(), QStringLiteral("Проверка: карта 1 из 5"));
        // Heard with the window's name as the focus enters it.
        QCOMPARE(w->accessibleName(), QStringLiteral("Проверка: %1, карта 1 из 5").arg(KindName(kind)));
        QVERIFY(w->TestLabel()->isVisible());
        QVERIFY(!w->TestResult()->isVisible());
        QWidget* optionsPanel = TopOption(w)->parentWidget();

        for (int card = 1; card < Length; ++card) {
            QTest::mouseClick(TopOption(w), Qt::LeftButton);
            const int hits = w->Test()->Hits();
            QCOMPARE(w->Test()->Cards(), card);
            QCOMPARE(w->TestLabel()->text(), QStringLiteral("Проверка: карта %1 из 5").arg(card + 1));
            QCOMPARE(w->accessibleName(), QStringLiteral("Проверка: %1, карта %2 из 5").arg(KindName(kind)).arg(card + 1));
            QCOMPARE(Text(w, "Label3"), QString::number(card));
            const QString next = QStringLiteral("Дальше карта %1 из 5.").arg(card + 1);
            if (feedback) {
                QVERIFY(FaceUp(w));
                QCOMPARE(Text(w, "Label4"), QString::number(hits));
                QCOMPARE(Text(w, "Label6"), QString::number(card - hits));
                QCOMPARE(w->Gauge()->Progress(), hits ? hits * 100 / card : 0);
                QVERIFY2(Spoken().endsWith(QStringLiteral("верно. %1 из %2. ").arg(hits).arg(card) + next),
                         qPrintable(Spoken()));
            } else {
                QVERIFY(!FaceUp(w));
                QVERIFY(!w->Timer()->isActive());
                QVERIFY(Text(w, "Label4").isEmpty());
                QVERIFY(Text(w, "Label6").isEmpty());
                QCOMPARE(w->Gauge()->Progress(), 0);
                QVERIFY2(!w->Gauge()->toolTip().contains(QStringLiteral(" из ")), qPrintable(w->Gauge()->toolTip()));
                QCOMPARE(Spoken(), QStringLiteral("Ответ принят. ") + next);
            }
            QVERIFY(optionsPanel->isVisible());
            QVERIFY(!w->TestResult()->isVisible());
        }

        QTest::mouseClick(TopOption(w), Qt::LeftButton);
        const int hits = w->Test()->Hits();
        QVERIFY(w->Test()->Complete());
        QVERIFY(w->Test()->Ended());
        QVERIFY(!w->Releasing());
        // The result, in the options' place, holding the keyboard's focus.
        QVERIFY(w->TestResult()->isVisible());
        QVERIFY(!optionsPanel->isVisible());
        QCOMPARE(w->TestResult()->toPlainText(), ExpectedResult(hits, Length, options));
        QCOMPARE(w->focusWidget(), w->TestResult());
        QCOMPARE(w->focusProxy(), w->TestResult());
        QCOMPARE(w->TestLabel()->text(), QStringLiteral("Проверка окончена: 5 из 5"));
        // The score shows at the end, feedback or not.
        QCOMPARE(Text(w, "Label3"), QStringLiteral("5"));
        QCOMPARE(Text(w, "Label4"), QString::number(hits));
        QCOMPARE(Text(w, "Label6"), QString::number(Length - hits));
        QCOMPARE(w->Gauge()->Progress(), hits * 100 / Length);
        QCOMPARE(FaceUp(w), feedback);
        const QString last = feedback ? QStringLiteral("верно. %1 из 5. ").arg(hits) : QStringLiteral("Ответ принят. ");
        QVERIFY2(Spoken().endsWith(last + w->TestResult()->toPlainText()), qPrintable(Spoken()));
        // More answers are not taken.
        w->Answer(0);
        QCOMPARE(w->Test()->Cards(), Length);

        // The cards came from the system's source: the clock's generator,
        // which the exercises' sequences depend on, was never drawn from.
        QCOMPARE(velarin::CardState().State, clock.State);

        // Saved by the usual rule: only with a hit.
        const velarin::TResultsTable file = velarin::LoadResults(FDir.Results().toStdString());
        QCOMPARE(QFile::exists(FDir.Results()), hits > 0);
        QCOMPARE(file[velarin::Slot(kind, velarin::LastHits)], hits);
        QCOMPARE(file[velarin::Slot(kind, velarin::LastCards)], hits ? Length : 0);
        QCOMPARE(Play().Counters(kind).Cards, hits ? 0 : Length);

        // The journal: one test, its plan, completed.
        const std::optional<velarin::TJournalRun> run = OnlyRun();
        QVERIFY(run);
        QCOMPARE(run->Kind, kind);
        QCOMPARE(run->Cards, Length);
        QCOMPARE(run->Hits, hits);
        QCOMPARE(run->Saved, hits > 0);
        QVERIFY(run->EndedMs);
        QVERIFY(run->Test);
        QCOMPARE(run->Test->Planned, Length);
        QCOMPARE(run->Test->Source, velarin::TCardSource::System);
        QCOMPARE(run->Test->Feedback, feedback);
        QVERIFY(run->Completed);
    }

    // After the end "Завершение упражнения" only closes the window: no box,
    // no second save, the journal's end as it was.
    void ending_after_the_end_saves_nothing_again()
    {
        // A run whose save failed earlier waits in the counters; the test's
        // end merges it with the test's own, so something is saved whatever
        // the cards.
        QPointer<TExerciseForm> w = Open(velarin::ekColours, Length, true);
        Play().SetCounters(velarin::ekColours, {1, 1});
        PlayToTheEnd(w);
        const int hits = w->Test()->Hits();
        const QByteArray saved = ReadAll(FDir.Results());
        const velarin::TResultsTable file = velarin::LoadResults(FDir.Results().toStdString());
        QCOMPARE(file[velarin::Slot(velarin::ekColours, velarin::LastHits)], 1 + hits);
        QCOMPARE(file[velarin::Slot(velarin::ekColours, velarin::LastCards)], 1 + Length);
        QCOMPARE(file[velarin::Slot(velarin::ekColours, velarin::TotalCards)], 1 + Length);
        QCOMPARE(Play().Counters(velarin::ekColours).Cards, 0);
        const std::optional<velarin::TJournalRun> ended = OnlyRun();
        QVERIFY(ended && ended->EndedMs);

        const QString box = OnTheBox([&] { w->MenuItem()->trigger(); }, [](QMessageBox* b) { b->reject(); });
        QCOMPARE(box, QString());
        QVERIFY(w->Releasing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(ReadAll(FDir.Results()), saved);
        QCOMPARE(Play().Counters(velarin::ekColours).Cards, 0);
        const std::optional<velarin::TJournalRun> after = OnlyRun();
        QVERIFY(after);
        QCOMPARE(after->EndedMs, ended->EndedMs);
        QCOMPARE(after->Cards, Length);
    }

    // Before the end it asks first, No by default: Yes ends the test there,
    // saved as N1 saves and broken off in the journal; No plays on.
    void ending_before_the_end_asks_first_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("breakOff");
        QTest::newRow("Yes") << QStringLiteral("yes") << true;
        QTest::newRow("Enter: No is the default") << QStringLiteral("enter") << false;
        QTest::newRow("Escape") << QStringLiteral("escape") << false;
    }
    void ending_before_the_end_asks_first()
    {
        QFETCH(QString, answer);
        QFETCH(bool, breakOff);
        QPointer<TExerciseForm> w = Open(velarin::ekFigures, Length, true);
        QTest::mouseClick(TopOption(w), Qt::LeftButton);
        QTest::mouseClick(TopOption(w), Qt::LeftButton);
        const int hits = w->Test()->Hits();
        // Where the keys are as the player asks: an option.
        QPointer<QWidget> focused = w->OptionButtons().first();
        focused->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), focused.data());
        // The player asks from the frame's menu bar, which has the keys then.
        FFrame->menuBar()->setFocus(Qt::MenuBarFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), FFrame->menuBar());

        QString text, title;
        const QString box = OnTheBox([&] { w->MenuItem()->trigger(); },
                                     [&](QMessageBox* b) {
                                         text = b->text();
                                         title = b->windowTitle();
                                         if (answer == QLatin1String("yes"))
                                             b->button(QMessageBox::Yes)->click();
                                         else
                                             QTest::keyClick(b, answer == QLatin1String("enter") ? Qt::Key_Return
                                                                                                 : Qt::Key_Escape);
                                     });
        QCOMPARE(box, QStringLiteral("BreakOffBox"));
        QCOMPARE(text, QStringLiteral("Прервать проверку? Она будет записана в дневник как прерванная."));
        QCOMPARE(title, QStringLiteral("Веларин"));
        QCOMPARE(w->Releasing(), breakOff);
        QCOMPARE(w->Test()->Ended(), breakOff);
        std::optional<velarin::TJournalRun> run = OnlyRun();
        QVERIFY(run);
        QCOMPARE(run->Cards, 2);
        if (breakOff) {
            QVERIFY(run->EndedMs);
            QCOMPARE(run->Saved, hits > 0);
            QCOMPARE(QFile::exists(FDir.Results()), hits > 0);
            QCOMPARE(Play().Counters(velarin::ekFigures).Cards, hits ? 0 : 2);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!w);
            QVERIFY(run->Test);
            QCOMPARE(run->Test->Planned, Length);
            QVERIFY(!run->Completed);
            // Confirmed in one sentence once the window has gone.
            QCOMPARE(Spoken(), hits > 0 ? QStringLiteral("Проверка прервана, результаты сохранены в «Rezult.rzt».")
                                        : QStringLiteral("Проверка прервана и записана в дневник."));
            return;
        }
        // The keys are back where they were: the next Space answers.
        QTRY_COMPARE(QApplication::focusWidget(), focused.data());
        // Nothing ended: the test plays on to its own end.
        QVERIFY(!run->EndedMs);
        QVERIFY(!QFile::exists(FDir.Results()));
        QCOMPARE(w->TestLabel()->text(), QStringLiteral("Проверка: карта 3 из 5"));
        PlayToTheEnd(w);
        QVERIFY(w->TestResult()->isVisible());
        run = OnlyRun();
        QVERIFY(run);
        QCOMPARE(run->Cards, Length);
        QVERIFY(run->EndedMs);
        QVERIFY(run->Test);
        QCOMPARE(run->Test->Planned, Length);
        QVERIFY(run->Completed);
    }

    // The system's random source failing says so in words a player knows,
    // never the call's own error, and offers the end: "try again" leaves the
    // test as it was, the end breaks it off and saves it as breaking off does.
    void a_failing_random_source_offers_to_end_the_test()
    {
        QPointer<TExerciseForm> w = Open(velarin::ekDigits, Length, true);
        QTest::mouseClick(TopOption(w), Qt::LeftButton);
        const int hits = w->Test()->Hits();
        for (const bool end : {false, true}) {
            const velarin::testing::TSystemRandomPlan plan{velarin::testing::TRandomError{ENOSYS}};
            QString text, title;
            const QString box = OnTheBox([&] { QTest::mouseClick(TopOption(w), Qt::LeftButton); },
                                         [&](QMessageBox* b) {
                                             text = b->text();
                                             title = b->windowTitle();
                                             for (QAbstractButton* button : b->buttons())
                                                 if (button->text() == (end ? QStringLiteral("Закончить проверку")
                                                                            : QStringLiteral("Попробовать ещё раз")))
                                                     button->click();
                                         });
            QCOMPARE(box, QStringLiteral("NoRandomBox"));
            QCOMPARE(title, QStringLiteral("Веларин"));
            QCOMPARE(text, QStringLiteral("Компьютер не дал случайного числа для следующей карты, поэтому проверка "
                                          "не может продолжаться. Закончить проверку? Она будет записана в дневник "
                                          "как прерванная."));
            QCOMPARE(plan.Calls(), 1);
            if (!end) {
                QVERIFY(!w->Releasing());
                QCOMPARE(w->Test()->Cards(), 1);
                QCOMPARE(w->TestLabel()->text(), QStringLiteral("Проверка: карта 2 из 5"));
                QVERIFY(!OnlyRun()->EndedMs);
            }
        }
        QVERIFY(w->Releasing());
        const std::optional<velarin::TJournalRun> run = OnlyRun();
        QVERIFY(run);
        QCOMPARE(run->Cards, 1);
        QVERIFY(run->EndedMs);
        QVERIFY(!run->Completed);
        QCOMPARE(run->Saved, hits > 0);
        QCOMPARE(QFile::exists(FDir.Results()), hits > 0);
    }

    // The journal holds a test's end before "Rezult.rzt" is replaced, with
    // what the save will make of the file: a program killed at either moment
    // leaves a journal that reads as the file stands, not saved before the
    // rename and saved after it. Seen from inside the save.
    void a_tests_end_is_in_the_journal_before_its_save()
    {
        QPointer<TExerciseForm> w = Open(velarin::ekDigits, Length, true);
        Play().SetCounters(velarin::ekDigits, {1, 2});   // saved whatever the test's own hits
        QStringList seen;
        velarin::SetRenameHookForTests([&](bool renamed) {
            const std::optional<velarin::TJournalRun> run = OnlyRun();
            seen << QStringLiteral("%1: %2")
                        .arg(renamed ? QStringLiteral("after") : QStringLiteral("before"),
                             !run                 ? QStringLiteral("no run")
                             : run->End() == velarin::TRunEnd::NotSaved && run->Completed && run->Cards == Length
                                 ? QStringLiteral("completed, not saved")
                             : run->End() == velarin::TRunEnd::Saved && run->Completed && run->Cards == Length
                                 ? QStringLiteral("completed, saved")
                                 : QStringLiteral("end %1, completed %2").arg(int(run->End())).arg(run->Completed));
        });
        const auto noHook = qScopeGuard([] { velarin::SetRenameHookForTests({}); });
        PlayToTheEnd(w);
        QCOMPARE(seen, (QStringList{QStringLiteral("before: completed, not saved"),
                                    QStringLiteral("after: completed, saved")}));
        const std::optional<velarin::TJournalRun> run = OnlyRun();
        QVERIFY(run);
        QCOMPARE(run->End(), velarin::TRunEnd::Saved);
        QVERIFY(run->Completed);
        QCOMPARE(velarin::LoadResults(FDir.Results().toStdString())[velarin::Slot(velarin::ekDigits, velarin::TotalCards)],
                 2 + Length);
    }

    // An exercise's end is confirmed in one sentence, once the window has
    // gone and the frame has the keys back; a run without a hit is not saved
    // and nothing is said of it.
    void an_ended_run_is_confirmed_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<QString>("said");
        QTest::newRow("saved") << 1 << QStringLiteral("Результаты сохранены в «Rezult.rzt».");
        QTest::newRow("no hit, not saved") << 0 << QString();
    }
    void an_ended_run_is_confirmed()
    {
        QFETCH(int, hits);
        QFETCH(QString, said);
        FFrame = ShowFrame();
        Play().SetCounters(velarin::ekColours, {hits, 3});
        QPointer<TExerciseForm> w = static_cast<TExerciseForm*>(ExerciseRow(velarin::ekColours).Open());
        FFrame->ShowChild(w);
        QCoreApplication::processEvents();
        w->MenuItem()->trigger();
        QCOMPARE(Spoken(), QString());   // not while the window is still there
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(Spoken(), said);
        QCOMPARE(QFile::exists(FDir.Results()), hits > 0);
        Play().SetCounters(velarin::ekColours, {0, 0});
    }

    // With no card answered there is nothing to record: it closes at once,
    // and a hitless run waiting in the counters waits on.
    void ending_before_the_first_answer_just_closes()
    {
        QPointer<TExerciseForm> w = Open(velarin::ekColours, Length, false);
        Play().SetCounters(velarin::ekColours, {0, 3});
        const QString box = OnTheBox([&] { w->MenuItem()->trigger(); }, [](QMessageBox* b) { b->reject(); });
        QCOMPARE(box, QString());
        QVERIFY(w->Releasing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!OnlyRun());
        QVERIFY(!QFile::exists(FDir.Results()));
        QCOMPARE(Play().Counters(velarin::ekColours).Cards, 3);
    }

    // In a data folder others may write to nothing is written: the test's
    // cards stay in the kind's counters, as after any failed save, and its
    // result shows all the same.
    void a_shared_folder_keeps_the_test_in_the_counters()
    {
        const QString folder = FDir.FilePath(QStringLiteral("velarin"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0777), 0);
        const auto restore = qScopeGuard([&] {
            ::chmod(folder.toLocal8Bit().constData(), 0700);
            QDir(folder).removeRecursively();
            SetResultsFilePath(FDir.Results().toStdString());
        });
        SetResultsFilePath((folder + QStringLiteral("/Rezult.rzt")).toStdString(), true);
        ResetJournal();
        QStringList told;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&told] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told << box->objectName();
                box->accept();
            }
        });
        poll.start(20);

        QPointer<TExerciseForm> w = Open(velarin::ekDigits, Length, true);
        Play().SetCounters(velarin::ekDigits, {1, 1});
        PlayToTheEnd(w);
        QCoreApplication::processEvents();
        const int hits = w->Test()->Hits();
        QVERIFY(w->TestResult()->isVisible());
        QCOMPARE(Play().Counters(velarin::ekDigits).Hits, 1 + hits);
        QCOMPARE(Play().Counters(velarin::ekDigits).Cards, 1 + Length);
        w->MenuItem()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(Play().Counters(velarin::ekDigits).Cards, 1 + Length);
        QVERIFY2(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), "nothing written there");
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u',')));   // the journal's box has said it, once
    }

    // By keys alone: the options answer as in the exercise; at the end the
    // focus is on the result, whose text the caret can select, and F2 speaks it.
    void the_keys_play_a_test_to_its_result_data()
    {
        QTest::addColumn<QString>("window");
        for (const TWindowCase& w : Families)
            QTest::newRow(w.Name) << QString::fromLatin1(w.Name);
    }
    void the_keys_play_a_test_to_its_result()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(WindowCase(Families, window).Kind, Length, true);
        QVERIFY(QTest::qWaitForWindowActive(FFrame.get()));
        const auto type = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : FFrame.get(), key, modifiers);
        };
        // The digits hold the focus from the start; the picture buttons are
        // one Tab away.
        if (!w->OptionButtons().contains(qobject_cast<QAbstractButton*>(QApplication::focusWidget())))
            type(Qt::Key_Tab);
        QVERIFY(w->OptionButtons().contains(qobject_cast<QAbstractButton*>(QApplication::focusWidget())));
        type(Qt::Key_F2);
        QCOMPARE(Spoken(), QStringLiteral("Ответов пока нет. Проверка: карта 1 из 5."));
        for (int card = 1; card <= Length; ++card) {
            type(Qt::Key_Space);
            QCOMPARE(w->Test()->Cards(), card);
            // Before its end a test is judged on nothing: its length was
            // fixed, and a figure on part of it would be one more chance for luck.
            if (card == 2) {
                type(Qt::Key_F2);
                QVERIFY2(Spoken().endsWith(QStringLiteral("Сравнение с угадыванием — в конце проверки: её длина задана "
                                                          "заранее. Проверка: карта 3 из 5.")),
                         qPrintable(Spoken()));
                QVERIFY2(!Spoken().contains(QStringLiteral("Вероятность")) && !Spoken().contains(QStringLiteral("Вряд")),
                         qPrintable(Spoken()));
            }
        }
        // At its end its exact figure and verdict, as the result says them.
        const QStringList tip = w->Gauge()->toolTip().split(QLatin1Char('\n'));
        QVERIFY2(w->TestResult()->toPlainText().contains(tip.at(3) + QLatin1Char(' ') + tip.at(4)), qPrintable(tip.join(u'|')));
        QCOMPARE(QApplication::focusWidget(), w->TestResult());
        // Tab finds nothing else to go to.
        type(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->TestResult());
        type(Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(w->TestResult()->textCursor().hasSelection());
        QTest::keyClick(w->TestResult(), Qt::Key_F2);
        QCOMPARE(Spoken(), w->TestResult()->toPlainText());
        QCOMPARE(w->TestResult()->accessibleName(), QStringLiteral("Итог проверки"));
    }

    // Every length a test may have, for every number of options: at the
    // least hits each verdict needs (and one fewer) the result's figure reads
    // below its level, "1 из K" above 100 at 1 %, and the gauge's tooltip
    // at the end gives the figure and verdict the result gives.
    void the_verdicts_agree_with_their_figures_at_every_length_data()
    {
        QTest::addColumn<int>("options");
        QList<int> seen;
        for (const TExerciseRow& row : Exercises)
            if (const int options = Options(row.Kind); !seen.contains(options)) {
                seen << options;
                QTest::addRow("%d options", options) << options;
            }
    }
    void the_verdicts_agree_with_their_figures_at_every_length()
    {
        QFETCH(int, options);
        // The number a figure reads as, "4,9996 % (…)" → 4.9996, "1 из 100,04" → 100.04.
        const auto number = [](const QString& text, const QString& before) {
            const qsizetype at = text.indexOf(before);
            if (at < 0)
                return -1.0;
            QString digits;
            for (qsizetype i = at + before.size(); i < text.size() && (text[i].isDigit() || text[i] == u','); ++i)
                digits += text[i] == u',' ? QLatin1Char('.') : text[i];
            return digits.toDouble();
        };
        QStringList wrong;
        for (int n = velarin::TestMinLength; n <= velarin::TestMaxLength; ++n) {
            const velarin::TNeededHits needed = velarin::NeededHits(n, options);
            for (const std::int64_t hits : {needed.At5 - 1, needed.At5, needed.At1 - 1, needed.At1}) {
                if (hits < 0 || hits > n)
                    continue;
                const QString result = TTestPanel::ResultText(hits, n, options);
                const QString figureLine = QStringLiteral("Вероятность наугад угадать %1 или больше из %2: ").arg(hits).arg(n);
                const double percent = number(result, figureLine);
                const QString tip = ChanceTip(QStringLiteral("Проверка"), velarin::ScoreChance({hits, n, options}), {},
                                              TChanceWords::TestEnd);
                const QStringList tipLines = tip.split(QLatin1Char('\n'));
                const QString tipVerdict = tipLines.size() > 5 ? tipLines.at(5) : QString();
                const bool at5 = hits >= needed.At5, at1 = hits >= needed.At1;
                const QString verdict = at1   ? QStringLiteral("Наугад так бывает реже чем в 1\u00A0% случаев: вряд ли это везение.")
                                        : at5 ? QStringLiteral("Наугад так бывает реже чем в 5\u00A0% случаев: вряд ли это везение.")
                                              : QString();
                const auto fail = [&](const char* what) {
                    wrong << QStringLiteral("%1 of %2: %3\n%4").arg(hits).arg(n).arg(QLatin1String(what), result);
                };
                if (percent < 0)
                    fail("no figure");
                else if (at5 != (percent < 5))
                    fail("the figure reads on the wrong side of 5 %");
                else if (at1 != (percent < 1))
                    fail("the figure reads on the wrong side of 1 %");
                else if (at1 && !(number(result, QStringLiteral("(1 из ")) > 100))
                    fail("1 in K reads as 1 in 100 or more likely");
                else if (!verdict.isEmpty() && !result.endsWith(verdict))
                    fail("the result's verdict");
                else if (QString(tipVerdict).replace(QStringLiteral(" %"), QStringLiteral("\u00A0%")) != verdict)
                    fail("the tooltip's verdict");
                else if (!result.contains(QString(tipLines.at(4)).chopped(1).replace(QStringLiteral(" %"), QStringLiteral("\u00A0%"))))
                    fail("the tooltip's figure");
                if (wrong.size() >= 5)
                    QFAIL(qPrintable(wrong.join(QStringLiteral("\n\n"))));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n\n"))));
    }

    // The count and the result lie on free ground in each of the six
    // windows, at the longest count and score, and the result reads without
    // scrolling whatever its numbers.
    void the_test_words_cover_nothing_data()
    {
        QTest::addColumn<int>("kind");
        for (const TExerciseRow& row : Exercises)
            QTest::newRow(row.WindowClass) << static_cast<int>(row.Kind);
    }
    void the_test_words_cover_nothing()
    {
        QFETCH(int, kind);
        const auto k = static_cast<velarin::TExerciseKind>(kind);
        TExerciseForm* w = Open(k, Length, false);
        const QRect design(QPoint(0, 0), TMainForm::ClientSize);
        const auto longest = [w](const QString& count) {
            for (const char* value : {"Label3", "Label4", "Label6"}) {
                auto* label = w->findChild<QLabel*>(QLatin1String(value));
                label->setText(QString::number(velarin::TestMaxLength));
                label->adjustSize();
            }
            w->TestLabel()->setText(count);
            w->TestLabel()->adjustSize();
        };
        longest(QStringLiteral("Проверка: карта %1 из %1").arg(velarin::TestMaxLength));
        QVERIFY(design.contains(PlaceIn(w, w->TestLabel())));
        QVERIFY2(Covered(w, w->TestLabel()).isEmpty(), qPrintable(Covered(w, w->TestLabel()).join(u',')));

        PlayToTheEnd(w);
        longest(QStringLiteral("Проверка окончена: %1 из %1").arg(velarin::TestMaxLength));
        QVERIFY(design.contains(PlaceIn(w, w->TestLabel())));
        QVERIFY2(Covered(w, w->TestLabel()).isEmpty(), qPrintable(Covered(w, w->TestLabel()).join(u',')));
        QVERIFY(design.contains(PlaceIn(w, w->TestResult())));
        QVERIFY2(Covered(w, w->TestResult()).isEmpty(), qPrintable(Covered(w, w->TestResult()).join(u',')));

        const int n = velarin::TestMaxLength, options = Options(k);
        for (const int hits : {0, n / options, n / 2, n}) {
            w->TestResult()->setPlainText(TTestPanel::ResultText(hits, n, options));
            QCoreApplication::processEvents();
            QVERIFY2(w->TestResult()->verticalScrollBar()->maximum() == 0, qPrintable(QString::number(hits)));
        }
    }

    // On a dark desktop the result is the window's light text on its dark
    // ground, also when the desktop turns dark after the result appeared.
    void the_result_reads_on_a_dark_desktop()
    {
        TExerciseForm* w = Open(velarin::ekEmotions, Length, true);
        PlayToTheEnd(w);
        QApplication::setPalette(Dark());
        QCoreApplication::processEvents();
        const QPalette result = w->TestResult()->palette();
        QCOMPARE(result.color(QPalette::Base), w->palette().color(QPalette::Window));
        QCOMPARE(result.color(QPalette::Text), w->palette().color(QPalette::WindowText));
        QVERIFY(look::Contrast(result.color(QPalette::Text), result.color(QPalette::Base)) >= look::TextContrast);
        QVERIFY(look::RelativeLuminance(result.color(QPalette::Base)) < 0.1);
    }

    // Not a test: with VELARIN_SHOTS set, pictures of the frame with a test
    // for the README (run under Xvfb, and again with QT_SCALE_FACTOR=2).
    void screenshots()
    {
        const QString shots = qEnvironmentVariable("VELARIN_SHOTS");
        if (shots.isEmpty())
            QSKIP("VELARIN_SHOTS names no folder");
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
        struct TShot {
            const char* Name;
            velarin::TExerciseKind Kind;
            int Length;
            bool Feedback, Dark, ToTheEnd;
        };
        const TShot list[] = {
            {"colour", velarin::ekColours, 25, true, false, true},
            {"figures-hidden", velarin::ekFigures, 24, false, false, false},
            {"figures", velarin::ekFigures, 24, false, false, true},
            {"digits", velarin::ekDigits, 10, true, false, true},
            {"emotions", velarin::ekEmotions, 25, true, false, true},
            {"black-and-white", velarin::ekBlackWhite, 50, true, false, true},
            {"grey", velarin::ekGreyBlackWhite, 10, true, false, true},
            {"colour-dark", velarin::ekColours, 25, true, true, true},
            {"emotions-dark", velarin::ekEmotions, 25, false, true, true},
        };
        for (const TShot& s : list) {
            QApplication::setPalette(s.Dark ? Dark() : QApplication::style()->standardPalette());
            TExerciseForm* w = Open(s.Kind, s.Length, s.Feedback);
            if (s.ToTheEnd)
                PlayToTheEnd(w);
            else
                for (int i = 0; i < 7; ++i)
                    QTest::mouseClick(TopOption(w), Qt::LeftButton);
            QTest::qWait(50);
            QVERIFY(FFrame->grab().save(QStringLiteral("%1/test-%2-x%3.png").arg(shots, QLatin1String(s.Name), scale)));
            FFrame.reset();
            ResetJournal();
        }
    }
};

QTEST_MAIN(TestTestMode)
#include "ui_test_mode.moc"
