#include "journalfile.h"

#include <QCoreApplication>

#include <cerrno>
#include <memory>

#include "exerciseform.h"
#include "resultsfile.h"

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
    case TJournalFailure::NoLibrary:
        return TJournalText::tr("Не удалось загрузить библиотеку SQLite (%1)").arg(QString::fromStdString(s.Detail));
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
        Writer = std::make_unique<velarin::TJournal>(JournalFilePath(), std::move(options));
    }
    return *Writer;
}

void ResetJournal() { Writer.reset(); }

std::optional<velarin::TJournalTotals> JournalTotalsIfAny()
{
    // What this process still holds for another copy goes in first.
    if (Writer && Writer->Pending() != 0)
        Writer->Flush(0);
    // Every answer is read to be counted; the journal's check goes beside it.
    velarin::TJournalTotals totals {};
    const velarin::TJournalStatus status =
        velarin::ReadCheckedJournal(JournalFilePath(), [&](velarin::TSqliteDb& db) { totals = velarin::ReadJournalTotals(db); });
    if (!status.Ok)
        return std::nullopt;
    return totals;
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
