// The application object: the title rule and exceptions escaping handlers.

#include "ui/files/play.h"
#include "ui/frame/velarinapp.h"

#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <new>
#include <stdexcept>
#include <sys/resource.h>

#include "ui/common/childform.h"
#include "ui/common/language.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/exerciseform.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"

namespace {

// Throws from its event handler for every user event, counts the rest.
class TThrower : public QObject
{
public:
    int Handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("Обращение по неверному адресу");
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++Handled;
            return true;
        }
        if (event->type() == QEvent::Type(QEvent::User + 2))
            throw 42;
        return QObject::event(event);
    }
};

// A window that throws while it is built, half made: 0 runs out of memory,
// 1 fails with an English text of its own.
int OpenerFault = 0;
class TFormFaulty : public TChildForm
{
public:
    TFormFaulty() : TChildForm(QStringLiteral("Сбой"), QSize(100, 100))
    {
        if (OpenerFault == 0)
            throw std::bad_alloc();
        throw std::runtime_error("std::bad_alloc");
    }
};
QPointer<TFormFaulty> FormFaulty;
TChildForm* ThrowingOpener() { return OpenWindow(FormFaulty); }

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    // First, while no window has been shown: the application speaks the
    // desktop's language from its construction on, Qt's own buttons too, so
    // a message box before the first frame has them in that language.
    void languageIsSetBeforeAnyWindow()
    {
        QCOMPARE(CurrentLanguage(), SystemLanguage());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 CurrentLanguage() == TLanguage::Russian ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
    }

    void titleIsTheFileNameCutAtTheFirstDotWithTheRestLowerCased_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("dos name") << "VELARIN.EXE" << "Velarin";
        QTest::newRow("plain lower case") << "velarin" << "velarin";
        QTest::newRow("several dots") << "my.App.tar" << "my";
        QTest::newRow("cyrillic") << "ВЕЛАРИН.exe" << "Веларин";
        QTest::newRow("with directory") << "/opt/Programs.d/VelArin" << "Velarin";
        QTest::newRow("mixed case kept first") << "vELARIN.bin" << "velarin";
        QTest::newRow("digits and signs untouched") << "V2-BETA_X.exe" << "V2-beta_x";
        QTest::newRow("starts with a dot") << "/usr/bin/.hidden" << "";
        QTest::newRow("single letter") << "Q" << "Q";
    }
    void titleIsTheFileNameCutAtTheFirstDotWithTheRestLowerCased()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void applicationUsesTheRuleForItsOwnName()
    {
        auto* app = qobject_cast<TVelarinApp*>(QCoreApplication::instance());
        QVERIFY(app);
        QCOMPARE(app->Title(), ApplicationTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(QCoreApplication::applicationName(), app->Title());
        QVERIFY(!QApplication::windowIcon().isNull());
    }

    void exceptionInAHandlerIsShownAndTheLoopCarriesOn_data()
    {
        QTest::addColumn<int>("throwing");
        QTest::addColumn<QString>("message");
        QTest::newRow("standard exception") << int(QEvent::User) << QStringLiteral("Обращение по неверному адресу");
        QTest::newRow("anything else") << int(QEvent::User + 2) << QStringLiteral("Неизвестная ошибка.");
    }
    void exceptionInAHandlerIsShownAndTheLoopCarriesOn()
    {
        QFETCH(int, throwing);
        QFETCH(QString, message);
        auto* app = qobject_cast<TVelarinApp*>(QCoreApplication::instance());
        QList<QPair<QString, QString>> shown;
        app->SetReporter([&](const QString& caption, const QString& text) { shown.append({caption, text}); });

        TThrower target;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(throwing)));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::processEvents();
        app->SetReporter({});

        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, QStringLiteral("Веларин"));
        QCOMPARE(shown.first().second, message);
        QCOMPARE(target.Handled, 2);
    }

    void windowThatThrowsWhileBuiltIsReportedInRussianAndNotShown_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("out of memory") << 0 << QStringLiteral("Окно не открыто: недостаточно памяти.");
        QTest::newRow("any other exception")
            << 1 << QStringLiteral("Окно не открыто из-за внутренней ошибки программы.");
    }
    void windowThatThrowsWhileBuiltIsReportedInRussianAndNotShown()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        auto* app = qobject_cast<TVelarinApp*>(QCoreApplication::instance());
        QList<QPair<QString, QString>> shown;
        app->SetReporter([&](const QString& caption, const QString& text) { shown.append({caption, text}); });
        TMainForm frame;
        const QList<QAction*> items = frame.menuBar()->actions();
        OpenerFault = fault;
        frame.Open(ThrowingOpener);
        app->SetReporter({});

        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, QStringLiteral("Веларин"));
        QCOMPARE(shown.first().second, message);
        QVERIFY(frame.Client()->subWindowList().isEmpty());
        QVERIFY(!FormFaulty);                          // nothing names the half-made window
        QCOMPARE(frame.menuBar()->actions(), items);   // the frame's menu stays usable
    }

    // The same when the window is built but cannot be readied (made a
    // test): it is destroyed unseen, and its class's reference with it.
    void windowThatThrowsWhileReadiedIsReportedAndNotShown_data()
    {
        windowThatThrowsWhileBuiltIsReportedInRussianAndNotShown_data();
    }
    void windowThatThrowsWhileReadiedIsReportedAndNotShown()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        auto* app = qobject_cast<TVelarinApp*>(QCoreApplication::instance());
        QList<QPair<QString, QString>> shown;
        app->SetReporter([&](const QString& caption, const QString& text) { shown.append({caption, text}); });
        TMainForm frame;
        QPointer<TChildForm> readied;
        frame.Open(OpenFormCveta, [&](TChildForm& child) {
            readied = &child;
            if (fault == 0)
                throw std::bad_alloc();
            throw std::runtime_error("no test");
        });
        app->SetReporter({});

        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().second, message);
        QVERIFY(frame.Client()->subWindowList().isEmpty());
        QVERIFY(!readied);   // destroyed, and so no reference names it
    }

    // Ending a colours run of 1 of 2 into `before`, under a file-size limit of
    // `sizeLimit` bytes (0: none): the text of the box shown, if any.
    static QString EndRunShowing(const QString& path, const QByteArray& before, rlim_t sizeLimit)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(before) != before.size())
            return QStringLiteral("(no file)");
        file.close();
        SetResultsFilePath(path.toStdString());
        Play().SetCounters(velarin::ekColours, {1, 2});
        QPointer<TExerciseForm> w = static_cast<TExerciseForm*>(OpenFormCveta());
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        rlimit old {};
        ::getrlimit(RLIMIT_FSIZE, &old);
        if (sizeLimit) {
            const rlimit limit{sizeLimit, old.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        w->N1Click();
        ::setrlimit(RLIMIT_FSIZE, &old);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete w.data();
        SetResultsFilePath({});
        return shown;
    }

    // The program ignores SIGXFSZ: the save fails with its reason instead of
    // the signal ending the program and the session with it.
    void saveBeyondAFileSizeLimitSaysSoAndTheProgramGoesOn()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Rezult.rzt"));
        const QByteArray before = "1 2 3 4 ";
        const QString shown = EndRunShowing(path, before, 10);
        QVERIFY2(shown.contains(QStringLiteral("Файл слишком велик")), qPrintable(shown));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(Play().Counters(velarin::ekColours).Cards, 2);   // kept for the next save
        Play().SetCounters(velarin::ekColours, {});
    }

    // A damaged file: the run is saved, and the user is told where the old
    // contents went; an undamaged one is saved without a word.
    void damagedFileIsKeptAndTheUserToldWhere_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("told");
        QTest::newRow("a stray letter") << QByteArray("4 8 x 9") << true;
        QTest::newRow("a whole file") << QByteArray("4 8 4 8 ") << false;
    }
    void damagedFileIsKeptAndTheUserToldWhere()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Rezult.rzt"));
        const QString shown = EndRunShowing(path, before, 0);
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("Rezult.rzt.bad-*")}, QDir::Files);
        QCOMPARE(kept.size(), told ? 1 : 0);
        QCOMPARE(shown.isEmpty(), !told);
        if (told) {
            QVERIFY2(shown.contains(dir.filePath(kept.first())), qPrintable(shown));
            QVERIFY2(shown.startsWith(QStringLiteral("В файле результатов было записано что-то кроме чисел")),
                     qPrintable(shown));
        }
        QCOMPARE(Play().Counters(velarin::ekColours).Cards, 0);   // saved
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TVelarinApp app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_frame_app.moc"
