// The language the program speaks: the rule that picks it from the desktop's
// settings, the translators it installs, and the English way with numbers.
//
// The rule is run in a child process per row (this executable with
// --print-language), because Qt reads the locale's variables once per process.

#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <cstdio>

#include "core/chance/chance.h"
#include "ui/common/chancetext.h"
#include "ui/exercises/exerciseform.h"
#include "ui/journal/journalcsv.h"
#include "ui/files/journalfile.h"
#include "ui/common/language.h"
#include "ui/common/messages.h"
#include "ui/frame/mainform.h"

namespace {
// The parent test passes this argument and main() compares against it, so both ends of the child
// run share one constant.
const char* const PrintLanguage = "--print-language";

// One run of the child process. In the table, Russian in any region gives Russian, and so do C,
// POSIX and an empty environment. Any other language gives English, German included.
struct TEnvRow {
    const char* Name;
    // An empty list is a valid row: the child then starts with no variables at all.
    QList<QPair<const char*, const char*>> Variables;   // everything else unset
    TLanguage Expected;
};

// LANG alone, LANGUAGE's list in front of it, LC_ALL over LANG.
const TEnvRow EnvRows[] = {
    {"LANG en_US", {{"LANG", "en_US.UTF-8"}}, TLanguage::English},
    {"LANG de_DE", {{"LANG", "de_DE.UTF-8"}}, TLanguage::English},
    {"LANG ru_RU", {{"LANG", "ru_RU.UTF-8"}}, TLanguage::Russian},
    {"LANG ru_UA", {{"LANG", "ru_UA.UTF-8"}}, TLanguage::Russian},
    {"LANG C", {{"LANG", "C"}}, TLanguage::Russian},
    {"LANG POSIX", {{"LANG", "POSIX"}}, TLanguage::Russian},
    {"LANG C.UTF-8", {{"LANG", "C.UTF-8"}}, TLanguage::Russian},
    {"nothing set", {}, TLanguage::Russian},
    {"LANGUAGE ru:en over LANG en_US", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ru:en"}}, TLanguage::Russian},
    {"LANGUAGE en:ru over LANG ru_RU", {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en:ru"}}, TLanguage::English},
    {"LANGUAGE de over LANG ru_RU", {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "de"}}, TLanguage::English},
    {"empty LANGUAGE is ignored", {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", ""}}, TLanguage::Russian},
    // As gettext: in the C locale LANGUAGE is not looked at.
    {"LANGUAGE en in the C locale", {{"LANG", "C"}, {"LANGUAGE", "en"}}, TLanguage::Russian},
    {"LC_ALL en_US over LANG ru_RU", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, TLanguage::English},
    {"LC_ALL ru_RU over LANG en_US", {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "ru_RU.UTF-8"}}, TLanguage::Russian},
    {"LC_ALL C over LANG en_US", {{"LANG", "en_US.UTF-8"}, {"LC_ALL", "C"}}, TLanguage::Russian},
    {"LC_MESSAGES en_GB over LANG ru_RU", {{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}},
     TLanguage::English},
};

// Both the child and the parent turn a language into text here, so what the child prints and what
// the parent expects can't drift apart. The short words also make a failed comparison readable.
QString Name(TLanguage language) { return language == TLanguage::English ? QStringLiteral("en") : QStringLiteral("ru"); }

// The frame's visible menu bar, item by item.
QStringList BarTexts(const TMainForm& frame)
{
    QStringList texts;
    // text() gives the string as it was set, so an ampersand marking a shortcut would show up in
    // the comparison. The order of the items counts too.
    for (const QAction* a : frame.menuBar()->actions())
        texts << a->text();
    return texts;
}
} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after every data row, also after a failed one. The chosen language is state
    // of the whole process, so without this an English row would leak into the next test. The
    // result is not looked at here; translatorsSwitchTheTexts checks it.
    void cleanup() { UseLanguage(TLanguage::Russian); }

    void desktopSettingsChooseTheLanguage_data()
    {
        QTest::addColumn<int>("row");
        // The row carries only its index in EnvRows, and the test function looks the entry up
        // again.
        for (std::size_t i = 0; i < std::size(EnvRows); ++i)
            QTest::newRow(EnvRows[i].Name) << int(i);
    }
    void desktopSettingsChooseTheLanguage()
    {
        QFETCH(int, row);
        const TEnvRow& r = EnvRows[row];
        QProcessEnvironment env;   // empty: no variable leaks in from the test's own run
        for (const auto& [name, value] : r.Variables)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        QProcess child;
        child.setProcessEnvironment(env);
        // The full path is needed because the child is this same executable and its environment
        // holds no PATH to search.
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(PrintLanguage)});
        // False here means a child that failed to start as well as one that hung for 30 seconds.
        // The exit code and the output are read only after this has passed.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        // The child prints with puts, which adds a newline; trimmed() takes it off before the
        // comparison.
        QCOMPARE(QString::fromLatin1(child.readAllStandardOutput()).trimmed(), Name(r.Expected));
    }

    // What the rule makes of Qt's list itself, where no environment can reach.
    void ruleReadsTheFirstLanguageOnly_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("expected");
        // The locale and the list disagree on purpose: the list's first entry decides, not the
        // locale's name.
        QTest::newRow("Russian first") << "en_US" << QStringList{"ru-RU", "en-US"} << "ru";
        // Russian further down the list doesn't count, even with a Russian locale: Ukrainian comes
        // first, so the answer is English.
        QTest::newRow("Russian second") << "ru_RU" << QStringList{"uk-UA", "ru-RU"} << "en";
        QTest::newRow("English") << "en_US" << QStringList{"en-US", "en"} << "en";
        // Here the locale's name does win over the list: POSIX gives Russian although the list
        // says English.
        QTest::newRow("POSIX name") << "POSIX" << QStringList{"en"} << "ru";
        // With no first entry to read, the rule must still answer, and it answers Russian.
        QTest::newRow("no languages") << "en_US" << QStringList{} << "ru";
        QTest::newRow("C in the list") << "en_US" << QStringList{"C"} << "ru";
    }
    void ruleReadsTheFirstLanguageOnly()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, languages);
        QFETCH(QString, expected);
        QCOMPARE(Name(ChooseLanguage(locale, languages)), expected);
    }

    // The embedded catalogue turns the frame English, and going back to
    // Russian takes it out again; Qt's own Russian catalogue is found.
    void translatorsSwitchTheTexts()
    {
        QVERIFY(UseLanguage(TLanguage::English));
        QCOMPARE(CurrentLanguage(), TLanguage::English);
        {
            // This frame is gone before the language changes. The Russian check below builds a
            // second one, so the test covers frames created under a language, not an open frame
            // being switched.
            TMainForm frame;
            QCOMPARE(BarTexts(frame), (QStringList{"Exercises", "Statistics", "Journal", "Quit"}));
            QCOMPARE(frame.windowTitle(), QStringLiteral("Velarin"));
        }
        QVERIFY2(UseLanguage(TLanguage::Russian), "Qt's Russian catalogue (qt6-translations-l10n) is missing");
        QCOMPARE(CurrentLanguage(), TLanguage::Russian);
        TMainForm frame;
        QCOMPARE(BarTexts(frame), (QStringList{"Работа", "Статистика", "Дневник", "Выход из программы"}));
        // Qt's own buttons follow the program's language.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // The English numbers: a decimal point, a percentage sign without a space,
    // thousands in words; the Russian ones stay as they were.
    void numbersFollowTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<double>("probability");
        QTest::addColumn<bool>("approximate");
        QTest::addColumn<QString>("text");
        QTest::newRow("en percent") << true << 0.806152 << false << "81%";
        QTest::newRow("en decimal point") << true << 0.0110165 << false << "1.1%";
        // 1 / 0.0099 is 101.01, hence 1 in 101.
        QTest::newRow("en one in") << true << 0.0099 << false << "0.99% (1 in 101)";
        QTest::newRow("en thousand") << true << 9.1216e-6 << true << "about 0.00091% (1 in 110 thousand)";
        // 999600 to two figures is 1.0 million. Choosing the unit before rounding would give 1000
        // thousand instead.
        QTest::newRow("en million, rounded into the unit") << true << 1 / 999600.0 << false << "0.00010% (1 in 1.0 million)";
        // 4e-10 is 0.00000004%, under the smallest percentage shown, so the text gives a bound,
        // while 1 / 4e-10 still gives an exact 2.5 billion.
        QTest::newRow("en billion") << true << 4e-10 << false << "less than 0.0001% (1 in 2.5 billion)";
        QTest::newRow("en trillion") << true << 2e-14 << false << "less than 0.0001% (1 in 50 trillion)";
        // 1 / 1e-16 is 10000 trillion, beyond the largest count written out, so both halves of the
        // text become bounds.
        QTest::newRow("en past counting") << true << 1e-16 << false << "less than 0.0001% (less than 1 in 1000 trillion)";
        QTest::newRow("ru after English") << false << 9.1216e-6 << true << "около 0,00091 % (1 из 110 тыс.)";
    }
    void numbersFollowTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(double, probability);
        QFETCH(bool, approximate);
        QFETCH(QString, text);
        // English is set first even for the Russian row. cleanup() leaves the program in Russian,
        // so otherwise that row would never test the way back from English.
        UseLanguage(TLanguage::English);
        if (!english)
            UseLanguage(TLanguage::Russian);
        QCOMPARE(ProbabilityText(probability, approximate), text);
    }

    // A whole tip in English: the words, the numbers, one sentence per line.
    void tipReadsInEnglish()
    {
        UseLanguage(TLanguage::English);
        // 7 right of 10 with 10 options each. The chance of 7 or more is 8.748e-6 + 3.645e-7 +
        // 9e-9 + 1e-10, about 9.1216e-6, the same figure as in the thousand row above.
        const velarin::TChance c = velarin::ScoreChance({7, 10, 10});
        QCOMPARE(ChanceTip(QStringLiteral("Digits"), c, QString(), TChanceWords::TestEnd),
                 QStringLiteral("Digits\n"
                                "7 right out of 10 (70%)\n"
                                "Plain guessing gives 10% on average, that is 1 of 10.\n"
                                "The chance of guessing 7 or more of 10:\n"
                                "0.00091% (1 in 110 thousand).\n"
                                "By guessing this happens in less than 1% of cases: unlikely to be luck."));
        // Free play's figure and verdict, and a figure below a level with its digits.
        const velarin::TChance strong = velarin::ScoreChance({70, 100, 2});
        // The verdict expected below speaks of less than 1%, so the figure must really lie under
        // that level.
        QVERIFY(*strong.Anytime < 0.01);
        // mid(3) drops the title, the score and the guessing average, leaving the lines that
        // differ in free play.
        QCOMPARE(ChanceTip(QStringLiteral("Black and white"), strong, QString(), TChanceWords::FreePlay).split(u'\n').mid(3),
                 (QStringList{QStringLiteral("The chance of guessing reaching such a result, however long one plays:"),
                              ProbabilityText(*strong.Anytime, false) + u'.',
                              QStringLiteral("Even playing as long as one likes and stopping at the luckiest moment, guessing "
                                             "would give such a result less than 1% of the time.")}));
        // Two figures would round this to 5.0% and hide that it is below 5%, so more digits are
        // kept.
        QCOMPARE(ProbabilityText(0.049996, false), QStringLiteral("4.9996%"));
        QCOMPARE(ProbabilityText(1.0, false), QStringLiteral("100%"));
    }

    // The save failure reads in English, and the system's number stays.
    void saveFailureReadsInEnglish()
    {
        UseLanguage(TLanguage::English);
        QCOMPARE(SaveErrorText(ENOSPC), QStringLiteral("There is no free space on the disk"));
        // A number the system has no words for must still appear in the text.
        QCOMPARE(SaveErrorText(12345), QStringLiteral("System error number 12345"));
    }

    // Every message about the results file and the journal, one per kind of
    // failure, reads in English with no Russian word left.
    void messagesReadInEnglish_data()
    {
        using velarin::TJournalFailure;
        using velarin::TSaveFailure;
        QTest::addColumn<QString>("text");
        // The texts are built here, while the rows are being made, so English has to be in force
        // now and not when the rows run.
        UseLanguage(TLanguage::English);
        for (int e : {EACCES, EROFS, ENOSPC, EDQUOT, EISDIR, ENOENT, EIO, ENAMETOOLONG, EMFILE, EFBIG, ELOOP, ENOMEM,
                      ETXTBSY, ESTALE, 0})
            QTest::newRow(qPrintable(QStringLiteral("errno %1").arg(e))) << SaveErrorText(e);
        for (TSaveFailure f : {TSaveFailure::NotRegularFile, TSaveFailure::InUse, TSaveFailure::UnsafeLink}) {
            velarin::TSaveStatus s;
            s.Ok = false;
            s.Failure = f;
            // The error number is the same for each kind, so only Failure varies between these
            // rows.
            s.Error = EISDIR;
            QTest::newRow(qPrintable(QStringLiteral("save failure %1").arg(int(f)))) << SaveFailureText(s);
        }
        velarin::TSaveStatus unsynced;
        unsynced.Error = EIO;
        unsynced.UnsyncedFolder = "/tmp";
        QTest::newRow("written, not confirmed on the disk") << UnconfirmedSaveText("/tmp/Rezult.rzt", unsynced);
        QTest::newRow("kept file") << KeptFileText("/tmp/Rezult.rzt.bad");
        for (TJournalFailure f : {TJournalFailure::NotRegularFile, TJournalFailure::InUse, TJournalFailure::SettingAside,
                                  TJournalFailure::Interrupted, TJournalFailure::Damaged, TJournalFailure::Newer,
                                  TJournalFailure::SystemError}) {
            velarin::TJournalStatus s;
            s.Ok = false;
            s.Failure = f;
            s.Error = EACCES;
            s.Path = "/tmp/journal";
            // Only the damaged kind has a file set aside to name; the others leave this empty.
            s.DamagedAs = f == TJournalFailure::Damaged ? "/tmp/journal.damaged" : "";
            QTest::newRow(qPrintable(QStringLiteral("journal failure %1").arg(int(f)))) << JournalMessage(s);
            QTest::newRow(qPrintable(QStringLiteral("journal not read %1").arg(int(f))))
                << JournalFaultText(s, QStringLiteral("/tmp/journal"));
        }
        // cleanup() follows test rows, not this data function, so the language is put back by
        // hand.
        UseLanguage(TLanguage::Russian);
    }
    void messagesReadInEnglish()
    {
        QFETCH(QString, text);
        // Static, so the pattern is compiled once for all the rows.
        static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
        // An empty text would pass the Cyrillic check below without saying anything.
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains(cyrillic), qPrintable(text));
    }
};

int main(int argc, char** argv)
{
    // This must come before QApplication: the child's environment holds only the row's locale
    // variables, with no display or platform setting for a GUI to start on. Any other command line
    // goes on to QtTest.
    if (argc == 2 && qstrcmp(argv[1], PrintLanguage) == 0) {
        std::puts(qPrintable(Name(SystemLanguage())));
        return 0;
    }
    QApplication app(argc, argv);
    LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_language.moc"
