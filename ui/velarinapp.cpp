#include "velarinapp.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <csignal>

#include "language.h"
#include "resultsfile.h"

QString ApplicationTitle(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    name.truncate(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
    return name.left(1) + name.mid(1).toLower();
}

TVelarinApp::TVelarinApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // Under a file-size limit (ulimit -f) a save must fail with EFBIG and say
    // so, not kill the program and the session with it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before any window: every text is translated as it is built.
    UseLanguage(SystemLanguage());
    FTitle = ApplicationTitle(applicationFilePath());
    setApplicationName(FTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icon_app.png")));
    // Pairs the windows with the installed menu entry and its icons (Wayland's
    // app id; the X11 desktops match WM_CLASS against StartupWMClass).
    setDesktopFileName(QStringLiteral(VELARIN_APP_ID));
    DecideResultsFile();
}

bool TVelarinApp::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException();
    }
    return false;
}

void TVelarinApp::ShowException(const std::exception& error)
{
    Report(QString::fromUtf8(error.what()));
}

void TVelarinApp::ShowException()
{
    Report(tr("Неизвестная ошибка."));
}

void TVelarinApp::Report(const QString& text)
{
    if (FReporter)
        FReporter(FTitle, text);
    else
        QMessageBox::critical(activeWindow(), FTitle, text);
}
