/*
 * Paints a centred caption inside two nested one-pixel edges, repainting only when the text
 * changes.
 */
#include "ui/exercises/captionpanel.h"

#include <QPainter>
#include <qdrawutil.h>

TCaptionPanel::TCaptionPanel(QWidget* parent) : QWidget(parent) {}

void TCaptionPanel::SetCaption(const QString& caption)
{
    if (caption == FCaption)
        return;
    FCaption = caption;
    update();
}

void TCaptionPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    qDrawShadePanel(&p, rect(), palette(), true, 1);
    qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    // Inset by 2, one pixel for each edge, to centre the text inside both.
    p.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter, FCaption);
}
