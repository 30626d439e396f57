#include "ui/files/journalfile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cerrno>
#include <memory>

#include "ui/exercises/exerciseform.h"
#include "ui/files/resultsfile.h"

// The context of these messages in the translation.
class TJournalText
{
    Q_DECLARE_TR_FUNCTIONS(TJournalText)
};

namespace {

// Destroyed at exit, when it writes what another copy kept it from writing.
std::unique_ptr<velarin::TJournal> Writer;

QString Reason(const velarin::TJournalStatus& s)
{
    using velarin::TJournalFailure;
    switch (s.Failure) {
    case TJournalFailure::None:
    case TJournalFailure::Missing: break;
    case TJournalFailure::NotRegularFile:
        return s.Error == EISDIR ? TJournalText::tr("Это не обычный файл, а папка")
                                 : TJournalText::tr("Это не обычный файл");
    case TJournalFailure::NotOwnFile:
        return TJournalText::tr("Этот файл принадлежит другому пользователю; программа его не трогает");
    case TJournalFailure::SharedFolder:
        return SharedFolderText(s.Path);
    case TJournalFailure::InUse:
        return TJournalText::tr("Дневником сейчас пользуется другая копия программы. "
                                "Ответы будут записаны в него, как только он освободится");
    case TJournalFailure::Damaged:
        return TJournalText::tr("Файл повреждён или не является дневником программы, "
                                "а переименовать его не удалось: %1").arg(SaveErrorText(s.Error));
    case TJournalFailure::Newer:
        return TJournalText::tr("Дневник записан более новой версией программы; "
                                "эта версия его не читает и не изменяет");
    case TJournalFailure::SystemError: return SaveErrorText(s.Error);
    }
    return SaveErrorText(s.Error);
}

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
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                    JournalLossText(closing.Status, closing.LostAnswers), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("JournalLossBox"));
    box.exec();
}

QString JournalLossText(const velarin::TJournalStatus& status, std::size_t lostAnswers)
{
    // Held to the end: the usual words for it promise a later write.
    const QString why = status.Failure == velarin::TJournalFailure::InUse
                            ? TJournalText::tr("Дневником всё это время пользовалась другая копия программы")
                            : Reason(status);
    return TJournalText::tr("Программа закрывается, а в дневник\n%1\nне записано ответов: %2.\n\n%3.\n\n"
                            "Эти ответы потеряны. Файл результатов не затронут.")
        .arg(QString::fromStdString(status.Path), QString::number(lostAnswers), why);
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
    return runEnded || status.Failure != velarin::TJournalFailure::InUse;
}

QString JournalMessage(const velarin::TJournalStatus& s)
{
    // Neither the results nor the journal go there: one message says so.
    if (s.Failure == velarin::TJournalFailure::SharedFolder)
        return SharedFolderText(s.Path);
    const QString file = QString::fromStdString(s.Path);
    QString text;
    if (!s.DamagedAs.empty()) {
        text = TJournalText::tr("Файл дневника\n%1\nповреждён или не является дневником программы. "
                                "Он переименован в\n%2\nи сохранён без изменений; начат новый дневник.")
                   .arg(file, QString::fromStdString(s.DamagedAs));
        if (s.Ok)
            return text;
        text += QStringLiteral("\n\n");
    }
    return text
           + TJournalText::tr("Ответы не записываются в дневник\n%1\n\n%2.\n\n"
                              "Упражнение продолжается, результаты сохраняются в файле результатов как обычно.")
                 .arg(file, Reason(s));
}
