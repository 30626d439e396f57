#include "picturebutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "hidpi.h"

TPictureButton::TPictureButton(const QString& resource, QWidget* parent)
    : QPushButton(parent), FResource(resource)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}

const QPixmap& TPictureButton::Picture() const
{
    if (FPicture.isNull() || FPicture.devicePixelRatio() != devicePixelRatioF())
        FPicture = PictureForRatio(FResource, devicePixelRatioF());
    return FPicture;
}

void TPictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);
    const QPixmap& picture = Picture();
    const QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize());
    p.drawPixmap(target.translated(rect().center() - target.center()), picture);
}

void TPictureButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}
