#pragma once
// The language the program speaks, decided once at start-up from the
// desktop's: Russian, the program's own, or English for everyone else.
//
// The Russian texts are the source texts in the code; English comes from the
// embedded translation. Qt's own dialogs (message boxes' buttons) follow the
// same language, so for Russian Qt's Russian catalogue is loaded.

#include <QString>
#include <QStringList>

enum class TLanguage { Russian, English };

// The rule: Russian when the locale is C or POSIX (or unset: `localeName` "C"),
// whatever LANGUAGE says, as gettext does; otherwise Russian when the first of
// `uiLanguages` is Russian, English when it is any other language.
TLanguage ChooseLanguage(const QString& localeName, const QStringList& uiLanguages);

// The rule applied to the desktop's settings (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
TLanguage SystemLanguage();

// Makes `language` the program's: installs its translators into the running
// application (a later call replaces them) and switches the number formats.
// Returns false when a translation could not be loaded (the texts then stay
// Russian, or Qt's dialogs English).
bool UseLanguage(TLanguage language);

// The language last given to UseLanguage; Russian before any call.
TLanguage CurrentLanguage();

// The decimal separator of the current language: a comma in Russian, a point in English.
QChar DecimalSeparator();
