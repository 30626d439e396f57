#include "cgauge.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "look.h"

TCGauge::TCGauge(QWidget* parent) : QWidget(parent)
{
    resize(100, 100);
    // The picture covers every pixel, so Qt need not clear behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCGauge::SetProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == FProgress)
        return;
    FProgress = percent;
    FPicture = QImage();
    update();
}

QImage TCGauge::Picture() const
{
    if (FPicture.isNull())
        const_cast<TCGauge*>(this)->Compose();
    return FPicture;
}

void TCGauge::Compose()
{
    const QSize size = this->size().isEmpty() ? QSize(1, 1) : this->size();
    FPicture = QImage(size, QImage::Format_RGB32);
    FPicture.fill(palette().color(QPalette::Window));

    QPainter p(&FPicture);
    // Hard edges: the text is drawn by inverting pixels, which only gives the
    // two promised colours on pixels that are exactly white or navy.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect disc(0, 0, size.width() - 1, size.height() - 1);
    p.setPen(look::Navy);
    p.setBrush(Qt::white);
    p.drawEllipse(disc);
    if (FProgress > 0) {
        p.setBrush(look::Navy);
        if (FProgress >= 100)
            p.drawEllipse(disc);
        else // Qt counts sixteenths of a degree, counter-clockwise from 3 o'clock.
            p.drawPie(disc, 90 * 16, -FProgress * 360 * 16 / 100);
    }

    // White XOR a pixel is its inverse: black on white, (255, 255, 127) on navy.
    QFont font = look::Serif(24, true);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(Qt::white);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString::number(FProgress) + QLatin1Char('%'));
}

void TCGauge::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull())
        Compose();
    QPainter(this).drawImage(0, 0, FPicture);
}

void TCGauge::resizeEvent(QResizeEvent* event)
{
    FPicture = QImage();
    QWidget::resizeEvent(event);
}

void TCGauge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        FPicture = QImage();
    QWidget::changeEvent(event);
}
