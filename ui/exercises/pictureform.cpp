#include "ui/exercises/pictureform.h"

#include <QLabel>

TPictureForm::TPictureForm(velarin::TExerciseKind kind, const TWindowLayout& layout, QWidget* parent)
    : TExerciseForm(kind, layout, parent)
{
    const int count = velarin::KindInfo(kind).Options;
    for (int n = 1; n <= count; ++n)
        FPictures.append(Element<QLabel>(("Image" + QByteArray::number(n)).constData()));
    CardView()->setAccessibleName(FaceDownName());
}

QWidget* TPictureForm::CardView() const { return FPictures.first()->parentWidget(); }

void TPictureForm::ShowFaceUp(int card)
{
    // A picture already face up stays: a second answer during the reveal
    // shows both until the first countdown ends.
    if (card >= 0 && card < FPictures.size())
        FPictures[card]->show();
}

void TPictureForm::ShowFaceDown()
{
    for (QLabel* picture : FPictures)
        picture->hide();
}
