#pragma once
// The title page: the program's name over a photograph, shown at start-up as
// the frame's only child and gone for good once another child takes over.

#include "childform.h"

class QLabel;

class TFormReclama : public TChildForm
{
    Q_OBJECT
public:
    // `picture` is the JPEG of the photograph, decoded once, here.
    explicit TFormReclama(const QByteArray& picture, QWidget* parent = nullptr);
    ~TFormReclama() override;

    // The page lost the activation to another child of the program: it goes
    // (deferred; a second call is harmless).
    void FormDeactivate();

    // Where the photograph comes from; tests hand in damaged bytes.
    static QByteArray PictureBytes();

private:
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
};

// The title page while it exists, null before and after.
extern TFormReclama* FormReclama;

// Builds the title page and sets FormReclama; the start-up sequence calls it once.
TFormReclama* OpenFormReclama(const QByteArray& picture = TFormReclama::PictureBytes());
