#include "ui/frame/formreclama.h"

#include "ui/common/hidpi.h"
#include "ui/frame/jpegimage.h"
#include "ui/common/look.h"
#include "ui/frame/mainform.h"

#include <QEvent>
#include <QResource>
#include <QLabel>
#include <QPixmap>

QPointer<TFormReclama> FormReclama;

namespace {

const QColor Background{244, 248, 208};

struct TLabelRow {
    const char* Name;
    QRect Geometry;
};

const TLabelRow Layout[] = {
    {"Label1", {128, 32, 542, 37}},
    {"Image1", {72, 96, 660, 423}},
};

} // namespace

TFormReclama::TFormReclama(QWidget* parent)
    : TChildForm(tr("Главное окно"), QSize(792, 573), parent), FOwnPicture(true)
{
    Build();
    // Decoded here, for the ratio of the screen the page will most likely be
    // shown on: while the frame is being shown the decoder's buffers would
    // add to the start-up's peak memory. showEvent takes the other version
    // if the page lands on a screen of another ratio.
    ShowOwnPicture();
}

TFormReclama::TFormReclama(const QByteArray& picture, QWidget* parent)
    : TChildForm(tr("Главное окно"), QSize(792, 573), parent)
{
    Build();
    ShowPicture(picture);
}

void TFormReclama::Build()
{
    setObjectName(QStringLiteral("FormReclama"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background);
    setPalette(pal);
    setAutoFillBackground(true);

    QLabel** members[] = {&Label1, &Image1};
    for (std::size_t i = 0; i < std::size(Layout); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(Layout[i].Name));
        label->setGeometry(Layout[i].Geometry);
        *members[i] = label;
    }

    Label1->setText(tr("Программа Веларин"));
    Label1->setFont(look::Sans(32, true, true));
    QPalette text = Label1->palette();
    text.setColor(QPalette::WindowText, look::Navy);
    Label1->setPalette(text);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Heard with the page's name at the start and whenever the screen reader
    // is asked where the focus is.
    setAccessibleDescription(TMainForm::MenuHint());
}

void TFormReclama::ShowPicture(const QByteArray& picture) { ShowImage(DecodeJpeg(picture)); }

void TFormReclama::ShowImage(QImage image)
{
    // Decoded in the pixmap's own format: at ratio 1 and 2 the pixmap takes
    // the decoded picture as it is, with no second copy.
    if (!image.isNull())
        Image1->setPixmap(FitToRatio(std::move(image), Layout[1].Geometry.size(), Image1->devicePixelRatioF()));
}

void TFormReclama::ShowOwnPicture()
{
    const qreal ratio = Image1->devicePixelRatioF();
    if (!FOwnPicture || (!Image1->pixmap().isNull() && Image1->pixmap().devicePixelRatio() == ratio))
        return;
    ShowPicture(PictureBytes(ratio));
}

void TFormReclama::showEvent(QShowEvent* event)
{
    ShowOwnPicture();
    TChildForm::showEvent(event);
}

bool TFormReclama::event(QEvent* event)
{
    // Sent when the page moves to a screen of another device pixel ratio.
    if (event->type() == QEvent::ScreenChangeInternal && isVisible())
        ShowOwnPicture();
    return TChildForm::event(event);
}

void TFormReclama::FormDeactivate()
{
    Release();
}

void TFormReclama::AnotherChildActivated() { FormDeactivate(); }

QByteArray TFormReclama::PictureBytes(qreal ratio)
{
    // The embedded bytes themselves, not a copy of them.
    return QResource(ratio > 1.0 ? QStringLiteral(":/title@2x.jpg") : QStringLiteral(":/title.jpg")).uncompressedData();
}

TFormReclama* OpenFormReclama() { return OpenWindow(FormReclama); }

TFormReclama* OpenFormReclama(const QByteArray& picture) { return OpenWindow(FormReclama, picture); }
