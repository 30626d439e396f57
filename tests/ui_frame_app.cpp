// The application object: the title rule and exceptions escaping handlers.

#include "velarinapp.h"

#include <QIcon>
#include <QMdiArea>
#include <QMenuBar>
#include <QtTest>
#include <new>
#include <stdexcept>

#include "childform.h"
#include "mainform.h"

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
    // First, while no window has been shown: the application's icon, which no
    // first frame shows, and other such work wait for a window to be painted.
    void workTheFirstFrameDoesNotNeedWaitsForIt()
    {
        auto* app = qobject_cast<TVelarinApp*>(QCoreApplication::instance());
        QVERIFY(QApplication::windowIcon().isNull());
        int runs = 0;
        app->AfterFirstFrame([&runs] { ++runs; });
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);

        QWidget window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(runs, 1);
        QVERIFY(!QApplication::windowIcon().isNull());

        // Once a frame has been shown, work runs from the loop, once.
        app->AfterFirstFrame([&runs] { ++runs; });
        QCOMPARE(runs, 1);
        QTRY_COMPARE(runs, 2);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 2);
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
        QCOMPARE(shown.first().first, app->Title());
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
        QCOMPARE(shown.first().first, app->Title());
        QCOMPARE(shown.first().second, message);
        QVERIFY(frame.Client()->subWindowList().isEmpty());
        QVERIFY(!FormFaulty);                          // nothing names the half-made window
        QCOMPARE(frame.menuBar()->actions(), items);   // the frame's menu stays usable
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
