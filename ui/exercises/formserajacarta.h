#pragma once
// The grey-black-white cards.

#include "ui/exercises/cardform.h"

class TFormSerajaCarta : public TCardForm
{
    Q_OBJECT
public:
    explicit TFormSerajaCarta(QWidget* parent = nullptr);

public Q_SLOTS:
    // Every option button: answers with the button's option.
    void SpeedButton();
};

extern QPointer<TFormSerajaCarta> FormSerajaCarta;
