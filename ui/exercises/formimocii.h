#pragma once
// The emotions: twelve schematic faces, 1000 ms reveal, and a list of emotion
// names that takes no part in the exercise.

#include "ui/exercises/pictureform.h"

class TFormImocii : public TPictureForm
{
    Q_OBJECT
public:
    explicit TFormImocii(QWidget* parent = nullptr);

public Q_SLOTS:
    // Every face button: answers with the button's option.
    void SpeedButtonsClick();
};

extern QPointer<TFormImocii> FormImocii;
