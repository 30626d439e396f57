#include "ui/files/journalfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <memory>

#include "ui/common/messagebox.h"
#include "ui/common/messages.h"
#include "ui/files/resultsfile.h"

namespace {
// Destroyed at exit, when it writes what another copy kept it from writing.
std::unique_ptr<velarin::TJournal> Writer;
} // namespace

std::string JournalFilePath() { return velarin::JournalPathBeside(ResultsFilePath()); }

velarin::TJournal& Journal()
{
    // The place is decided once in the program; tests move it between cases.
    if (!Writer || Writer->Path() != JournalFilePath()) {
        Writer.reset();
        // The folder may be the user's data folder that no save has made yet.
        PrepareResultsFolder();
        velarin::TJournalOptions options;
        options.ResultsPath = ResultsFilePath();
        options.ProgramVersion = QCoreApplication::applicationVersion().toStdString();
        options.PrivateFolder = ResultsFolderMustBePrivate();
        Writer = std::make_unique<velarin::TJournal>(JournalFilePath(), std::move(options));
    }
    return *Writer;
}

void ResetJournal() { Writer.reset(); }

void CloseJournalAtExit(QWidget* parent, int waitMs)
{
    if (!Writer || Writer->Pending() == 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    velarin::TJournalClosing closing = Writer->Close(waitMs);
    QGuiApplication::restoreOverrideCursor();
    if (closing.Status.Path.empty())
        closing.Status.Path = Writer->Path();
    Writer.reset();
    if (closing.LostAnswers == 0)
        return;
    AskMessageBox(QMessageBox::Warning, JournalLossText(closing.Status, closing.LostAnswers), QMessageBox::Ok, parent,
                  "JournalLossBox");
}

std::optional<velarin::TJournalTotals> JournalTotalsIfAny()
{
    // What this process still holds for another copy goes in first.
    if (Writer && Writer->Pending() != 0)
        Writer->Flush(0);
    // Every answer is read to be counted.
    const velarin::TJournalTotalsRead read = velarin::ReadJournalTotals(JournalFilePath());
    if (!read.Status.Ok)
        return std::nullopt;
    return read.Totals;
}

bool JournalNeedsTelling(const velarin::TJournalStatus& status, bool runEnded)
{
    if (!status.DamagedAs.empty())
        return true;
    if (status.Ok)
        return false;
    return runEnded
           || (status.Failure != velarin::TJournalFailure::InUse
               && status.Failure != velarin::TJournalFailure::SettingAside);
}
