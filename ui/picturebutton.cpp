#include "picturebutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TPictureButton::TPictureButton(const QPixmap& picture, QWidget* parent)
    : QPushButton(parent), FPicture(picture)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
}

void TPictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect target(QPoint(0, 0), FPicture.deviceIndependentSize().toSize());
    p.drawPixmap(target.translated(rect().center() - target.center()), FPicture);
}

void TPictureButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}
