/*
 * Turns the status structures and error numbers of saving the results, keeping the journal and
 * exporting CSV into Russian source texts, translated through TMessages. The public functions
 * build whole messages by setting a reason into a frame that names the file. Reasons come from a
 * switch over the failure kind, and a plain system error falls through to SaveErrorText, the
 * shared table of errno values. Nothing here keeps state or shows anything; the texts go back to
 * the caller.
 */
#include "ui/common/messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>

// The context of every message in the translation.
class TMessages
{
    // Gives a class that is no QObject a static tr(). The class name is the key of the lookup, so
    // renaming it would cut these texts off from their translations.
    Q_DECLARE_TR_FUNCTIONS(TMessages)
};

namespace {

// Said alike of the results file and of the journal.
QString NotRegularFileText(int error)
{
    // The error number only tells a folder from the other things that are not files; no other
    // value changes the wording.
    return error == EISDIR ? TMessages::tr("Это не обычный файл, а папка") : TMessages::tr("Это не обычный файл");
}

// The folder of the journal at `path`, where copies take turns setting a damaged one aside.
QString JournalFolder(const std::string& path)
{
    // Takes the path of the journal file and drops its last part: "/home/u/data/j.db" gives
    // "/home/u/data". A relative path is resolved against the current directory.
    return QDir::toNativeSeparators(QFileInfo(QString::fromStdString(path)).absolutePath());
}

// Why the journal could not be written, as a sentence.
QString JournalFailureText(const velarin::TJournalStatus& s)
{
    using velarin::TJournalFailure;
    // There is no default label, so a compiler can warn when a new failure kind has no text here.
    switch (s.Failure) {
    case TJournalFailure::None:
    case TJournalFailure::Missing:
    case TJournalFailure::SystemError: break;
    case TJournalFailure::NotRegularFile: return NotRegularFileText(s.Error);
    case TJournalFailure::NotOwnFile:
        return TMessages::tr("Этот файл принадлежит другому пользователю; программа его не трогает");
    case TJournalFailure::SharedFolder: return SharedFolderText(s.Path);
    // This text and the next promise a later write, which is untrue once the program is closing;
    // JournalLossText has its own words for both.
    case TJournalFailure::InUse:
        return TMessages::tr("Дневником сейчас пользуется другая копия программы. "
                             "Ответы будут записаны в него, как только он освободится");
    case TJournalFailure::SettingAside:
        return TMessages::tr("Другая копия программы сейчас переименовывает повреждённый дневник в папке\n%1\n"
                             "Ответы будут записаны, как только она закончит")
            .arg(JournalFolder(s.Path));
    case TJournalFailure::Interrupted:
        return TMessages::tr("Запись в дневник была прервана; он будет исправлен при следующем ответе");
    // The error number here tells why the renaming failed, not what is wrong inside the file.
    case TJournalFailure::Damaged:
        return TMessages::tr("Файл повреждён или не является дневником программы, "
                             "а переименовать его не удалось: %1").arg(SaveErrorText(s.Error));
    case TJournalFailure::Newer:
        return TMessages::tr("Дневник записан более новой версией программы; "
                             "эта версия его не читает и не изменяет");
    }
    return SaveErrorText(s.Error);
}

// Why the journal could not be read, as a clause after "не прочитан:".
QString JournalReadFailureText(const velarin::TJournalStatus& s)
{
    using velarin::TJournalFailure;
    // The same kinds as in JournalFailureText, worded for a reader: where the writing side
    // promises to record the answers later, this one advises opening the journal later.
    switch (s.Failure) {
    case TJournalFailure::None:
    case TJournalFailure::Missing: return {};
    case TJournalFailure::SystemError: break;
    case TJournalFailure::NotRegularFile: return TMessages::tr("это не обычный файл");
    case TJournalFailure::NotOwnFile: return TMessages::tr("это файл другого пользователя");
    case TJournalFailure::SharedFolder:
        return TMessages::tr("папка принадлежит другому пользователю или в неё могут записывать другие");
    case TJournalFailure::InUse:
        return TMessages::tr("им сейчас пользуется другая копия программы; откройте дневник чуть позже");
    case TJournalFailure::SettingAside:
        return TMessages::tr("другая копия программы переименовывает повреждённый дневник в папке «%1»; "
                             "откройте дневник чуть позже")
            .arg(JournalFolder(s.Path));
    case TJournalFailure::Interrupted:
        return TMessages::tr("запись в него была прервана; он будет исправлен при следующем ответе в упражнении");
    case TJournalFailure::Damaged: return TMessages::tr("файл повреждён или не является дневником программы");
    case TJournalFailure::Newer:
        return TMessages::tr("он записан более новой версией программы, эта версия его не читает");
    }
    return SaveErrorText(s.Error);
}

} // namespace

// The text starts with a capital and has no final period, since the messages that use it add their
// own punctuation. CsvWriteFailureText also lowers the first letter.
QString SaveErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return TMessages::tr("Нет прав доступа к этому файлу или папке");
    case EROFS: return TMessages::tr("Диск доступен только для чтения");
    case ENOSPC: return TMessages::tr("На диске нет свободного места");
    case EDQUOT: return TMessages::tr("Превышена дисковая квота");
    case EISDIR: return TMessages::tr("На месте файла находится папка");
    // Saving creates the file if need be, so "no such file" is taken to mean that a folder on the
    // way to it is missing.
    case ENOENT:
    case ENOTDIR: return TMessages::tr("Папка файла не существует");
    case EIO: return TMessages::tr("Ошибка ввода-вывода при работе с диском");
    case ENAMETOOLONG: return TMessages::tr("Слишком длинное имя файла");
    case EMFILE:
    case ENFILE: return TMessages::tr("Открыто слишком много файлов");
    case EFBIG: return TMessages::tr("Файл слишком велик");
    case ELOOP: return TMessages::tr("Символические ссылки на файл замкнуты в круг или их слишком много");
    case ENOMEM: return TMessages::tr("Недостаточно памяти");
    case EBUSY:
    case ETXTBSY: return TMessages::tr("Файл занят другой программой");
    case ESTALE: return TMessages::tr("Файл на сетевом диске стал недоступен");
    // Zero means that no error was recorded; without this case the default would speak of system
    // error number 0.
    case 0: return TMessages::tr("Причина неизвестна");
    // The system's own text would be English on most systems.
    default: return TMessages::tr("Системная ошибка номер %1").arg(error);
    }
}

// Kinds with a cause of their own are worded here; SystemError leaves the switch and is explained
// by its error number. SaveFailedText puts the period after the result.
QString SaveFailureText(const velarin::TSaveStatus& status)
{
    switch (status.Failure) {
    case velarin::TSaveFailure::NotRegularFile: return NotRegularFileText(status.Error);
    case velarin::TSaveFailure::InUse:
        // The counters were kept: ending this exercise again saves the run.
        return TMessages::tr("Файлом сейчас пользуется другая копия программы. "
                             "Результаты будут сохранены при следующем завершении этого упражнения");
    case velarin::TSaveFailure::UnsafeLink:
        return TMessages::tr("На месте файла находится символическая ссылка, которую создал другой пользователь "
                             "в общей папке. По такой ссылке файл не записывается: удалите её");
    case velarin::TSaveFailure::SystemError: break;
    }
    return SaveErrorText(status.Error);
}

QString SaveFailedText(const std::string& path, const velarin::TSaveStatus& status)
{
    // Both values go into one arg call, which fills the places in a single pass. With chained
    // calls a path that itself contains "%2" would have the reason written into it.
    return TMessages::tr("Результаты упражнения не сохранены в файле\n%1\n\n%2.")
        .arg(QString::fromStdString(path), SaveFailureText(status));
}

QString UnconfirmedSaveText(const std::string& path, const velarin::TSaveStatus& status)
{
    // The results were written in this case; the error belongs to flushing UnsyncedFolder, so the
    // text must not call them unsaved.
    return TMessages::tr("Результаты упражнения записаны в файл\n%1\n\nНо система не подтвердила, что они "
                         "дошли до диска: папку\n%2\nне удалось записать на диск.\n\n%3.")
        .arg(QString::fromStdString(path), QString::fromStdString(status.UnsyncedFolder),
             SaveErrorText(status.Error));
}

QString KeptFileText(const std::string& keptAs)
{
    return TMessages::tr("В файле результатов было записано что-то кроме чисел, и итоги после этого места "
                         "прочитать не удалось. Прежнее содержимое файла сохранено в файле\n%1")
        .arg(QString::fromStdString(keptAs));
}

// Expects the folder itself, not a file in it. The journal functions pass s.Path, which for
// SharedFolder must therefore hold the folder.
QString SharedFolderText(const std::string& folder)
{
    return TMessages::tr("Ни результаты, ни дневник ответов не записываются в папку\n%1\n\n"
                         "Эта папка принадлежит другому пользователю, или в неё могут записывать другие "
                         "пользователи. Упражнение продолжается; результаты и ответы хранятся в памяти программы "
                         "и будут записаны, когда папка станет вашей и закрытой для записи другим.")
        .arg(QString::fromStdString(folder));
}

// Meant for a status with a failure or with DamagedAs set; an Ok status with neither would be
// worded as a failure.
QString JournalMessage(const velarin::TJournalStatus& s)
{
    // Neither the results nor the journal go there: one message says so.
    if (s.Failure == velarin::TJournalFailure::SharedFolder)
        return SharedFolderText(s.Path);
    const QString file = QString::fromStdString(s.Path);
    QString text;
    // A damaged journal was set aside. If the new one works (Ok), this paragraph is the whole
    // message; if that failed too, the reason follows after a blank line, so the user learns of
    // both.
    if (!s.DamagedAs.empty()) {
        text = TMessages::tr("Файл дневника\n%1\nповреждён или не является дневником программы. "
                             "Он переименован в\n%2\nи сохранён без изменений; начат новый дневник.")
                   .arg(file, QString::fromStdString(s.DamagedAs));
        if (s.Ok)
            return text;
        text += QStringLiteral("\n\n");
    }
    return text
           + TMessages::tr("Ответы не записываются в дневник\n%1\n\n%2.\n\n"
                           "Упражнение продолжается, результаты сохраняются в файле результатов как обычно.")
                 .arg(file, JournalFailureText(s));
}

// Called for answers still unwritten as the program closes. The count is made a string first so
// that all three values can go into one arg call.
QString JournalLossText(const velarin::TJournalStatus& status, std::size_t lostAnswers)
{
    // Held to the end: the usual words for it promise a later write.
    QString why;
    if (status.Failure == velarin::TJournalFailure::InUse)
        why = TMessages::tr("Дневником всё это время пользовалась другая копия программы");
    else if (status.Failure == velarin::TJournalFailure::SettingAside)
        why = TMessages::tr("Всё это время другая копия программы переименовывала повреждённый дневник в папке\n%1")
                  .arg(JournalFolder(status.Path));
    else
        why = JournalFailureText(status);
    return TMessages::tr("Программа закрывается, а в дневник\n%1\nне записано ответов: %2.\n\n%3.\n\n"
                         "Эти ответы потеряны. Файл результатов не затронут.")
        .arg(QString::fromStdString(status.Path), QString::number(lostAnswers), why);
}

QString JournalFaultText(const velarin::TJournalStatus& status, const QString& path)
{
    using velarin::TJournalFailure;
    // A journal that does not exist yet is no fault. An empty result tells the caller that there
    // is nothing to report.
    if (status.Ok || status.Failure == TJournalFailure::Missing)
        return {};
    QString why = JournalReadFailureText(status);
    // The file that refused may be one of SQLite's beside the journal.
    const QString refusing = QString::fromStdString(status.Path);
    // The second name is added only where the failure concerns one particular file. If "/d/j.db"
    // is opened and "/d/j.db-wal" is not a regular file, the reason ends with that name in
    // brackets. For SharedFolder the path is a folder, and the other kinds listed speak of the
    // journal as a whole. The paths are compared as plain strings, so another spelling of the same
    // file counts as different.
    if (!refusing.isEmpty() && refusing != path && status.Failure != TJournalFailure::SharedFolder
        && status.Failure != TJournalFailure::InUse && status.Failure != TJournalFailure::SettingAside
        && status.Failure != TJournalFailure::Interrupted && status.Failure != TJournalFailure::Damaged
        && status.Failure != TJournalFailure::Newer)
        why = TMessages::tr("%1 («%2»)").arg(why, QDir::toNativeSeparators(refusing));
    return TMessages::tr("Дневник «%1» не прочитан: %2.").arg(QDir::toNativeSeparators(path), why);
}

QString CsvWriteFailureText(int error, const std::string& step, const QString& target)
{
    // The step that failed is tested before the error number, as the same number means different
    // things at different steps. EACCES at "create" is about the folder, while at "rename" the
    // number is not used at all. Pairs not listed, such as "write" with EFBIG, go to the general
    // table.
    QString why;
    if (step == "link")
        why = TMessages::tr("под этим именем стоит символическая ссылка, а файл, к которому она ведёт, программа "
                            "не заменяет; выберите другое имя");
    else if (step == "not a file")
        why = TMessages::tr("под этим именем стоит не обычный файл; выберите другое имя");
    else if (step == "create" && (error == EACCES || error == EPERM))
        why = TMessages::tr("нет права на запись в эту папку");
    else if ((step == "write" || step == "sync") && (error == ENOSPC || error == EDQUOT || error == EIO))
        why = TMessages::tr("ошибка записи (возможно, диск заполнен)");
    else if (step == "rename")
        why = TMessages::tr("готовый файл не удалось поставить на место");
    else {
        why = SaveErrorText(error);
        // Indexing the first character needs a non-empty text, and SaveErrorText has one for every
        // number, zero and unknown ones included. "Файл слишком велик" becomes "файл слишком
        // велик".
        why[0] = why[0].toLower();   // it goes after a colon
    }
    return TMessages::tr("Ответы не сохранены в файл «%1»: %2.").arg(QDir::toNativeSeparators(target), why);
}
