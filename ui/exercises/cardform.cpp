/*
 * Turns the exercise's reveal steps into faces of Shape1, using the drawn card as an index into
 * FOptions.
 */
#include "ui/exercises/cardform.h"

#include "ui/exercises/cardshape.h"

// FOptions only views the caller's array, which must outlive the form.
TCardForm::TCardForm(velarin::TExerciseKind kind, const TWindowLayout& layout,
                     std::span<const TCardOption> options, QWidget* parent)
    : TExerciseForm(kind, layout, parent), FOptions(options), Shape1(Element<TCardShape>("Shape1"))
{
    Shape1->setAccessibleName(FaceDownName());
}

QWidget* TCardForm::CardView() const { return Shape1; }

void TCardForm::ShowFaceUp(int card)
{
    // An index outside the options leaves the card unchanged.
    if (card < 0 || static_cast<std::size_t>(card) >= FOptions.size())
        return;
    const TCardOption& o = FOptions[static_cast<std::size_t>(card)];
    if (o.Highlight)
        Shape1->ShowHighlight();
    else
        Shape1->ShowColour(o.Fill);
}

void TCardForm::ShowFaceDown() { Shape1->ShowFaceDown(); }
