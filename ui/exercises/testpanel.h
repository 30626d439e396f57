#pragma once
// A test in an exercise's window: its card count ("Проверка: карта k из N")
// near the window's card number and, once its last card is answered, its
// result, judged against guessing, in place of the option buttons; with the
// test's own words (the gauge's tooltip, the questions before breaking it
// off and when the system gives no random number, what its end saved).

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

namespace velarin {
class TRun;
struct TChance;
} // namespace velarin

class QLabel;
class QTextEdit;
class QWidget;

// Where a test's words go in a window, beside its own layout: the count near
// the window's card number, the result over the place of the option buttons,
// each on ground the window's layout leaves free for the longest count and
// for the result.
struct TTestPlaces {
    QPoint Count;
    QRect Result;
};

class TTestPanel : public QObject
{
    Q_OBJECT
public:
    // Made when `window` becomes a test of `run` (before its first answer).
    TTestPanel(QWidget* window, const TTestPlaces& places, const velarin::TRun& run);

    QLabel* Label() const { return FLabel; }
    QTextEdit* Result() const { return FResult; }

    // The count, and the window's accessible name with it: heard with the
    // window's name as the focus enters it, "карта 1 из N" first of all.
    void ShowCount();
    // The last card answered: the result shown, with the focus, in place of
    // `options` (hidden).
    void ShowResult(QWidget* options);
    // The result's colours: the window's text on the window's ground.
    void Recolour();
    // What follows an answer's words before the last card: the next card.
    QString NextCardWords() const;
    // The gauge's tooltip: the run in progress against guessing (without
    // feedback, nothing before the end).
    QString GaugeTip(const velarin::TChance& chance) const;
    // What N1 saved of a test broken off, in one sentence for a screen reader.
    QString BrokenOffWords(bool saved, const QString& file) const;

    // The result of `hits` of a test of `cards` cards of `options` options,
    // against guessing: hits, the guessing average and the counts its
    // verdicts start at, the probability of as many by guessing, and a
    // verdict in plain words.
    static QString ResultText(std::int64_t hits, std::int64_t cards, std::int32_t options);

    // Whether N1 may break the test off (asked once a card was answered).
    // False also when the window went while the question was up.
    static bool ConfirmBreakOff(QWidget* window);
    // The system gave no random number for the next card: true when the
    // player chose to end the test (broken off) rather than try the card
    // again, and the window is still there.
    static bool OfferToEnd(QWidget* window);

private:
    QWidget* FWindow;
    const velarin::TRun& FRun;
    QLabel* FLabel = nullptr;
    QTextEdit* FResult = nullptr;
};
