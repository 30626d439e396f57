// The test's dialog, alone and from the frame's menu: the hits it says a test
// needs, the lengths it takes and refuses, its keys, what a screen reader
// hears, and the test it opens.

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "core/chance/chance.h"
#include "ui/common/exercisetable.h"
#include "ui/common/language.h"
#include "ui/exercises/announce.h"
#include "ui/exercises/exerciseform.h"
#include "ui/exercises/formcveta.h"
#include "ui/exercises/formproverka.h"
#include "ui_support.h"

namespace {

using namespace velarin::uitesting;

QComboBox* Kind(const TFormProverka& d) { return d.findChild<QComboBox*>(QStringLiteral("ComboBoxKind")); }
QComboBox* Cards(const TFormProverka& d) { return d.findChild<QComboBox*>(QStringLiteral("ComboBoxCards")); }
QLabel* Needed(const TFormProverka& d) { return d.findChild<QLabel*>(QStringLiteral("LabelNeeded")); }
QCheckBox* Feedback(const TFormProverka& d) { return d.findChild<QCheckBox*>(QStringLiteral("CheckBoxFeedback")); }
QPushButton* Start(const TFormProverka& d) { return d.findChild<QPushButton*>(QStringLiteral("ButtonStart")); }

void ChooseKind(TFormProverka& d, velarin::TExerciseKind kind)
{
    Kind(d)->setCurrentIndex(Kind(d)->findData(int(kind)));
}

// The length as a user types it: the field emptied, then the keys.
void TypeCards(TFormProverka& d, const QString& keys)
{
    QLineEdit* edit = Cards(d)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, keys);
}

QString AccessibleText(QWidget* w, QAccessible::Text t)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(t) : QString();
}

bool HasCyrillic(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    return text.contains(cyrillic);
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Rows of (exercise, cards) with the needed hits worked out apart from the
// program, from the exact binomial tail in fractions: the least count whose
// P(X ≥ count) is below 5 %, below 1 %; cards + 1 where none is.
struct TNeededRow {
    velarin::TExerciseKind Kind;
    int Cards;
    int At5, At1;
};
const TNeededRow NeededRows[] = {
    {velarin::ekBlackWhite, 5, 5, 6},        // 5 of 5 is 3,1 %: never below 1 %
    {velarin::ekBlackWhite, 7, 7, 7},        // 7 of 7 is 0,78 %: both at once
    {velarin::ekBlackWhite, 25, 18, 19},
    {velarin::ekBlackWhite, 1000, 527, 538},
    {velarin::ekGreyBlackWhite, 24, 13, 15},
    {velarin::ekColours, 50, 11, 13},
    {velarin::ekDigits, 5, 3, 3},
    {velarin::ekDigits, 100, 16, 19},
    {velarin::ekFigures, 10, 5, 6},
    {velarin::ekEmotions, 200, 24, 27},
    {velarin::ekEmotions, 1000, 99, 105},
};

} // namespace

class TestDialog : public QObject
{
    Q_OBJECT

    TScratchResults FScratch;

private slots:
    void initTestCase() { QVERIFY(FScratch.IsValid()); }
    void init() { FScratch.StartRun(1000); }
    void cleanup()
    {
        UseLanguage(TLanguage::Russian);
        FlushDeletes();
    }

    // As it first opens: the six exercises by name in the kinds' order, the
    // offered lengths, each card shown, the lines for 25 black-and-white cards.
    void opensWithTheSixExercisesAndTheOfferedLengths()
    {
        TFormProverka d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Проверка"));
        QCOMPARE(Kind(d)->count(), velarin::ExerciseKindCount);
        for (int k = 0; k < velarin::ExerciseKindCount; ++k) {
            QCOMPARE(Kind(d)->itemText(k), KindName(velarin::TExerciseKind(k)));
            QCOMPARE(Kind(d)->itemData(k).toInt(), k);
        }
        QStringList offered;
        for (int i = 0; i < Cards(d)->count(); ++i)
            offered << Cards(d)->itemText(i);
        QCOMPARE(offered, (QStringList{"10", "24", "25", "50", "100", "200"}));
        QVERIFY(Cards(d)->isEditable());
        QCOMPARE(Cards(d)->currentText(), QStringLiteral("25"));
        QVERIFY(Feedback(d)->isChecked());
        QCOMPARE(Needed(d)->text(), QStringLiteral("нужно 18 из 25 и больше: наугад так бывает реже чем в 5 % случаев\n"
                                                   "нужно 19 из 25 и больше: наугад так бывает реже чем в 1 % случаев"));
        const std::optional<velarin::TTestPlan> plan = d.Plan();
        QVERIFY(plan);
        QCOMPARE(plan->Kind, velarin::ekBlackWhite);
        QCOMPARE(plan->Length, 25);
        QVERIFY(plan->Feedback);
    }

    // The lines for a choice made with the keys: each count as worked out
    // apart, and "даже N из N мало" where no count gets below the share.
    void neededLinesFollowEveryChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("at5");
        QTest::addColumn<int>("at1");
        for (const TNeededRow& r : NeededRows)
            QTest::newRow(qPrintable(QStringLiteral("%1 of %2").arg(r.Cards).arg(KindLabel(r.Kind))))
                << int(r.Kind) << r.Cards << r.At5 << r.At1;
    }
    void neededLinesFollowEveryChoice()
    {
        QFETCH(int, kind);
        QFETCH(int, cards);
        QFETCH(int, at5);
        QFETCH(int, at1);
        const auto line = [cards](int needed, int percent) {
            return needed > cards
                ? QStringLiteral("даже %1 из %1 мало: наугад так бывает не реже чем в %2 % случаев").arg(cards).arg(percent)
                : QStringLiteral("нужно %1 из %2 и больше: наугад так бывает реже чем в %3 % случаев")
                      .arg(needed).arg(cards).arg(percent);
        };
        const QString expected = line(at5, 5) + QLatin1Char('\n') + line(at1, 1);

        // Exercise first, then the length typed …
        TFormProverka d;
        ChooseKind(d, velarin::TExerciseKind(kind));
        TypeCards(d, QString::number(cards));
        QCOMPARE(Needed(d)->text(), expected);
        // … or the length first, then the exercise.
        TFormProverka e;
        TypeCards(e, QString::number(cards));
        ChooseKind(e, velarin::TExerciseKind((kind + 1) % velarin::ExerciseKindCount));
        ChooseKind(e, velarin::TExerciseKind(kind));
        QCOMPARE(Needed(e)->text(), expected);
        // The same counts as the core's own.
        const velarin::TNeededHits core = velarin::NeededHits(cards, velarin::Kinds[kind].Options);
        QCOMPARE(core.At5, std::int64_t(at5));
        QCOMPARE(core.At1, std::int64_t(at1));
        // The length's field carries the lines for a screen reader too.
        QCOMPARE(Cards(d)->accessibleDescription(), expected);
        QVERIFY(Start(d)->isEnabled());
    }

    // The arrows step through the offered lengths, and the lines follow.
    void arrowsStepThroughTheOfferedLengths()
    {
        TFormProverka d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Cards(d)->setFocus();
        QTest::keyClick(Cards(d), Qt::Key_Down);
        QCOMPARE(Cards(d)->currentText(), QStringLiteral("50"));
        QVERIFY(Needed(d)->text().startsWith(QStringLiteral("нужно 32 из 50 и больше")));
        QTest::keyClick(Cards(d), Qt::Key_Up);
        QTest::keyClick(Cards(d), Qt::Key_Up);
        QCOMPARE(Cards(d)->currentText(), QStringLiteral("24"));
        QCOMPARE(d.Plan()->Length, 24);
    }

    // A length out of 5 … 1000 is refused whichever way it comes: the lines
    // say the range, "Начать" is off, Enter and accept() leave it open.
    void lengthOutOfRangeCannotBeAccepted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typed");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("4 typed") << "4" << true;
        QTest::newRow("0 typed") << "0" << true;
        QTest::newRow("2000 typed") << "2000" << true;
        QTest::newRow("1001 set") << "1001" << false;
        QTest::newRow("2000 set") << "2000" << false;
        QTest::newRow("-25 set") << "-25" << false;
        QTest::newRow("letters set") << "двадцать" << false;
        QTest::newRow("25 and a half set") << "25.5" << false;
        QTest::newRow("grouped 1 000 set") << "1 000" << false;
    }
    void lengthOutOfRangeCannotBeAccepted()
    {
        QFETCH(QString, text);
        QFETCH(bool, typed);
        TFormProverka d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QSignalSpy accepted(&d, &QDialog::accepted);
        if (typed)
            TypeCards(d, text);
        else
            Cards(d)->setEditText(text);   // past the validator: the dialog's own check
        QCOMPARE(Cards(d)->currentText(), text);
        QVERIFY(!d.Plan());
        QCOMPARE(Needed(d)->text(), QStringLiteral("Число карт: от 5 до 1000."));
        QVERIFY(!Start(d)->isEnabled());
        Cards(d)->setFocus();
        QTest::keyClick(Cards(d), Qt::Key_Return);
        d.accept();
        QCOMPARE(accepted.count(), 0);
        QVERIFY(d.isVisible());
        // Put right, it goes.
        TypeCards(d, QStringLiteral("5"));
        QVERIFY(Start(d)->isEnabled());
        QTest::keyClick(Cards(d), Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
    }

    // A refused length is said, not only shown: at Enter on it, and at a key
    // the field refuses; a length in range starts without a word.
    void refusedLengthIsSaid_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<bool>("said");
        QTest::newRow("3, Enter") << "3" << true << true;
        QTest::newRow("2000, Enter") << "2000" << true << true;
        QTest::newRow("0, Enter") << "0" << true << true;
        QTest::newRow("empty, Enter") << "" << true << true;
        QTest::newRow("a letter refused") << "2x" << false << true;
        QTest::newRow("a fifth digit refused") << "10000" << false << true;
        QTest::newRow("3 typed, no Enter yet") << "3" << false << false;
        QTest::newRow("25, Enter") << "25" << true << false;
    }
    void refusedLengthIsSaid()
    {
        QFETCH(QString, keys);
        QFETCH(bool, enter);
        QFETCH(bool, said);
        TFormProverka d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Cards(d)->setFocus();
        QTRY_VERIFY(Cards(d)->hasFocus());
        TypeCards(d, keys);
        if (enter)
            QTest::keyClick(Cards(d), Qt::Key_Return);
        QCOMPARE(AnnouncementOf(&d)->accessibleName(), said ? QStringLiteral("Число карт: от 5 до 1000.") : QString());
        QCOMPARE(d.isVisible(), !(enter && d.Plan()));
    }

    // The exercise is heard first, then the lines: as the list takes the
    // focus (its description; Orca reads no closed list's item) and as the
    // arrows change it, for each of the six.
    void exerciseIsHeardBeforeTheLines()
    {
        TFormProverka d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTRY_VERIFY(Kind(d)->hasFocus());
        // The lines are text the two fields control, not a label of the
        // dialog's own, which Orca reads with the dialog before the fields.
        QList<QObject*> controllers;
        for (const auto& [other, relation] :
             QAccessible::queryAccessibleInterface(Needed(d))->relations(QAccessible::AllRelations)) {
            QCOMPARE(relation, QAccessible::Controller);
            controllers << other->object();
        }
        QCOMPARE(controllers, (QList<QObject*>{Kind(d), Cards(d)}));
        for (int k = 0; k < velarin::ExerciseKindCount; ++k) {
            if (k > 0)
                QTest::keyClick(Kind(d), Qt::Key_Down);
            QCOMPARE(Kind(d)->currentData().toInt(), k);
            const QString expected = KindName(velarin::TExerciseKind(k)) + QStringLiteral(". ") + Needed(d)->text();
            QCOMPARE(Kind(d)->accessibleDescription(), expected);
            QCOMPARE(AccessibleText(Kind(d), QAccessible::Description), expected);
            if (k > 0)
                QCOMPARE(AnnouncementOf(&d)->accessibleName(), expected);
        }
    }

    // What the keys type is the length, as typed: no offered length
    // completes it; no fifth digit, letters or signs get in.
    void typedLengthIsTakenAsTyped_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5, not 50") << "5" << "5";
        QTest::newRow("1, then 0: 10, not 100") << "10" << "10";
        QTest::newRow("2, then 6") << "26" << "26";
        QTest::newRow("five digits") << "12000" << "1200";
        QTest::newRow("letters and signs") << "1a-0,0 1" << "1001";
    }
    void typedLengthIsTakenAsTyped()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TFormProverka d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        Cards(d)->setFocus();
        TypeCards(d, keys);
        QCOMPARE(Cards(d)->currentText(), shown);
        const bool inRange = shown.toInt() >= 5 && shown.toInt() <= 1000;
        QCOMPARE(d.Plan().has_value(), inRange);
        if (!inRange)
            return;
        QSignalSpy accepted(&d, &QDialog::accepted);
        QTest::keyClick(Cards(d), Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(d.Plan()->Length, shown.toInt());
    }

    // Enter starts from wherever the focus is; Escape cancels.
    void enterStartsFromEveryFieldAndEscapeCancels_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepts");
        for (const char* field : {"ComboBoxKind", "ComboBoxCards", "LabelNeeded", "CheckBoxFeedback"}) {
            QTest::newRow(qPrintable(QStringLiteral("Enter at %1").arg(QLatin1String(field))))
                << field << int(Qt::Key_Return) << true;
            QTest::newRow(qPrintable(QStringLiteral("Escape at %1").arg(QLatin1String(field))))
                << field << int(Qt::Key_Escape) << false;
        }
        QTest::newRow("keypad Enter at ComboBoxCards") << "ComboBoxCards" << int(Qt::Key_Enter) << true;
    }
    void enterStartsFromEveryFieldAndEscapeCancels()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(bool, accepts);
        TFormProverka d({velarin::ekFigures, 50, false});
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QSignalSpy accepted(&d, &QDialog::accepted);
        QSignalSpy rejected(&d, &QDialog::rejected);
        auto* w = d.findChild<QWidget*>(field);
        QVERIFY(w);
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(accepted.count(), accepts ? 1 : 0);
        QCOMPARE(rejected.count(), accepts ? 0 : 1);
        QVERIFY(!d.isVisible());
        if (accepts) {
            QCOMPARE(d.Plan()->Kind, velarin::ekFigures);
            QCOMPARE(d.Plan()->Length, 50);
            QVERIFY(!d.Plan()->Feedback);
        }
    }

    // By ear: the fields named by their labels, the lines a stop of the Tab
    // chain between the length and the check box, named by their text.
    void screenReaderHearsTheFieldsAndTheLines()
    {
        TFormProverka d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("LabelKind"))->buddy(), Kind(d));
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("LabelCards"))->buddy(), Cards(d));
        // On Linux a list is named by its value and labelled by a relation,
        // which a screen reader reads before it.
        for (const auto& [field, label, value] : {std::tuple{Kind(d), "Упражнение:", "Черно-белые карты"},
                                                  std::tuple{Cards(d), "Число карт:", "25"}}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field);
            QVERIFY(a);
            const auto labels = a->relations(QAccessible::Label);
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels.first().first->text(QAccessible::Name), QString::fromUtf8(label));
            QCOMPARE(a->text(QAccessible::Value), QString::fromUtf8(value));
        }
        QCOMPARE(AccessibleText(&d, QAccessible::Name), QStringLiteral("Проверка"));

        QList<QWidget*> chain;
        QWidget* w = Kind(d);
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        for (int i = 0; i < 6; ++i) {
            chain << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(chain.size(), 6);
        QCOMPARE(chain[0], Kind(d));
        QCOMPARE(chain[1], Cards(d));
        QCOMPARE(chain[2], Needed(d));
        QCOMPARE(chain[3], Feedback(d));
        QCOMPARE(chain[4], Start(d));
        QCOMPARE(chain[5]->objectName(), QStringLiteral("ButtonCancel"));
        QCOMPARE(AccessibleText(Needed(d), QAccessible::Name), Needed(d)->text());
        ChooseKind(d, velarin::ekDigits);
        QVERIFY(AccessibleText(Needed(d), QAccessible::Name).startsWith(QStringLiteral("нужно 6 из 25")));
    }

    // In English every text is English, the percent as English writes it.
    void readsInEnglish()
    {
        QVERIFY(UseLanguage(TLanguage::English));
        {
            TMainForm frame;
            QCOMPARE(frame.findChild<QAction*>(QStringLiteral("N16"))->text(), QStringLiteral("- test..."));
        }
        TFormProverka d({velarin::ekBlackWhite, 5, true});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("Test"));
        QCOMPARE(Needed(d)->text(), QStringLiteral("5 of 5 or more needed: guessing alone does that less than 5% of the time\n"
                                                   "even 5 of 5 is not enough: guessing alone does that at least 1% of the time"));
        TypeCards(d, QStringLiteral("3"));
        QStringList texts{d.windowTitle(), Needed(d)->text()};
        for (QWidget* w : d.findChildren<QWidget*>()) {
            texts << w->toolTip() << w->accessibleDescription() << AccessibleText(w, QAccessible::Name);
            if (auto* l = qobject_cast<QLabel*>(w))
                texts << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                texts << b->text();
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i)
                    texts << c->itemText(i);
        }
        texts.removeAll(QString());
        QVERIFY(texts.size() > 10);
        for (const QString& t : texts)
            QVERIFY2(!HasCyrillic(t), qPrintable(t));
    }

    // The lines keep their room as they change, in either language: the
    // dialog's size stays, and no line is cut.
    void dialogKeepsItsSizeAsTheLinesChange_data()
    {
        QTest::addColumn<bool>("english");
        QTest::newRow("ru") << false;
        QTest::newRow("en") << true;
    }
    void dialogKeepsItsSizeAsTheLinesChange()
    {
        QFETCH(bool, english);
        UseLanguage(english ? TLanguage::English : TLanguage::Russian);
        TFormProverka d({velarin::ekDigits, 5, true});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QSize size = d.size();
        for (const char* cards : {"5", "1000", "3", "", "24"}) {
            for (int k = 0; k < velarin::ExerciseKindCount; ++k) {
                ChooseKind(d, velarin::TExerciseKind(k));
                TypeCards(d, QString::fromLatin1(cards));
                QCoreApplication::processEvents();
                QCOMPARE(d.size(), size);
                const QLabel* l = Needed(d);
                for (const QString& line : l->text().split(QLatin1Char('\n')))
                    QVERIFY2(l->fontMetrics().horizontalAdvance(line) <= l->contentsRect().width(), qPrintable(line));
                QVERIFY(l->fontMetrics().lineSpacing() * 2 <= l->contentsRect().height());
            }
        }
    }

    // The frame's "- проверка..." opens the dialog modal over the frame; the
    // plan accepted reaches the exercise's window as its test, before the
    // window is shown; the next dialog starts from it.
    void menuItemOpensTheDialogAndItsPlanTheTest_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("feedback");
        for (const TExerciseRow& row : Exercises)
            QTest::newRow(row.WindowClass) << int(row.Kind) << int(velarin::TestLengths[row.Kind % 6]) << (row.Kind % 2 == 0);
        QTest::newRow("digits, 5, typed") << int(velarin::ekDigits) << 5 << true;
        QTest::newRow("colours, 1000, typed") << int(velarin::ekColours) << 1000 << false;
    }
    void menuItemOpensTheDialogAndItsPlanTheTest()
    {
        QFETCH(int, kind);
        QFETCH(int, cards);
        QFETCH(bool, feedback);
        const std::unique_ptr<TMainForm> frame = ShowFrame();
        QAction* n16 = frame->findChild<QAction*>(QStringLiteral("N16"));
        QVERIFY(n16);
        n16->trigger();
        QPointer<TFormProverka> d = FormProverka;
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QVERIFY(d->isModal());
        QCOMPARE(d->parentWidget(), frame.get());
        QVERIFY(frame->Client()->subWindowList().isEmpty());

        ChooseKind(*d, velarin::TExerciseKind(kind));
        TypeCards(*d, QString::number(cards));
        Feedback(*d)->setChecked(feedback);
        QTest::keyClick(Kind(*d), Qt::Key_Return);
        FlushDeletes();
        QVERIFY(!d);   // the dialog goes once answered
        QTRY_COMPARE(QApplication::activeWindow(), frame.get());

        QMdiSubWindow* holder = frame->Client()->activeSubWindow();
        QVERIFY(holder);
        auto* w = qobject_cast<TExerciseForm*>(holder->widget());
        QVERIFY(w);
        QCOMPARE(int(w->Kind()), kind);
        QCOMPARE(w->metaObject()->className(), ExerciseRow(velarin::TExerciseKind(kind)).WindowClass);
        QVERIFY(w->Test());
        QCOMPARE(int(w->Test()->Plan()->Kind), kind);
        QCOMPARE(w->Test()->Plan()->Length, cards);
        QCOMPARE(w->Test()->Plan()->Feedback, feedback);
        QCOMPARE(w->Test()->Cards(), 0);
        QVERIFY(w->isVisible());
        QTRY_VERIFY(w->isAncestorOf(QApplication::focusWidget()) || w->hasFocus());

        // Ended, the frame's items come back; the dialog opens again with this plan.
        static_cast<TChildForm*>(w)->Release();
        FlushDeletes();
        n16->trigger();
        QVERIFY(FormProverka);
        QCOMPARE(FormProverka->Plan()->Kind, velarin::TExerciseKind(kind));
        QCOMPARE(FormProverka->Plan()->Length, cards);
        QCOMPARE(FormProverka->Plan()->Feedback, feedback);
        FormProverka->reject();
    }

    // Escape, or the dialog closed otherwise, opens nothing and leaves the
    // frame's menu as it was.
    void cancelledDialogOpensNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Отмена") << "cancel";
        QTest::newRow("closed") << "close";
    }
    void cancelledDialogOpensNothing()
    {
        QFETCH(QString, how);
        const std::unique_ptr<TMainForm> frame = ShowFrame();
        const QList<QAction*> items = frame->menuBar()->actions();
        const qsizetype before = frame->Client()->subWindowList().size();
        frame->N16Click();
        QPointer<TFormProverka> d = FormProverka;
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTRY_COMPARE(QApplication::focusWidget(), Kind(*d));   // the first question has the keys
        ChooseKind(*d, velarin::ekColours);
        if (how == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
        else
            d->close();
        FlushDeletes();
        QVERIFY(!d);
        // The keys are back with the frame: F10 would open its bar.
        QTRY_COMPARE(QApplication::activeWindow(), frame.get());
        QCOMPARE(frame->Client()->subWindowList().size(), before);
        QVERIFY(!FormCveta);
        QCOMPARE(frame->menuBar()->actions(), items);
    }
};

QTEST_MAIN(TestDialog)
#include "ui_test_dialog.moc"
