#include "ui/exercises/formcifra.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/exercises/captionpanel.h"
#include "ui/exercises/optionkeys.h"
#include "ui/common/look.h"
#include "ui/common/openers.h"

QPointer<TFormCifra> FormCifra;

namespace {
using K = TElementKind;

QFont CardFont() { return look::Serif(211, true, true); }
QFont DigitFont() { return look::Serif(27, true, true); }

// The card starts empty; the ring runs clockwise from 1 at the top, 0 in the
// middle. Buttons are created 1 … 9, 0, which makes that the order in which
// Tab and the arrow keys run round them (nothing else in the window takes focus).
const TElement Layout[] = {
    {K::Label, "Label2", nullptr, 80, 104, 85, 20, QT_TRANSLATE_NOOP("TExerciseForm", "карта №:")},
    {K::Value, "Label3", nullptr, 176, 104},
    {K::Label, "Label5", nullptr, 296, 72, 170, 20, QT_TRANSLATE_NOOP("TExerciseForm", "неверных ответов:")},
    {K::Value, "Label6", nullptr, 472, 72},
    {K::Label, "Label1", nullptr, 584, 72, 150, 20, QT_TRANSLATE_NOOP("TExerciseForm", "верных ответов:")},
    {K::Value, "Label4", nullptr, 736, 72},
    {K::Gauge, "CGauge1", nullptr, 464, 104, 100, 100},
    {K::CaptionPanel, "Panel2", nullptr, 32, 160, 217, 241, "", -1, CardFont},
    {K::Panel, "Panel1", nullptr, 304, 248, 433, 265},
    {K::TextButton, "BitBtn1", "Panel1", 176, 16, 75, 40, "1", 0, DigitFont},
    {K::TextButton, "BitBtn2", "Panel1", 272, 48, 75, 40, "2", 1, DigitFont},
    {K::TextButton, "BitBtn3", "Panel1", 336, 104, 75, 40, "3", 2, DigitFont},
    {K::TextButton, "BitBtn4", "Panel1", 296, 160, 75, 40, "4", 3, DigitFont},
    {K::TextButton, "BitBtn5", "Panel1", 224, 208, 75, 40, "5", 4, DigitFont},
    {K::TextButton, "BitBtn6", "Panel1", 128, 208, 75, 40, "6", 5, DigitFont},
    {K::TextButton, "BitBtn7", "Panel1", 64, 160, 75, 40, "7", 6, DigitFont},
    {K::TextButton, "BitBtn8", "Panel1", 24, 104, 75, 40, "8", 7, DigitFont},
    {K::TextButton, "BitBtn9", "Panel1", 80, 48, 75, 40, "9", 8, DigitFont},
    {K::TextButton, "BitBtn10", "Panel1", 180, 112, 75, 40, "0", 9, DigitFont},
};

// A test's count, then its result: above the score; the ring's panel and above it.
const TWindowLayout WindowLayout{Layout, {{80, 32}, {304, 224, 472, 304}}};

// The focused digit button shows a dotted rectangle inside its edge, whether
// the focus came by mouse or keyboard, instead of the style's own marking.
class TDottedFocusStyle : public QProxyStyle
{
public:
    TDottedFocusStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || !button || !(button->state & State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionButton plain = *button;
        plain.state &= ~(State_HasFocus | State_KeyboardFocusChange);
        QProxyStyle::drawControl(element, &plain, painter, widget);
        look::DrawFocusMark(*painter, button->rect.adjusted(4, 4, -4, -4),
                            look::LineOn(button->palette.color(QPalette::Button),
                                         button->palette.color(QPalette::ButtonText)));
    }
};

QStyle* DottedFocusStyle()
{
    // One for the whole program; the application outlives every window.
    static QStyle* style = [] {
        auto* s = new TDottedFocusStyle;
        s->setParent(qApp);
        return s;
    }();
    return style;
}
} // namespace

TFormCifra::TFormCifra(QWidget* parent)
    : TExerciseForm(velarin::ekDigits, WindowLayout, parent)
{
    setObjectName(QStringLiteral("FormCifra"));
    Panel2 = Element<TCaptionPanel>("Panel2");
    Panel2->setAccessibleName(FaceDownName());
    for (QAbstractButton* b : OptionButtons()) {
        b->setFocusPolicy(Qt::StrongFocus);
        b->setStyle(DottedFocusStyle());
        b->installEventFilter(this);
    }
    WireOptions(&TFormCifra::BitBtnsClick);
    // Whoever gives this window the focus (the frame, when it shows the
    // window) gives it to "1".
    setFocusProxy(OptionButtons().first());
    OptionButtons().first()->setFocus();
}

QString TFormCifra::Digit(int card)
{
    return card >= 0 && card <= 9 ? QString::number((card + 1) % 10) : QString();
}

void TFormCifra::BitBtnsClick() { Answer(OptionOf(sender())); }

void TFormCifra::ShowFaceUp(int card) { Panel2->SetCaption(Digit(card)); }

void TFormCifra::ShowFaceDown() { Panel2->SetCaption(QStringLiteral(" ")); }

QWidget* TFormCifra::CardView() const { return Panel2; }

bool TFormCifra::eventFilter(QObject* watched, QEvent* event)
{
    // Enter answers on a digit, like Space.
    if (auto* b = qobject_cast<QAbstractButton*>(watched); b && event->type() == QEvent::KeyPress)
        if (ClickOnEnter(b, static_cast<QKeyEvent*>(event)))
            return true;
    return TExerciseForm::eventFilter(watched, event);
}

TChildForm* OpenFormCifra() { return OpenWindow(FormCifra); }
