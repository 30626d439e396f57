#pragma once
// What the six exercise windows share: the score display (Label2/Label3 card
// number, Label5/Label6 wrong answers, Label1/Label4 correct answers, the gauge
// CGauge1), the one-shot reveal timer Timer1, the single menu item N1
// "Завершение упражнения". The window is a view of its run (core/exercise/run.h):
// it builds its widgets from its layout table, forwards each click to the
// run's AnswerCard and N1 to its EndExercise, shows what they return (the
// card, the score, a box for whatever went wrong), and times the reveal.
//
// How a window plugs in:
//  1. Derive from TExerciseForm and pass the kind and its TWindowLayout (the
//     caption is the kind's name in ui/common/exercisetable.h): a table of
//     TElement rows (kind of element, object name, parent's object name,
//     position, size, text, option index) and the places of a test's words
//     (TTestPlaces, ui/exercises/testpanel.h). Rows are built in order, so a
//     parent comes before its children and a later sibling lies on top of an
//     earlier one. The table must contain the score elements: Label3, Label6,
//     Label4 as TElementKind::Value and CGauge1 as TElementKind::Gauge (their
//     captions Label2, Label5, Label1 are ordinary TElementKind::Label rows).
//  2. Rows with Option >= 0 are option buttons. Wire them to the window's own
//     handler (named as the window's design names it) with
//         WireOptions(&TFormX::Handler);
//     where `void Handler()` is a slot that calls Answer(OptionOf(sender())).
//     Picture buttons get their keys from TOptionKeys (optionkeys.h): one
//     stop of the Tab chain, arrows by place, Space and Enter answer.
//  3. Override ShowFaceUp(card) and ShowFaceDown(). The window is built face
//     down (Shape face down, Picture rows hidden, CaptionPanel with its text),
//     so the first ShowFaceDown comes from the first reveal's end.
//  4. Reach built elements with Element<T>("Name") (a missing one ends the
//     program with its name); add anything the table cannot express in the
//     derived constructor.
//  5. Override CardView() with the widget that is the card: a screen reader
//     finds it named "карта рубашкой вверх" face down and "карта: <option>"
//     face up, <option> being the name of the option's button.
// The base runs the rest: Answer() → the run's AnswerCard → ShowFaceUp, the
// labels, the gauge, Timer1 (started, never restarted while running);
// Timer1Timer → the run's EndReveal → ShowFaceDown; N1Click → the run's
// EndExercise → a message box when the save failed (or was not confirmed
// on the disk; the words are ui/common/messages.h's) → Release().
//
// A test (StartTest, before the window is shown) runs in the same window as
// a test's run, its words in a TTestPanel: "Проверка: карта k из N"; with
// the plan's feedback off no card turns and the score stays empty until the
// end. The N-th answer ends the test at once (saved as N1 saves), and its
// result, judged against guessing, takes the option buttons' place until N1
// closes the window. N1 before then asks first and records the test broken off.

#include <string>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFont>
#include <optional>
#include <span>

#include <memory>

#include "core/exercise/exercise.h"
#include "core/exercise/run.h"
#include "core/journal/journal.h"
#include "ui/common/childform.h"
#include "ui/exercises/testpanel.h"

class QLabel;
class QTextEdit;
class QTimer;
class TCGauge;
namespace velarin {
struct TChance;
struct TRunEnding;
class TPlay;
class TRun;
}

enum class TElementKind {
    Label,          // fixed text in the label style (16-pixel bold italic navy), fixed size
    Value,          // a score value: empty until the first answer, sizes to its text from its left edge
    Gauge,          // TCGauge, the percentage gauge
    Panel,          // raised panel without text (QFrame)
    CaptionPanel,   // TCaptionPanel: its centred caption (Text) is the card
    Shape,          // TCardShape, the card of the card windows, built face down
    Picture,        // hidden QLabel showing the picture at resource Text (size 0 × 0: the picture's)
    PictureButton,  // TPictureButton showing the picture at resource Text; focus by keyboard only
    TextButton,     // focusable QPushButton with the caption Text
};

struct TElement {
    TElementKind Kind;
    const char* Name;              // object name
    const char* Parent = nullptr;  // object name of an earlier row; null for the window
    int Left = 0, Top = 0, Width = 0, Height = 0;
    const char* Text = nullptr;    // UTF-8 text, caption or resource path
    int Option = -1;               // option index (the card DrawCard returns) of an option button
    QFont (*Font)() = nullptr;     // text font; null for the label style
    const char* Spoken = nullptr;  // UTF-8 accessible name of a button that shows a picture
};

// A window's whole layout: its elements, and where a test's words go.
struct TWindowLayout {
    std::span<const TElement> Elements;
    TTestPlaces Test;
};

class TExerciseForm : public TChildForm
{
    Q_OBJECT
public:
    TExerciseForm(velarin::TExerciseKind kind, const TWindowLayout& layout, QWidget* parent = nullptr);
    ~TExerciseForm() override;

    velarin::TExerciseKind Kind() const { return FKind; }
    QTimer* Timer() const { return Timer1; }
    TCGauge* Gauge() const { return CGauge1; }
    // The option buttons in table order.
    const QList<QAbstractButton*>& OptionButtons() const { return FOptionButtons; }

    // The built element `name` of type T. A name or type the table does not
    // hold ends the program naming it, in every build: a null element would
    // only fail later, somewhere else.
    template <class T = QWidget>
    T* Element(const char* name) const
    {
        T* element = findChild<T*>(QString::fromLatin1(name));
        if (!element)
            MissingElement(name, T::staticMetaObject.className());
        return element;
    }

    // Makes this window a test of its exercise, before its first answer:
    // the plan's length, its cards from the system's random source, and its
    // end by itself after the last card.
    void StartTest(const velarin::TTestPlan& plan);
    // The run this window shows.
    const velarin::TRun& Run() const { return *FRun; }
    // The test this window plays, if it is one; null for an exercise.
    const velarin::TRun* Test() const;
    // Its card count ("Проверка: карта k из N") and, once its last card is
    // answered, its result; null for an exercise.
    QLabel* TestLabel() const { return FTestPanel ? FTestPanel->Label() : nullptr; }
    QTextEdit* TestResult() const { return FTestPanel ? FTestPanel->Result() : nullptr; }

    // The look every window's texts share.
    static QFont LabelFont();

public Q_SLOTS:
    // One answer: the option index of the button the user chose.
    void Answer(int option);
    void Timer1Timer();
    void N1Click();

    // The card's accessible name face down, and face up showing option `card`.
    static QString FaceDownName();
    // What a screen reader says after an answer: the card, right or wrong, the score.
    QString AnswerText(const velarin::TAnswerResult& r) const;
    // The score in full, against guessing: what F2 has a screen reader say.
    QString ScoreText() const;
    void SpeakScore();
    QString FaceUpName(int card) const;
    // The name of option `option`'s button, as a screen reader gives it.
    QString OptionName(int option) const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    virtual void ShowFaceUp(int card) = 0;
    virtual void ShowFaceDown() = 0;
    virtual QWidget* CardView() const = 0;

    bool event(QEvent* event) override;

    // The option index of an option button (from the sender of a click).
    static int OptionOf(const QObject* button);

    template <class Form>
    void WireOptions(void (Form::*handler)())
    {
        for (QAbstractButton* b : FOptionButtons)
            connect(b, &QAbstractButton::clicked, static_cast<Form*>(this), handler);
    }

private:
    [[noreturn]] void MissingElement(const char* name, const char* type) const;
    void Build(std::span<const TElement> layout);
    void ShowValue(QLabel* label, int value);
    // The hidden pictures again, for the screen's current device pixel ratio.
    void ReloadPictures();
    // One word per window about the journal at most; `runEnded` when the
    // window is about to go, so the box must be answered first.
    void TellJournal(const velarin::TJournalStatus& status, bool runEnded);
    // The run ended as N1 ends it, and a box for whatever went wrong. False
    // when the window went while a box was up.
    bool EndRun();
    // The boxes after the run's end; false when the window went meanwhile.
    bool TellEnd(const velarin::TRunEnding& end);
    // What N1's end saved, in one sentence for a screen reader ("Результаты
    // сохранены в «Rezult.rzt»."); empty when there is nothing to confirm.
    QString SavedWords() const;
    // Speaks `words` once this window has gone and the frame has the focus.
    void SayWhenGone(const QString& words);
    // The labels and the gauge after answer `r`.
    void ShowScore(const velarin::TAnswerResult& r);
    // The gauge's tooltip: the run in progress against guessing.
    QString GaugeTip(const velarin::TChance& chance) const;

    velarin::TExerciseKind FKind;
    velarin::TPlay& FPlay;
    std::unique_ptr<velarin::TRun> FRun;
    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label4 = nullptr;
    TCGauge* CGauge1 = nullptr;
    QTimer* Timer1 = nullptr;
    QAction* N1 = nullptr;
    QList<QAbstractButton*> FOptionButtons;
    TTestPlaces FTestPlaces;
    TTestPanel* FTestPanel = nullptr;
    bool FJournalTold = false;
    // Told that the results' folder is not the user's own (SharedFolderText).
    bool FFolderTold = false;
    // The last end's save replaced "Rezult.rzt", at this path.
    bool FSaved = false;
    std::string FSavedPath;
    // Since the window was shown or the last answer: the user's thinking time.
    QElapsedTimer FSinceLast;
    bool FShown = false;
};
