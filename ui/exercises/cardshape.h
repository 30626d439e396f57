#pragma once
// The card of the card windows: a rounded rectangle with a 1-pixel black
// outline (the text colour on a dark face), hatched white face down and
// filled solid face up.

#include <QColor>
#include <QPixmap>
#include <QWidget>

class TCardShape : public QWidget
{
    Q_OBJECT
public:
    explicit TCardShape(QWidget* parent = nullptr);

    // White diagonal cross-hatch over whatever lies behind the card.
    void ShowFaceDown();
    void ShowColour(const QColor& colour);
    // The colour of an active window's title bar, read anew at every paint so
    // it follows the user's colour scheme.
    void ShowHighlight();

    bool FaceUp() const { return FFace != TFace::Down; }
    // The colour the face-up card shows now (invalid face down).
    QColor FaceColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class TFace { Down, Colour, Highlight };
    TFace FFace = TFace::Down;
    QColor FColour;

    // What the composed card shows, and the picture itself.
    struct TLook {
        bool Up = false;
        QRgb Face = 0, Line = 0;
        QSize Size;
        qreal Ratio = 0;
        bool operator==(const TLook&) const = default;
    };
    TLook FComposedFor;
    QPixmap FComposed;
};
