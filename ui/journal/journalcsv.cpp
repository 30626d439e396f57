#include "ui/journal/journalcsv.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include "ui/exercises/exerciseform.h"
#include "core/journal/journalexport.h"

// The context of these messages in the translation.
class TJournalCsvText
{
    Q_DECLARE_TR_FUNCTIONS(TJournalCsvText)
};

namespace {
// Rows are gathered and written in blocks of about this many bytes.
constexpr std::size_t BlockBytes = 1 << 16;
constexpr qint64 ProgressEvery = 4096;

QString WriteFailure(const QSaveFile& file, const QString& target)
{
    QString why;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        why = TJournalCsvText::tr("нет права на запись в эту папку");
        break;
    case QFileDevice::OpenError:
        why = TJournalCsvText::tr("файл не открывается для записи");
        break;
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
        why = TJournalCsvText::tr("ошибка записи (возможно, диск заполнен)");
        break;
    case QFileDevice::RenameError:
        why = TJournalCsvText::tr("готовый файл не удалось поставить на место");
        break;
    default:
        why = file.errorString();
        break;
    }
    return TJournalCsvText::tr("Ответы не сохранены в файл «%1»: %2.").arg(QDir::toNativeSeparators(target), why);
}
} // namespace

QString JournalFaultText(const velarin::TJournalStatus& status, const QString& path)
{
    using velarin::TJournalFailure;
    if (status.Ok || status.Failure == TJournalFailure::Missing)
        return {};
    QString why;
    switch (status.Failure) {
    case TJournalFailure::None:
    case TJournalFailure::Missing:
        break;
    case TJournalFailure::NotRegularFile:
        why = TJournalCsvText::tr("это не обычный файл");
        break;
    case TJournalFailure::NotOwnFile:
        why = TJournalCsvText::tr("это файл другого пользователя");
        break;
    case TJournalFailure::SharedFolder:
        why = TJournalCsvText::tr("папка принадлежит другому пользователю или в неё могут записывать другие");
        break;
    case TJournalFailure::InUse:
        why = TJournalCsvText::tr("им сейчас пользуется другая копия программы; откройте дневник чуть позже");
        break;
    case TJournalFailure::Damaged:
        why = TJournalCsvText::tr("файл повреждён или не является дневником программы");
        break;
    case TJournalFailure::Newer:
        why = TJournalCsvText::tr("он записан более новой версией программы, эта версия его не читает");
        break;
    case TJournalFailure::SystemError:
        why = SaveErrorText(status.Error);
        break;
    }
    // The file that refused may be one of SQLite's beside the journal.
    const QString refusing = QString::fromStdString(status.Path);
    if (!refusing.isEmpty() && refusing != path && status.Failure != TJournalFailure::SharedFolder
        && status.Failure != TJournalFailure::InUse && status.Failure != TJournalFailure::Damaged
        && status.Failure != TJournalFailure::Newer)
        why = TJournalCsvText::tr("%1 («%2»)").arg(why, QDir::toNativeSeparators(refusing));
    return TJournalCsvText::tr("Дневник «%1» не прочитан: %2.").arg(QDir::toNativeSeparators(path), why);
}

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
        out.Message = WriteFailure(file, target);
        return out;
    }
    out.Result = TCsvExport::Written;
    return out;
}
