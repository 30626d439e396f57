#pragma once
// The title page: the program's name over a photograph, shown at start-up as
// the frame's only child and gone for good once another child takes over.

#include "ui/common/childform.h"

class QImage;
class QLabel;

class TFormReclama : public TChildForm
{
    Q_OBJECT
public:
    // The program's photograph, in the version for the device pixel ratio of
    // the page's screen: twice as large above ratio 1.
    explicit TFormReclama(QWidget* parent = nullptr);
    // `picture` is a JPEG of the photograph at either size, decoded here.
    explicit TFormReclama(const QByteArray& picture, QWidget* parent = nullptr);

    // The page lost the activation to another child of the program: it goes
    // (deferred; a second call is harmless).
    void FormDeactivate();
    void AnotherChildActivated() override;

    // Where the photograph comes from; tests hand in damaged bytes. Above
    // ratio 1 the twice-as-large version.
    static QByteArray PictureBytes(qreal ratio = 1.0);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Build();
    // Decodes `picture` for the page's device pixel ratio; a damaged picture
    // leaves the page without it.
    void ShowPicture(const QByteArray& picture);
    void ShowImage(QImage image);
    // The program's own photograph, unless it is already shown at this ratio.
    void ShowOwnPicture();

    bool FOwnPicture = false;
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
};

// The title page while it exists, null before and after.
extern QPointer<TFormReclama> FormReclama;

// Builds the title page and sets FormReclama; the start-up sequence calls it once.
TFormReclama* OpenFormReclama();
TFormReclama* OpenFormReclama(const QByteArray& picture);
