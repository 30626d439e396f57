#pragma once
// The colour cards: eight tile buttons lying in an overlapping heap.

#include "ui/exercises/cardform.h"

class TFormCveta : public TCardForm
{
    Q_OBJECT
public:
    explicit TFormCveta(QWidget* parent = nullptr);

public Q_SLOTS:
    // Every option button: answers with the button's option.
    void ButtonBlueClick();
};

extern QPointer<TFormCveta> FormCveta;
