#pragma once
// The application object: names the program, carries its icon, and shows an
// exception that escapes an event handler instead of letting it end the program.

#include <QApplication>
#include <exception>
#include <functional>

// The application's title from the executable's path: the file name without
// its directory and without everything from its first "." on, every letter
// after the first in lower case ("/opt/VELARIN.EXE" gives "Velarin").
QString ApplicationTitle(const QString& executablePath);

class TVelarinApp : public QApplication
{
    Q_OBJECT
public:
    TVelarinApp(int& argc, char** argv);

    // The title computed at start-up: the application's name for the desktop.
    // The error message box, as every box, is titled with the program's name.
    QString Title() const { return FTitle; }

    // An exception escaping a handler is shown and the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the error message box for `error` (or for an unknown exception).
    void ShowException(const std::exception& error);
    void ShowException();
    // The same box for a message of the program's own.
    void ShowError(const QString& text) { Report(text); }

    // Tests only: where the message goes instead of the modal box (caption, text).
    using TReporter = std::function<void(const QString&, const QString&)>;
    void SetReporter(TReporter reporter) { FReporter = std::move(reporter); }

private:
    void Report(const QString& text);

    QString FTitle;
    TReporter FReporter;
};
