#pragma once
// The two picture windows: the hidden cards are pictures Image1 … ImageN
// stacked at one place (a higher number lies on top). Face up makes the drawn
// card's picture visible; face down hides them all.

#include "ui/exercises/exerciseform.h"

class QLabel;

class TPictureForm : public TExerciseForm
{
    Q_OBJECT
public:
    TPictureForm(velarin::TExerciseKind kind, const TWindowLayout& layout, QWidget* parent = nullptr);

    // Image1 … ImageN in option order.
    const QList<QLabel*>& Pictures() const { return FPictures; }

protected:
    void ShowFaceUp(int card) override;
    void ShowFaceDown() override;
    // The frame the pictures lie in.
    QWidget* CardView() const override;

private:
    QList<QLabel*> FPictures;
};
