// The six exercise windows and the statistics window as a screen reader reads
// them through QAccessible: the buttons' names, the gauge's value, the card's
// name and the events that announce a reveal.

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ui/files/play.h"
#include "ui/exercises/announce.h"
#include "ui/statistics/barchart.h"
#include "core/cards/cards.h"
#include "ui/exercises/cgauge.h"
#include "core/exercise/exercise.h"
#include "ui/exercises/exerciseform.h"
#include "ui/statistics/formstatistica.h"
#include "ui/frame/formreclama.h"
#include "ui/frame/mainform.h"
#include "ui/common/openers.h"
#include "ui/files/resultsfile.h"
#include "ui_support.h"

namespace {

using namespace velarin::uitesting;

struct TWindowCase {
    const char* Name;
    TChildForm* (*Open)();
    // The option buttons' names by option index.
    QStringList Names;
};

const QStringList Colours = {"белый", "чёрный", "серый", "зелёный", "жёлтый", "красный", "фиолетовый", "синий"};

const TWindowCase Windows[] = {
    {"black-and-white", OpenFormTemplate, Colours.mid(0, 2)},
    {"grey-black-white", OpenFormSerajaCarta, Colours.mid(0, 3)},
    {"colour", OpenFormCveta, Colours},
    {"digits", OpenFormCifra, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
    {"figures", OpenFormFigura, {"волны", "звезда", "квадрат", "крест", "круг", "треугольник"}},
    // Each face named after the emotion it shows, the labels' twelve words.
    {"emotions", OpenFormImocii,
     {"Безразличие", "Враждебность", "Застенчивая радость", "Плохое самочувствие", "Злость", "Бурная радость",
      "Сильная злость", "Грусть", "Веселье", "Скорбь", "Скепсис", "Глубокая печаль"}},
};

const TWindowCase& WindowCase(const QString& name) { return velarin::uitesting::WindowCase(Windows, name); }

QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    if (!a)
        qFatal("no accessible interface");
    return a;
}

QString Name(QObject* object) { return Accessible(object)->text(QAccessible::Name); }

// What the screen reader is told: every event Qt sends to the platform.
struct TEventLog {
    struct TEntry {
        QAccessible::Event Type;
        QObject* Object;
        QVariant Value;
    };
    static inline QList<TEntry> Entries;
    static void Handler(QAccessibleEvent* event)
    {
        QVariant value;
        if (event->type() == QAccessible::ValueChanged)
            value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        Entries.append({event->type(), event->object(), value});
    }
    static int Count(QAccessible::Event type, const QObject* object)
    {
        int n = 0;
        for (const TEntry& e : Entries)
            n += e.Type == type && e.Object == object;
        return n;
    }
};

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TExerciseForm> FWindow;
    bool FEvents = false;   // whether events are sent at all

    TExerciseForm* Open(const QString& name) { return ShowAlone(FWindow, WindowCase(name).Open); }
    static void AddWindowRows() { velarin::uitesting::AddWindowRows(Windows); }

    // The option button for option `option`, and an answer through it.
    static QAbstractButton* OptionButton(TExerciseForm* w, int option)
    {
        for (QAbstractButton* b : w->OptionButtons())
            if (b->property("option").toInt() == option)
                return b;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        SetResultsFilePath(FDir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
        QAccessible::installUpdateHandler(TEventLog::Handler);
        // Events reach the screen reader only while accessibility is active,
        // which takes a platform with a bridge to one: under X with an AT-SPI
        // bus (the run in tests/e2e.cmake). The offscreen run checks the rest.
        if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        FEvents = QAccessible::isActive();
    }

    void cleanup()
    {
        // Every case starts from a fresh run: the counters outlive the window.
        if (FWindow)
            Play().SetCounters(FWindow->Kind(), {});
        FWindow.reset();
        TEventLog::Entries.clear();
    }

    // Every option button has its own name, the one its option stands for,
    // and is a push button to the screen reader.
    void option_buttons_have_their_names_data() { AddWindowRows(); }
    void option_buttons_have_their_names()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(window);
        const QStringList& expected = WindowCase(window).Names;
        QCOMPARE(w->OptionButtons().size(), expected.size());
        QSet<QString> seen;
        for (QAbstractButton* b : w->OptionButtons()) {
            const int option = b->property("option").toInt();
            QAccessibleInterface* a = Accessible(b);
            QCOMPARE(a->role(), QAccessible::Button);
            QCOMPARE(a->text(QAccessible::Name), expected[option]);
            seen.insert(a->text(QAccessible::Name));
        }
        QCOMPARE(seen.size(), expected.size());
    }

    // The emotions' buttons use exactly the words of the window's labels.
    void emotion_names_are_the_labels_words()
    {
        TExerciseForm* w = Open(QStringLiteral("emotions"));
        QSet<QString> buttons, labels;
        for (QAbstractButton* b : w->OptionButtons())
            buttons.insert(Name(b));
        // The emotion labels are Label7 … Label19; Label1 … Label6 are the score.
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->objectName().startsWith(QLatin1String("Label")) && label->objectName().mid(5).toInt() >= 7)
                labels.insert(label->text());
        QCOMPARE(labels.size(), 12);
        QCOMPARE(buttons, labels);
    }

    // The gauge is read when asked, never by itself: text, not a progress bar
    // (whose changes Orca reads out on its own every few seconds, rounded
    // unlike the score), no value and no event of a changing value; its
    // description is the score in full, as F2 says it.
    void gauge_is_read_when_asked_and_never_by_itself_data() { AddWindowRows(); }
    void gauge_is_read_when_asked_and_never_by_itself()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(window);
        TCGauge* gauge = w->Gauge();
        QAccessibleInterface* a = Accessible(gauge);
        QVERIFY(a->role() != QAccessible::ProgressBar);
        QVERIFY(!a->valueInterface());
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("процент верных ответов"));
        QVERIFY(a->text(QAccessible::Value).isEmpty());

        // One hit, then misses: the gauge goes 100, 50, 33, 25.
        TEventLog::Entries.clear();
        const int options = w->OptionButtons().size();
        const int first = NextDraw(options);
        OptionButton(w, first)->click();
        for (int expected : {100, 50, 33, 25}) {
            if (expected != 100) {
                const int miss = (NextDraw(options) + 1) % options;
                OptionButton(w, miss)->click();
            }
            QCOMPARE(gauge->Progress(), expected);
            // The tooltip F2 reads its sentences from.
            QVERIFY(!gauge->toolTip().isEmpty());
            QCOMPARE(a->text(QAccessible::Description), gauge->toolTip());
        }
        QCOMPARE(TEventLog::Count(QAccessible::ValueChanged, gauge), 0);
    }

    // Face down the card says so; a reveal renames it after the drawn option
    // (an event the screen reader announces) and the reveal's end renames it back.
    void card_name_follows_the_reveal_data() { AddWindowRows(); }
    void card_name_follows_the_reveal()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(window);
        const QStringList& names = WindowCase(window).Names;
        QWidget* card = nullptr;
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->accessibleName() == TExerciseForm::FaceDownName())
                card = child;
        QVERIFY2(card, "a widget named as the card face down");
        QCOMPARE(Name(card), QStringLiteral("карта рубашкой вверх"));

        TEventLog::Entries.clear();
        const int drawn = NextDraw(names.size());
        OptionButton(w, (drawn + 1) % names.size())->click();
        QCOMPARE(Name(card), QStringLiteral("карта: %1").arg(names[drawn]));
        QCOMPARE(TEventLog::Count(QAccessible::NameChanged, card), FEvents ? 1 : 0);

        w->Timer1Timer();
        QCOMPARE(Name(card), QStringLiteral("карта рубашкой вверх"));
        QCOMPARE(TEventLog::Count(QAccessible::NameChanged, card), FEvents ? 2 : 0);
    }

    // The score labels read as their text, empty or a number.
    void score_labels_read_as_their_text_data() { AddWindowRows(); }
    void score_labels_read_as_their_text()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(window);
        const int options = w->OptionButtons().size();
        OptionButton(w, NextDraw(options))->click();
        OptionButton(w, (NextDraw(options) + 1) % options)->click();
        for (const char* name : {"Label2", "Label3", "Label5", "Label6", "Label1", "Label4"}) {
            auto* label = w->Element<QLabel>(name);
            QVERIFY(!label->text().isEmpty());
            QCOMPARE(Name(label), label->text());
        }
        QCOMPARE(Name(w->Element<QLabel>("Label3")), QStringLiteral("2"));
    }

    // The chart tells its fourteen values, a line per exercise and one for all,
    // with the chance level of every value that has cards.
    void chart_description_lists_the_values()
    {
        // Colours: last run 3 of 4, all runs 5 of 10; nothing else saved.
        QFile file(QString::fromStdString(ResultsFilePath()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text;
        for (int slot = 0; slot < 24; ++slot)
            text += QByteArray::number(slot == 8 ? 3 : slot == 9 ? 4 : slot == 10 ? 5 : slot == 11 ? 10 : 0) + ' ';
        file.write(text);
        file.close();

        std::unique_ptr<TChildForm> window(OpenFormStatistica());
        auto* chart = window->findChild<QWidget*>(QStringLiteral("Chart1"));
        QVERIFY(chart);
        QAccessibleInterface* a = Accessible(chart);
        QVERIFY(!a->text(QAccessible::Name).isEmpty());
        const QStringList lines = a->text(QAccessible::Description).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 7);
        // The exercises by their full names: "ч/б" is hard to follow by ear.
        QCOMPARE(lines[2], QStringLiteral("Цвета: последнее 75 % (наугад 12,5 %), среднее 50 % (наугад 12,5 %)"));
        QCOMPARE(lines[0], QStringLiteral("Черно-белые карты: последнее 0 %, среднее 0 %"));
        QCOMPARE(lines[6], QStringLiteral("Общий результат: последнее 75 % (наугад 12,5 %), среднее 50 % (наугад 12,5 %)"));

        // By keys: the chart takes the Tab focus, and its categories are its
        // children, read by the same line and the tooltips' words on chance;
        // the arrows move among them, round at the ends, each move a focus
        // event of the category.
        auto* bars = qobject_cast<TBarChart*>(chart);
        QVERIFY(bars->focusPolicy() & Qt::TabFocus);
        QCOMPARE(a->childCount(), 7);
        for (int k = 0; k < 7; ++k)
            QCOMPARE(a->child(k)->text(QAccessible::Name), lines[k]);
        QCOMPARE(a->child(2)->role(), QAccessible::ListItem);
        const QString colours = a->child(2)->text(QAccessible::Description);
        QVERIFY2(colours.startsWith(QStringLiteral("Цвета: последнее сохранённое упражнение. 3 верных из 4 (75 %).")),
                 qPrintable(colours));
        QVERIFY2(colours.contains(QStringLiteral("Только по сохранённым упражнениям: вероятность наугад дойти до такого результата")), qPrintable(colours));
        QVERIFY2(colours.contains(QStringLiteral("Цвета: все сохранённые упражнения. 5 верных из 10 (50 %).")),
                 qPrintable(colours));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->setFocus();
        QCOMPARE(QApplication::focusWidget(), chart);
        QCOMPARE(bars->Current(), 0);
        QCOMPARE(a->focusChild(), a->child(0));
        TEventLog::Entries.clear();
        const struct {
            Qt::Key Key;
            int To;
        } moves[] = {{Qt::Key_Left, 6}, {Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_End, 6}, {Qt::Key_Home, 0}};
        for (const auto& m : moves) {
            QTest::keyClick(chart, m.Key);
            QCOMPARE(bars->Current(), m.To);
            QCOMPARE(a->focusChild(), a->child(m.To));
            QVERIFY(a->child(m.To)->state().focused);
        }
        if (FEvents)
            QCOMPARE(TEventLog::Count(QAccessible::Focus, chart), int(std::size(moves)));
        QFile::remove(QString::fromStdString(ResultsFilePath()));
    }

    // After each answer a screen reader is told, once, the card, right or
    // wrong, and the score in short: a notification in a status bar that
    // nothing on screen shows, whose appearance Orca speaks without a word
    // of its own. F2 tells the score in full, as the gauge's tooltip does.
    void answer_and_score_are_announced_data() { AddWindowRows(); }
    void answer_and_score_are_announced()
    {
        QFETCH(QString, window);
        TExerciseForm* w = Open(window);
        const QStringList& names = WindowCase(window).Names;
        const int options = names.size();
        QWidget* note = AnnouncementOf(w);
        QAccessibleInterface* a = Accessible(note);
        QCOMPARE(a->role(), QAccessible::Notification);
        QCOMPARE(a->parent()->role(), QAccessible::StatusBar);

        TEventLog::Entries.clear();
        const int first = NextDraw(options);
        OptionButton(w, (first + 1) % options)->click();   // a miss
        QCOMPARE(Name(note), QStringLiteral("%1, неверно. 0 из 1").arg(names[first]));
        const int second = NextDraw(options);
        OptionButton(w, second)->click();                  // a hit
        QCOMPARE(Name(note), QStringLiteral("%1, верно. 1 из 2").arg(names[second]));
        // One appearance an answer; nothing to see, nothing in a click's way.
        if (FEvents)
            QCOMPARE(TEventLog::Count(QAccessible::ObjectShow, note), 2);
        QVERIFY(!note->isVisible());
        QCOMPARE(note->parentWidget()->size(), QSize(0, 0));
        QVERIFY(note->parentWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));

        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F2);
        QVERIFY2(Name(note).startsWith(QStringLiteral("1 верный из 2 (50 %). Простое угадывание даёт в среднем ")),
                 qPrintable(Name(note)));
        // The same words again are spoken again.
        QTest::keyClick(w, Qt::Key_F2);
        if (FEvents)
            QCOMPARE(TEventLog::Count(QAccessible::ObjectShow, note), 4);
    }

    // What the frame's menu and its windows are called by ear: the items
    // without their leading "- " and with "чёрно-белыми" as one word (the
    // captions stay); each window a named pane whose name is its caption
    // without a trailing space; the client area and the holders unheard
    // containers, not a "layered pane" or a window of their own.
    void frame_and_windows_are_named_for_the_ear()
    {
        TMainForm frame;
        const struct {
            const char* Item;
            const char* Caption;
            const char* Spoken;
        } items[] = {
            {"N2", "- с картами", "с картами"},
            {"N6", "с чёрно - белыми", "с чёрно-белыми"},
            {"N7", "с серо - чёрно - белыми", "с серо-чёрно-белыми"},
            {"N8", "с цветными", "с цветными"},
            {"N3", "- с цифрами", "с цифрами"},
            {"N14", "- с фигурами", "с фигурами"},
            {"N15", "- с эмоциями", "с эмоциями"},
            {"N16", "- проверка...", "проверка..."},
            {"N5", "выход из программы", "выход из программы"},
            {"N9", "Статистика", "Статистика"},
        };
        for (const auto& item : items) {
            auto* action = frame.findChild<QAction*>(QLatin1String(item.Item));
            QVERIFY(action);
            QCOMPARE(action->text(), QString::fromUtf8(item.Caption));
            // The item as its menu lists it to a screen reader.
            QAccessibleInterface* a = nullptr;
            for (QObject* owner : action->associatedObjects()) {
                QAccessibleInterface* menu = owner->isWidgetType() ? Accessible(owner) : nullptr;
                for (int i = 0; menu && i < menu->childCount(); ++i)
                    if (menu->child(i)->object() == action)
                        a = menu->child(i);
            }
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(item.Spoken));
            QCOMPARE(a->role(), QAccessible::MenuItem);
        }
        QCOMPARE(Accessible(frame.Client())->role(), QAccessible::Client);

        frame.show();
        frame.N9Click();
        QMdiSubWindow* holder = frame.Client()->activeSubWindow();
        QVERIFY(holder);
        QCOMPARE(Accessible(holder)->role(), QAccessible::Client);
        QCOMPARE(holder->widget()->windowTitle(), QStringLiteral("Статистика "));
        QCOMPARE(Accessible(holder->widget())->role(), QAccessible::LayeredPane);
        QCOMPARE(Name(holder->widget()), QStringLiteral("Статистика"));
        static_cast<TChildForm*>(holder->widget())->Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }


    // Nothing the Tab key or the focus can reach is unnamed (Orca is silent
    // on it, or says its bare role): the frame at the start with its title
    // page, then each window the menu opens, and the test's dialog.
    void nothing_focusable_is_unnamed()
    {
        TMainForm frame;
        frame.ShowChild(OpenFormReclama());
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const auto unnamed = [](QWidget* top) {
            QStringList found;
            for (QWidget* w : top->findChildren<QWidget*>()) {
                if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
                    continue;
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
                if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                    found << QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className()));
            }
            return found;
        };
        QCOMPARE(unnamed(&frame), QStringList());
        // Nor is what has the keys at the start.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QWidget* keys = QApplication::focusWidget();
        QVERIFY(keys);
        QVERIFY2(!Name(keys).isEmpty(), keys->metaObject()->className());
        // It is the title page, which tells where the menu is with its name.
        QMdiSubWindow* title = frame.Client()->activeSubWindow();
        QVERIFY(title);
        QCOMPARE(keys, title->widget());
        QCOMPARE(Accessible(keys)->text(QAccessible::Description), TMainForm::MenuHint());
        for (const char* item : {"N6", "N7", "N8", "N3", "N14", "N15", "N9", "N11"}) {
            frame.findChild<QAction*>(QLatin1String(item))->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QMdiSubWindow* holder = frame.Client()->activeSubWindow();
            QVERIFY(holder);
            QVERIFY2(unnamed(&frame).isEmpty(), qPrintable(QString::fromLatin1(item) + QLatin1String(": ")
                                                           + unnamed(&frame).join(QLatin1String(", "))));
            static_cast<TChildForm*>(holder->widget())->Release();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        frame.N16Click();
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(unnamed(dialog), QStringList());
        dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestAccessibility)
#include "ui_accessibility.moc"
