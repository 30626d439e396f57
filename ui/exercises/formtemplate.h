#pragma once
// The black-and-white cards.

#include "ui/exercises/cardform.h"

class TFormTemplate : public TCardForm
{
    Q_OBJECT
public:
    explicit TFormTemplate(QWidget* parent = nullptr);

public Q_SLOTS:
    // Every option button: answers with the button's option.
    void SpeedButtons();
};

extern QPointer<TFormTemplate> FormTemplate;
