#include "ui/journal/journalcsv.h"

#include <QSaveFile>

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
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        out.Message = CsvWriteFailureText(file, target);
        return out;
    }
    std::string block = velarin::CsvHeader();
    bool ok = true, cancelled = false;
    qint64 written = 0;
    const auto flush = [&] {
        if (file.write(block.data(), static_cast<qint64>(block.size())) != static_cast<qint64>(block.size()))
            ok = false;
        block.clear();
    };
    const velarin::TJournalStatus read = velarin::ForEachAnswer(
        journal, choice,
        [&](const velarin::TAnswerRecord& a) {
            velarin::AppendCsvRow(block, a);
            if (block.size() >= BlockBytes)
                flush();
            if (++written % ProgressEvery == 0 && progress && !progress(written))
                cancelled = true;
            return ok && !cancelled;
        });
    if (cancelled) {
        file.cancelWriting();
        out.Result = TCsvExport::Cancelled;
        return out;
    }
    if (const QString fault = JournalFaultText(read, QString::fromStdString(journal)); !fault.isEmpty()) {
        file.cancelWriting();
        out.Message = fault;
        return out;
    }
    if (ok)
        flush();
    if (!ok || !file.commit()) {
        out.Message = CsvWriteFailureText(file, target);
        return out;
    }
    out.Result = TCsvExport::Written;
    return out;
}
