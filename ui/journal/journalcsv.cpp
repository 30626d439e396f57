/*
 * Streams the chosen answers from the journal into a CSV file without holding them all in memory.
 * ForEachAnswer hands over one record at a time, rows gather in a block, and flush writes it out.
 * Commit comes last, so a return before it leaves the export uncommitted.
 */
#include "ui/journal/journalcsv.h"

#include "ui/common/messages.h"
#include "core/journal/journalexport.h"

namespace {
// Rows are gathered and written in blocks of about this many bytes.
constexpr std::size_t BlockBytes = 1 << 16;
constexpr qint64 ProgressEvery = 4096;
} // namespace

TCsvOutcome WriteJournalCsv(const std::string& journal, velarin::TJournalChoice choice, const QString& target,
                            const std::function<bool(qint64)>& progress)
{
    TCsvOutcome out;
    // Never through a link at the name: the file it leads to may be anything
    // of the user's (velarin::TExportFile).
    velarin::TExportFile file;
    if (const int error = file.Open(target.toStdString())) {
        out.Message = CsvWriteFailureText(error, file.Step(), target);
        return out;
    }
    int error = 0;
    std::string block = velarin::CsvHeader();
    bool ok = true, cancelled = false;
    qint64 written = 0;
    const auto flush = [&] {
        if ((error = file.Write(block)) != 0)
            ok = false;
        block.clear();
    };
    const velarin::TJournalStatus read = velarin::ForEachAnswer(
        journal, choice,
        [&](const velarin::TAnswerRecord& a) {
            velarin::AppendCsvRow(block, a);
            if (block.size() >= BlockBytes)
                flush();
            // The count goes up before the test, so the first call comes at 4096 answers and the
            // next at 8192; an export of 4000 makes none.
            if (++written % ProgressEvery == 0 && progress && !progress(written))
                cancelled = true;
            return ok && !cancelled;
        });
    if (cancelled) {
        out.Result = TCsvExport::Cancelled;
        return out;
    }
    if (const QString fault = JournalFaultText(read, QString::fromStdString(journal)); !fault.isEmpty()) {
        out.Message = fault;
        return out;
    }
    // The last rows, less than a full block, are still in memory. After a failed write this is
    // skipped, so `error` keeps that failure's code.
    if (ok)
        flush();
    if (ok && (error = file.Commit()) != 0)
        ok = false;
    if (!ok) {
        out.Message = CsvWriteFailureText(error, file.Step(), target);
        return out;
    }
    out.Result = TCsvExport::Written;
    return out;
}
