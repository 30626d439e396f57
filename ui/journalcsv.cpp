/*
 * Exports the journal's chosen answers to a CSV file and words the failures for the user.
 * WriteJournalCsv has ForEachAnswer hand it one record at a time, gathers the rows in a memory
 * block and passes full blocks to a QSaveFile. That class writes to a temporary file and puts it
 * in the target's place on commit, so a cancelled or failed export leaves an existing target as it
 * was.
 */
#include "journalcsv.h"

#include <QDir>
#include <QSaveFile>

#include "journalexport.h"

namespace {
// Rows are gathered and written in blocks of about this many bytes.
constexpr std::size_t BlockBytes = 1 << 16;
// Counted in rows: with 10000 answers the callback runs after row 4096 and row 8192.
constexpr qint64 ProgressEvery = 4096;

QString WriteFailure(const QSaveFile& file, const QString& target)
{
    QString why;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        why = QStringLiteral("нет права на запись в эту папку");
        break;
    case QFileDevice::OpenError:
        why = QStringLiteral("файл не открывается для записи");
        break;
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        why = QStringLiteral("ошибка записи (возможно, диск заполнен)");
        break;
    case QFileDevice::RenameError:
        why = QStringLiteral("готовый файл не удалось поставить на место");
        break;
    default:
        why = file.errorString();
        break;
    }
    return QStringLiteral("Ответы не сохранены в файл «%1»: %2.").arg(QDir::toNativeSeparators(target), why);
}
} // namespace

// None and Missing both give an empty text: a journal that does not exist counts as one without
// answers, not as an error.
QString JournalFaultText(velarin::TJournalFault fault, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (fault) {
    case velarin::TJournalFault::None:
    case velarin::TJournalFault::Missing:
        return {};
    case velarin::TJournalFault::NotRegular:
        return QStringLiteral("Дневник «%1» не прочитан: это не обычный файл.").arg(file);
    case velarin::TJournalFault::Unreadable:
        return QStringLiteral("Дневник «%1» не прочитан: файл не открывается для чтения.").arg(file);
    case velarin::TJournalFault::NotDatabase:
        return QStringLiteral("Дневник «%1» не прочитан: файл повреждён или это не дневник.").arg(file);
    case velarin::TJournalFault::Newer:
        return QStringLiteral("Дневник «%1» записан более новой версией программы; эта версия его не читает.").arg(file);
    case velarin::TJournalFault::Foreign:
        return QStringLiteral("Дневник «%1» не прочитан: в файле нет таблиц дневника.").arg(file);
    }
    return {};
}

// A failure returns with Message filled in and Result left as TCsvOutcome starts out.
TCsvOutcome WriteJournalCsv(const std::string& journal, velarin::TJournalChoice choice, const QString& target,
                            const std::function<bool(qint64)>& progress)
{
    TCsvOutcome out;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        out.Message = WriteFailure(file, target);
        return out;
    }
    std::string block = velarin::CsvHeader();
    bool ok = true, cancelled = false;
    qint64 written = 0;
    const auto flush = [&] {
        // A short write counts as a failure too. It only sets the flag here; the row callback
        // returns it as false, and the commit below is then skipped.
        if (file.write(block.data(), static_cast<qint64>(block.size())) != static_cast<qint64>(block.size()))
            ok = false;
        block.clear();
    };
    std::string detail;
    const velarin::TJournalFault fault = velarin::ForEachAnswer(
        journal, choice,
        [&](const velarin::TAnswerRecord& a) {
            velarin::AppendCsvRow(block, a);
            if (block.size() >= BlockBytes)
                flush();
            // An empty `progress` is allowed. The count includes rows still waiting in the block,
            // not just those on disk.
            if (++written % ProgressEvery == 0 && progress && !progress(written))
                cancelled = true;
            return ok && !cancelled;
        },
        &detail);
    if (cancelled) {
        file.cancelWriting();
        out.Result = TCsvExport::Cancelled;
        return out;
    }
    // A missing journal goes on to the commit and gives a file with the header alone.
    if (fault != velarin::TJournalFault::None && fault != velarin::TJournalFault::Missing) {
        file.cancelWriting();
        out.Message = JournalFaultText(fault, QString::fromStdString(journal));
        return out;
    }
    // The last block is usually below BlockBytes, so the callback has not written it yet.
    if (ok)
        flush();
    // After a failed write commit() is not called, and QSaveFile drops the temporary file when it
    // is destroyed.
    if (!ok || !file.commit()) {
        out.Message = WriteFailure(file, target);
        return out;
    }
    out.Result = TCsvExport::Written;
    return out;
}
