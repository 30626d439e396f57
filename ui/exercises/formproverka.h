#pragma once
// The test's dialog ("Проверка"): which exercise, how many cards, and whether
// each card is shown after its answer. Under the length it says how many hits
// a test of that exercise and length needs before guessing alone reaches them
// less than 5 % and less than 1 % of the time, exactly, and says it again on
// every change.
//
// The length is an editable list: the arrows step through the lengths offered
// (velarin::TestLengths), and any length from TestMinLength to TestMaxLength
// may be typed. A length out of that range cannot be accepted: "Начать" is
// then disabled, and the lines say which lengths are allowed; Enter on it,
// and a key the field refuses, say so to a screen reader. Enter starts,
// Escape cancels.

#include <QDialog>
#include <QPointer>
#include <optional>

#include "core/chance/chance.h"
#include "core/exercise/exercise.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class TFormProverka : public QDialog
{
    Q_OBJECT
public:
    // Opens with `initial` chosen (a length out of range is shown as it is).
    explicit TFormProverka(const velarin::TTestPlan& initial = {}, QWidget* parent = nullptr);

    // The plan as chosen now; empty while the length is out of range.
    std::optional<velarin::TTestPlan> Plan() const;

    // The two lines for `kind` and `cards` (within the range): the hits
    // needed for less than 5 %, then for less than 1 %.
    static QString NeededLine(std::int64_t needed, std::int64_t cards, int percent);
    static QStringList NeededLines(velarin::TExerciseKind kind, std::int32_t cards);
    // "Число карт: от 5 до 1000.": said of a length out of range.
    static QString RangeText();

public Q_SLOTS:
    // Accepts only a plan in range.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The lines and "Начать" for the choice as it stands.
    void Update();

    QComboBox* ComboBoxKind = nullptr;
    QComboBox* ComboBoxCards = nullptr;
    QLabel* LabelNeeded = nullptr;
    QCheckBox* CheckBoxFeedback = nullptr;
    QPushButton* ButtonStart = nullptr;
};

// The dialog while it is open.
extern QPointer<TFormProverka> FormProverka;
