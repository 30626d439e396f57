#include "ui/exercises/cgauge.h"

#include <QAccessibleWidget>
#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "ui/common/hidpi.h"
#include "ui/common/look.h"

// The gauge as a screen reader sees it: text, named "процент верных ответов",
// whose description is its tooltip, the score in full as F2 says it. Not a
// progress bar: Orca reads a progress bar's changes by itself every few
// seconds ("28 процентов."), cut off by the next answer and rounded unlike
// the score; the score is read when asked.
// It lives here because only the gauge installs it.
class TGaugeAccessible : public QAccessibleWidget
{
public:
    explicit TGaugeAccessible(TCGauge* gauge) : QAccessibleWidget(gauge, QAccessible::StaticText) {}

    // Makes Qt's accessibility use this class for every TCGauge; safe to call
    // again.
    static void Install();

    QString text(QAccessible::Text t) const override;
};

namespace {
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TCGauge::staticMetaObject.className()) && object && object->isWidgetType())
        return new TGaugeAccessible(static_cast<TCGauge*>(object));
    return nullptr;
}
} // namespace

void TGaugeAccessible::Install()
{
    static const bool installed = (QAccessible::installFactory(Factory), true);
    Q_UNUSED(installed);
}

QString TGaugeAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? TCGauge::tr("процент верных ответов") : name;
    }
    return QAccessibleWidget::text(t);
}

TCGauge::TCGauge(QWidget* parent) : QWidget(parent)
{
    TGaugeAccessible::Install();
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
    if (FPicture.isNull() || FPicture.devicePixelRatio() != devicePixelRatioF())
        const_cast<TCGauge*>(this)->Compose();
    return FPicture;
}

void TCGauge::Compose()
{
    const QSize size = this->size().isEmpty() ? QSize(1, 1) : this->size();
    // Composed in device pixels, so on a high-density screen the circle and
    // the text are drawn at full resolution rather than enlarged.
    const qreal ratio = devicePixelRatioF();
    FPicture = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    FPicture.setDevicePixelRatio(ratio);
    FPicture.fill(palette().color(QPalette::Window));

    QPainter p(&FPicture);
    // Hard edges: the text is drawn by inverting pixels, which only gives the
    // two promised colours on pixels that are exactly white or navy.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect disc(0, 0, size.width() - 1, size.height() - 1);
    p.save();
    // Above ratio 1 the outline is more than one device pixel wide; this shift
    // makes it as thick on the right and bottom as on the left and top.
    p.translate(OutlineShift(ratio), OutlineShift(ratio));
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
    p.restore();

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
    QPainter(this).drawImage(0, 0, Picture());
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
