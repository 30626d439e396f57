#pragma once
// Saving the journal's answers as a CSV file: written to a temporary file
// beside the target and put in its place only when complete, so a cancelled
// or failed export leaves the chosen name as it was; a symbolic link at the
// chosen name is refused, never written through.

#include <functional>
#include <string>

#include <QString>

#include "core/journal/journalhistory.h"
#include "core/journal/journalseries.h"

enum class TCsvExport { Written, Cancelled, Failed };

struct TCsvOutcome {
    TCsvExport Result = TCsvExport::Failed;
    QString Message;   // for the user, when it failed (ui/common/messages.h)
};

// The answers of `choice` from the journal at `journal` into `target`.
// `progress(answersWritten)` is called every few thousand answers; returning
// false cancels.
TCsvOutcome WriteJournalCsv(const std::string& journal, velarin::TJournalChoice choice, const QString& target,
                            const std::function<bool(qint64)>& progress);
