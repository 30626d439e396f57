#include "ui/common/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
TLanguage Current = TLanguage::Russian;

// One of each for the whole run; UseLanguage swaps what they hold.
QTranslator& OwnTranslator()
{
    static QTranslator translator;
    return translator;
}
QTranslator& QtTranslator()
{
    static QTranslator translator;
    return translator;
}

// Loads `file` from `folder` into `translator` and installs it; one named file,
// no search over the user's languages, so start-up reads one catalogue.
bool Install(QTranslator& translator, const QString& file, const QString& folder)
{
    if (!translator.load(file, folder))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}
} // namespace

TLanguage ChooseLanguage(const QString& localeName, const QStringList& uiLanguages)
{
    if (localeName == QLatin1String("C") || localeName == QLatin1String("POSIX") || uiLanguages.isEmpty())
        return TLanguage::Russian;
    const QLocale::Language first = QLocale(uiLanguages.first()).language();
    if (first == QLocale::Russian || first == QLocale::C || first == QLocale::AnyLanguage)
        return TLanguage::Russian;
    return TLanguage::English;
}

TLanguage SystemLanguage()
{
    const QLocale system = QLocale::system();
    return ChooseLanguage(system.name(), system.uiLanguages());
}

bool UseLanguage(TLanguage language)
{
    QCoreApplication::removeTranslator(&OwnTranslator());
    QCoreApplication::removeTranslator(&QtTranslator());
    Current = language;
    if (language == TLanguage::English)
        // Qt's dialogs speak English without a catalogue.
        return Install(OwnTranslator(), QStringLiteral("velarin_en"), QStringLiteral(":/i18n"));
    // The program's texts are Russian already; Qt's dialogs need their catalogue.
    return Install(QtTranslator(), QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

TLanguage CurrentLanguage() { return Current; }

QChar DecimalSeparator() { return Current == TLanguage::English ? QLatin1Char('.') : QLatin1Char(','); }
