/*
 * Passes the windows' journal calls on to Play(), which holds the writer, while the file's path is
 * derived from ResultsFilePath(). The exit and the totals ask JournalIfMade() instead of
 * Journal(), so that neither makes a writer just to find nothing pending. The totals are read from
 * the file, not from the writer, hence the flush before reading.
 */
#include "ui/files/journalfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <memory>

#include "ui/common/messagebox.h"
#include "ui/common/messages.h"
#include "ui/files/play.h"
#include "ui/files/resultsfile.h"


std::string JournalFilePath() { return velarin::JournalPathBeside(ResultsFilePath()); }

velarin::TJournal& Journal() { return Play().Journal(); }

void ResetJournal() { Play().ResetJournal(); }

void CloseJournalAtExit(QWidget* parent, int waitMs)
{
    const velarin::TJournal* writer = Play().JournalIfMade();
    if (!writer || writer->Pending() == 0)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const velarin::TJournalClosing closing = Play().CloseJournal(waitMs);
    // Restored before the box below, which would otherwise open under the wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (closing.LostAnswers == 0)
        return;
    AskMessageBox(QMessageBox::Warning, JournalLossText(closing.Status, closing.LostAnswers), QMessageBox::Ok, parent,
                  "JournalLossBox");
}

std::optional<velarin::TJournalTotals> JournalTotalsIfAny()
{
    // What this process still holds for another copy goes in first.
    if (velarin::TJournal* writer = Play().JournalIfMade(); writer && writer->Pending() != 0)
        writer->Flush(0);
    // Every answer is read to be counted.
    const velarin::TJournalTotalsRead read = velarin::ReadJournalTotals(JournalFilePath());
    if (!read.Status.Ok)
        return std::nullopt;
    return read.Totals;
}
