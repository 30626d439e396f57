// The journal as the windows use it: every answer of a window written as it
// is made, one message per window at most when the journal fails, and the
// statistics' all-runs tooltips counting the journal's answers.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/files/play.h"
#include "ui/statistics/barchart.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/exerciseform.h"
#include "ui/statistics/formstatistica.h"
#include "core/journal/journal.h"
#include "ui/files/journalfile.h"
#include "ui/common/openers.h"
#include "core/results/results.h"
#include "core/files/privatefolder.h"
#include "core/chance/anytime.h"
#include "core/chance/statistics.h"
#include "ui/common/chancetext.h"
#include "ui_support.h"

using namespace velarin::uitesting;

namespace {

constexpr int DigitOptions = 10;

QList<QMessageBox*> JournalBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == QLatin1String("JournalErrorBox"))
            boxes << box;
    return boxes;
}

// Answers the next modal box as soon as it is up, keeping its text; the
// watch ends with it, or when the returned timer is deleted.
QTimer* AnswerNextModal(QString& text)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &text] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->accept();
            poll->deleteLater();
        }
    });
    poll->start(20);
    return poll;
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

    TScratchResults FDir;
    std::unique_ptr<TExerciseForm> FWindow;

    TExerciseForm* OpenDigits()
    {
        FWindow.reset(static_cast<TExerciseForm*>(OpenFormCifra()));
        FWindow->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(FWindow.get());
        return FWindow.get();
    }
    std::string JournalPath() const { return FDir.FilePath(QStringLiteral("journal.sqlite")).toStdString(); }

private slots:
    void init()
    {
        QVERIFY(FDir.IsValid());
        ResetJournal();
        FDir.StartRun(1'700'000'000);
        QFile::remove(FDir.FilePath(QStringLiteral("journal.sqlite")));
    }
    void cleanup()
    {
        FWindow.reset();
        qDeleteAll(JournalBoxes());
        ResetJournal();
        for (const QString& name : QDir(FDir.FilePath({})).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            QFile::remove(FDir.FilePath(name));
            QDir(FDir.FilePath(name)).removeRecursively();
        }
        SetResultsFilePath({});
    }

    // The cards the window showed are the ones in the journal, the choice as
    // clicked, the thinking time from the window's showing, and the end with
    // its save.
    void answersOfAWindowAreWrittenAsTheyAreMade()
    {
        TExerciseForm* w = OpenDigits();
        struct TStep {
            int Chosen, Drawn;
        };
        const TStep steps[] = {{3, 3}, {4, 9}, {0, 7}};
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            QTest::qWait(30);
            PrepareDraw(DigitOptions, steps[i].Drawn);
            w->Answer(steps[i].Chosen);
            SQLite::Database db(JournalPath(), SQLite::OPEN_READONLY);
            QCOMPARE(db.execAndGet("SELECT count(*) FROM answers").getInt(), static_cast<int>(i + 1));
        }
        w->N1Click();
        QVERIFY(JournalBoxes().isEmpty());

        SQLite::Database db(JournalPath(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT number, chosen, drawn, think_ms FROM answers ORDER BY number");
        for (const TStep& s : steps) {
            QVERIFY(q.executeStep());
            QCOMPARE(q.getColumn(1).getInt(), s.Chosen);
            QCOMPARE(q.getColumn(2).getInt(), s.Drawn);
            QVERIFY2(q.getColumn(3).getInt() >= 25, "the thinking time is measured");
        }
        QVERIFY(!q.executeStep());
        SQLite::Statement run(db, "SELECT kind, ended_ms IS NOT NULL, saved FROM runs");
        QVERIFY(run.executeStep());
        QCOMPARE(run.getColumn(0).getInt(), static_cast<int>(velarin::ekDigits));
        QCOMPARE(run.getColumn(1).getInt(), 1);
        QCOMPARE(run.getColumn(2).getInt(), 1);
        // "Rezult.rzt" as ever.
        QCOMPARE(velarin::LoadResults(FDir.Results().toStdString())[velarin::Slot(velarin::ekDigits, velarin::TotalCards)], 3);
    }

    void atMostOneMessagePerWindow_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("words");
        QTest::newRow("folder at the path") << "folder" << "папка";
        QTest::newRow("pipe at the write-ahead log") << "wal pipe" << "не обычный файл";
        QTest::newRow("newer journal") << "newer" << "более новой версией";
        QTest::newRow("damaged journal") << "damaged" << "переименован в";
    }
    void atMostOneMessagePerWindow()
    {
        QFETCH(QString, fault);
        QFETCH(QString, words);
        const std::string path = JournalPath();
        if (fault == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(QString::fromStdString(path)));
        } else if (fault == QLatin1String("wal pipe")) {
            SQLite::Database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            QCOMPARE(::mkfifo((path + "-wal").c_str(), 0600), 0);
        } else if (fault == QLatin1String("newer")) {
            SQLite::Database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE).exec("PRAGMA user_version = 7");
        } else {
            QFile f(QString::fromStdString(path));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'x'));
        }

        TExerciseForm* w = OpenDigits();
        for (int i = 0; i < 4; ++i)
            w->Answer(i);
        QCoreApplication::processEvents();
        QList<QMessageBox*> boxes = JournalBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0]->text().contains(QString::fromStdString(path)), qPrintable(boxes[0]->text()));
        QVERIFY2(boxes[0]->text().contains(words), qPrintable(boxes[0]->text()));
        QVERIFY(!boxes[0]->isModal());
        if (fault == QLatin1String("damaged"))
            QVERIFY(boxes[0]->text().contains(QString::fromStdString(path) + QStringLiteral(".damaged-")));
        if (fault == QLatin1String("wal pipe"))
            QVERIFY2(boxes[0]->text().contains(QString::fromStdString(path) + QStringLiteral("-wal")),
                     qPrintable(boxes[0]->text()));
        boxes[0]->close();

        // Ending the window: no second word about the same journal, and the
        // results file is saved as before.
        PrepareDraw(DigitOptions, 2);
        w->Answer(2);
        w->N1Click();
        QCoreApplication::processEvents();
        QCOMPARE(JournalBoxes().size(), 0);
        QCOMPARE(velarin::LoadResults(FDir.Results().toStdString())[velarin::Slot(velarin::ekDigits, velarin::LastCards)], 5);

        // A new window may say it once again, where the fault is still there.
        if (fault != QLatin1String("damaged")) {
            TExerciseForm* next = OpenDigits();
            next->Answer(1);
            next->Answer(1);
            QCoreApplication::processEvents();
            QCOMPARE(JournalBoxes().size(), 1);
        }
    }

    // A data folder that others may write to (or another user's): one message,
    // naming the folder, at the first answer; the end says nothing more, and
    // neither the results nor the journal are written there.
    void sharedDataFolderIsToldOnceAndNothingIsWritten()
    {
        const QString folder = FDir.FilePath(QStringLiteral("velarin"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0777), 0);
        SetResultsFilePath((folder + QStringLiteral("/Rezult.rzt")).toStdString(), true);
        ResetJournal();

        TExerciseForm* w = OpenDigits();
        PrepareDraw(DigitOptions, 4);
        w->Answer(4);
        w->Answer(1);
        QCoreApplication::processEvents();
        QList<QMessageBox*> boxes = JournalBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0]->text().contains(folder + QLatin1Char('\n')), qPrintable(boxes[0]->text()));
        QVERIFY2(boxes[0]->text().contains(QStringLiteral("другому пользователю")), qPrintable(boxes[0]->text()));
        boxes[0]->close();

        // Any box the end shows is answered and kept, so that it fails the test instead of hanging it.
        QString text;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&text] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text += box->text();
                box->accept();
            }
        });
        poll.start(20);
        w->N1Click();
        QCoreApplication::processEvents();
        poll.stop();
        QVERIFY2(text.isEmpty(), qPrintable(text));
        QCOMPARE(JournalBoxes().size(), 0);
        QVERIFY2(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), "nothing written there");
        QCOMPARE(Play().Counters(velarin::ekDigits).Hits, 1);   // kept, as after any failed save
        ::chmod(folder.toLocal8Bit().constData(), 0700);
    }

    // Held by another copy: the answers wait without a word; the end waits a
    // little longer and then says so once, and nothing is lost.
    void journalHeldByAnotherCopyIsToldOnlyAtTheEnd()
    {
        TExerciseForm* w = OpenDigits();
        w->Answer(1);
        QString text;
        {
            SQLite::Database other(JournalPath(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            w->Answer(2);
            w->Answer(3);
            QCoreApplication::processEvents();
            QVERIFY(JournalBoxes().isEmpty());
            QCOMPARE(Journal().Pending(), 2u);
            AnswerNextModal(text);
            w->N1Click();
            other.exec("ROLLBACK");
        }
        QVERIFY2(text.contains(QStringLiteral("другая копия")), qPrintable(text));
        QVERIFY(Journal().Flush(100).Ok);
        SQLite::Database db(JournalPath(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM answers").getInt(), 3);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM runs WHERE ended_ms IS NOT NULL").getInt(), 1);
    }

    // At exit another copy keeps the journal past the wait: the answers that
    // could not be written are lost, and one box says how many. With nothing
    // left waiting the program closes without a word.
    void exitTellsHowManyAnswersWereLost()
    {
        TExerciseForm* w = OpenDigits();
        w->Answer(1);
        QString text;
        {
            SQLite::Database other(JournalPath(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            w->Answer(2);
            w->Answer(3);
            AnswerNextModal(text);
            CloseJournalAtExit(nullptr, 100);
            other.exec("ROLLBACK");
        }
        QVERIFY2(text.contains(QStringLiteral("не записано ответов: 2.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("другая копия")), qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(JournalPath())), qPrintable(text));

        OpenDigits()->Answer(4);
        QString none;
        QPointer<QTimer> watch(AnswerNextModal(none));
        CloseJournalAtExit(nullptr, 100);
        QCoreApplication::processEvents();
        delete watch;
        QVERIFY2(none.isEmpty(), qPrintable(none));
        SQLite::Database db(JournalPath(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("SELECT count(*) FROM answers").getInt(), 2);
    }

    // Another copy of the user's kept its turn to set a damaged journal aside
    // past the wait: the answers wait without a word, and the box at exit says
    // what held them, naming the folder (no longer "another copy is using it"
    // over an empty line).
    void exitNamesTheFolderWhereAnotherCopyWasSettingTheJournalAside()
    {
        QFile damaged(QString::fromStdString(JournalPath()));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();
        const QString folder = FDir.FilePath({});
        std::optional<velarin::TFolderLock> turn;
        turn.emplace(folder.toStdString(), "journal", velarin::TFolderLock::TMode::Alone, 0);
        QVERIFY(turn->Held());
        TExerciseForm* w = OpenDigits();
        w->Answer(1);
        w->Answer(2);
        QCoreApplication::processEvents();
        QVERIFY(JournalBoxes().isEmpty());
        QString text;
        AnswerNextModal(text);
        CloseJournalAtExit(nullptr, 100);
        turn.reset();
        QVERIFY2(text.contains(QStringLiteral("не записано ответов: 2.")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("переименовывала повреждённый дневник в папке\n")
                               + QDir::toNativeSeparators(QDir::cleanPath(folder))),
                 qPrintable(text));
        QVERIFY2(text.contains(QString::fromStdString(JournalPath())), qPrintable(text));
    }

    // A small journal: digits 5 of 21, colours 3 of 8 (one run never ended).
    // The all-runs bars gain a line each, the overall one pooled; the bars
    // themselves and the last-run tips keep to "Rezult.rzt".
    void allRunsTipsGainTheJournalsLine()
    {
        {
            velarin::TJournal journal(JournalPath());
            const auto digits = journal.BeginRun(velarin::ekDigits);
            for (int i = 0; i < 21; ++i)
                journal.Answer(digits, i < 5 ? 1 : 2, 1, 100);
            journal.EndRun(digits, true);
            const auto colours = journal.BeginRun(velarin::ekColours);
            for (int i = 0; i < 8; ++i)
                journal.Answer(colours, i < 3 ? 0 : 1, 0, 100);
        }
        QFile results(FDir.Results());
        QVERIFY(results.open(QIODevice::WriteOnly));
        results.write("0 0 0 0 0 0 0 0 0 0 0 0 5 21 5 21 ");
        results.close();

        std::unique_ptr<TChildForm> window(OpenFormStatistica());
        auto* stats = static_cast<TFormStatistica*>(window.get());
        const auto& series = stats->Chart1->Data().Series;
        const auto tip = [&](int s, int category) { return series[s].Points[category].Tip; };
        const auto lastLine = [](const QString& t) { return t.split(QLatin1Char('\n')).last(); };

        // Its figure is the one that holds however long one plays, over each
        // exercise's answers (for the overall bar, every exercise's).
        const velarin::TGuessScore digits{5, 21, 10}, colours{3, 8, 8};
        const velarin::TGuessScore both[] = {digits, colours};
        const QString figure = QStringLiteral("вероятность наугад дойти до такого результата, как бы долго ни играть: ");
        QCOMPARE(lastLine(tip(stats->Series2, velarin::ekDigits)),
                 QStringLiteral("Все ответы в дневнике: 5 верных из 21 (23,8 %); ") + figure
                     + ProbabilityText(velarin::AnytimeProbability(digits), false) + QLatin1Char('.'));
        QCOMPARE(lastLine(tip(stats->Series2, velarin::OverallCategory)),
                 QStringLiteral("Все ответы в дневнике: 8 верных из 29 (27,6 %); ") + figure
                     + ProbabilityText(velarin::AnytimeProbability(both), false) + QLatin1Char('.'));
        QVERIFY(lastLine(tip(stats->Series2, velarin::ekColours)).startsWith(QStringLiteral("Все ответы в дневнике: 3 верных из 8 ")));
        for (const int k : {int(velarin::ekBlackWhite), int(velarin::ekEmotions)})
            QVERIFY(!tip(stats->Series2, k).contains(QStringLiteral("Все ответы в дневнике:")));
        for (int k = 0; k < velarin::CategoryCount; ++k)
            QVERIFY(!tip(stats->Series1, k).contains(QStringLiteral("Все ответы в дневнике:")));
        QCOMPARE(series[stats->Series2].Points[velarin::ekColours].Value, 0.0);
    }

    void withoutAJournalTheTipsAreAsBefore()
    {
        std::unique_ptr<TChildForm> window(OpenFormStatistica());
        auto* stats = static_cast<TFormStatistica*>(window.get());
        for (int k = 0; k < velarin::CategoryCount; ++k)
            QVERIFY(!stats->Chart1->Data().Series[stats->Series2].Points[k].Tip.contains(QStringLiteral("Все ответы в дневнике:")));
        // Looking is not writing: no journal is made by the statistics.
        QVERIFY(!QFile::exists(QString::fromStdString(JournalPath())));
    }
};

QTEST_MAIN(TestJournal)
#include "ui_journal.moc"
