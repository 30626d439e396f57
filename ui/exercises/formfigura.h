#pragma once
// The figures: six black figures on white, 1000 ms reveal.

#include "ui/exercises/pictureform.h"

class TFormFigura : public TPictureForm
{
    Q_OBJECT
public:
    explicit TFormFigura(QWidget* parent = nullptr);

public Q_SLOTS:
    // Every figure button: answers with the button's option.
    void SpeedButtonsClick();
};

extern QPointer<TFormFigura> FormFigura;
