#pragma once
// The digits: a framed card showing the drawn digit in very large type and ten
// focusable digit buttons in a ring; playable by mouse or keyboard.

#include "ui/exercises/exerciseform.h"

class TCaptionPanel;

class TFormCifra : public TExerciseForm
{
    Q_OBJECT
public:
    explicit TFormCifra(QWidget* parent = nullptr);

    // The text the card shows for an option index: "1" … "9", then "0".
    static QString Digit(int card);

public Q_SLOTS:
    // Every digit button: answers with the button's option.
    void BitBtnsClick();

protected:
    void ShowFaceUp(int card) override;
    void ShowFaceDown() override;
    QWidget* CardView() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCaptionPanel* Panel2 = nullptr;
};

extern QPointer<TFormCifra> FormCifra;
