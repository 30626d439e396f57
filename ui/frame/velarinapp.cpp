#include "ui/frame/velarinapp.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <csignal>

#include "ui/common/language.h"
#include "ui/common/messagebox.h"
#include "ui/files/resultsfile.h"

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
    // Before any window, so every text is translated as it is built (for
    // Russian, the program's own, only Qt's dialogs' buttons).
    UseLanguage(SystemLanguage());
    FTitle = ApplicationTitle(applicationFilePath());
    setApplicationName(FTitle);
    // Set now although no first frame shows it (the frame has its own):
    // without it, building the title page's holder has Qt draw a style's
    // standard icon instead, which costs more than reading this one.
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
        FReporter(ProgramName(), text);
    else
        AskMessageBox(QMessageBox::Critical, text, QMessageBox::Ok, activeWindow(), "ErrorBox");
}
