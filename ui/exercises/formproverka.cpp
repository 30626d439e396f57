#include "ui/exercises/formproverka.h"

#include "ui/common/chancetext.h"
#include "ui/common/exercisetable.h"
#include "ui/exercises/announce.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVBoxLayout>

QPointer<TFormProverka> FormProverka;

// The lines under the length. To a screen reader they are text controlled
// by the two fields: Orca reads a label that relates to nothing as part of
// the dialog itself, so the lines came before the exercise as the dialog
// opened.
class TNeededLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
};

namespace {

class TNeededAccessible : public QAccessibleWidget
{
public:
    explicit TNeededAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Controller) || !widget()->parentWidget())
            return found;
        for (const char* name : {"ComboBoxKind", "ComboBoxCards"})
            if (auto* field = widget()->parentWidget()->findChild<QWidget*>(QLatin1String(name)))
                if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(field))
                    found.append({a, QAccessible::Controller});
        return found;
    }
};

QAccessibleInterface* NeededFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(TNeededLabel::staticMetaObject.className()) && object && object->isWidgetType())
        return new TNeededAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Words for the screen reader from the dialog are said from the frame's
// window beneath it: said from the dialog, Orca puts its name and role
// before them every time ("Проверка диалог").
void Say(QDialog* dialog, const QString& text)
{
    Announce(dialog->parentWidget() ? dialog->parentWidget() : dialog, text);
}

// Lengths are typed as plain digits, whatever the language: no group separators.
QLocale PlainDigits()
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    return c;
}

} // namespace

TFormProverka::TFormProverka(const velarin::TTestPlan& initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormProverka"));
    setWindowTitle(tr("Проверка"));

    ComboBoxKind = new QComboBox(this);
    ComboBoxKind->setObjectName(QStringLiteral("ComboBoxKind"));
    for (const TExerciseRow& row : Exercises)
        ComboBoxKind->addItem(KindName(row.Kind), int(row.Kind));
    ComboBoxKind->setCurrentIndex(ComboBoxKind->findData(int(initial.Kind)));

    ComboBoxCards = new QComboBox(this);
    ComboBoxCards->setObjectName(QStringLiteral("ComboBoxCards"));
    ComboBoxCards->setEditable(true);
    // A typed length is a choice, not a new entry of the list.
    ComboBoxCards->setInsertPolicy(QComboBox::NoInsert);
    // No completion from the list: "5" typed must not read as 50 by Enter.
    ComboBoxCards->setCompleter(nullptr);
    for (const std::int32_t length : velarin::TestLengths)
        ComboBoxCards->addItem(QString::number(length));
    auto* validator = new QIntValidator(velarin::TestMinLength, velarin::TestMaxLength, ComboBoxCards);
    validator->setLocale(PlainDigits());
    ComboBoxCards->setValidator(validator);
    ComboBoxCards->setCurrentIndex(ComboBoxCards->findText(QString::number(initial.Length)));
    ComboBoxCards->setEditText(QString::number(initial.Length));

    // Read with the keyboard as well as seen: a stop of the Tab chain, so a
    // screen reader reaches the lines as they stand after a change.
    static const bool installed = (QAccessible::installFactory(NeededFactory), true);
    Q_UNUSED(installed);
    LabelNeeded = new TNeededLabel(this);
    LabelNeeded->setObjectName(QStringLiteral("LabelNeeded"));
    LabelNeeded->setTextFormat(Qt::PlainText);
    LabelNeeded->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    LabelNeeded->setFocusPolicy(Qt::StrongFocus);

    CheckBoxFeedback = new QCheckBox(tr("Показывать каждую карту после ответа"), this);
    CheckBoxFeedback->setObjectName(QStringLiteral("CheckBoxFeedback"));
    CheckBoxFeedback->setChecked(initial.Feedback);
    CheckBoxFeedback->setToolTip(tr("Если выключено, карты не открываются, а счёт виден только в конце."));
    CheckBoxFeedback->setAccessibleDescription(CheckBoxFeedback->toolTip());

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("ButtonBox"));
    ButtonStart = buttons->addButton(tr("Начать"), QDialogButtonBox::AcceptRole);
    ButtonStart->setObjectName(QStringLiteral("ButtonStart"));
    ButtonStart->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormProverka::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormProverka::reject);

    // The labels name their fields for a screen reader (their buddies).
    auto* labelKind = new QLabel(tr("Упражнение:"), this);
    labelKind->setObjectName(QStringLiteral("LabelKind"));
    labelKind->setBuddy(ComboBoxKind);
    auto* labelCards = new QLabel(tr("Число карт:"), this);
    labelCards->setObjectName(QStringLiteral("LabelCards"));
    labelCards->setBuddy(ComboBoxCards);

    auto* form = new QFormLayout;
    form->addRow(labelKind, ComboBoxKind);
    form->addRow(labelCards, ComboBoxCards);
    form->addRow(QString(), LabelNeeded);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CheckBoxFeedback);
    layout->addSpacing(layout->spacing());
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lines' room is their widest, so the dialog keeps its size as they change.
    const QFontMetrics metrics = LabelNeeded->fontMetrics();
    int widest = 0;
    for (const QString& line : {NeededLine(velarin::TestMaxLength, velarin::TestMaxLength, 5),
                                NeededLine(velarin::TestMaxLength + 1, velarin::TestMaxLength, 1),
                                NeededLine(velarin::TestMaxLength + 1, velarin::TestMaxLength, 5)})
        widest = std::max(widest, metrics.horizontalAdvance(line));
    LabelNeeded->setMinimumWidth(widest + 2 * LabelNeeded->margin() + 4);
    LabelNeeded->setMinimumHeight(2 * metrics.lineSpacing() + 2 * LabelNeeded->margin());

    // The keys start at the exercise, the dialog's first question.
    ComboBoxKind->setFocus(Qt::OtherFocusReason);

    connect(ComboBoxKind, &QComboBox::currentIndexChanged, this, &TFormProverka::Update);
    // A closed list changed by the arrow keys tells the screen reader nothing
    // of its new item (Orca stays silent); its open list speaks for itself.
    // The exercise first, then what it needs.
    connect(ComboBoxKind, &QComboBox::currentIndexChanged, this, [this] {
        if (ComboBoxKind->hasFocus() && !ComboBoxKind->view()->isVisible())
            Say(this, ComboBoxKind->accessibleDescription());
    });
    connect(ComboBoxCards, &QComboBox::editTextChanged, this, &TFormProverka::Update);
    // A key the length refuses (a letter, a fifth digit, a digit past 1000)
    // is said why, instead of Orca's bare "selection deleted".
    connect(ComboBoxCards->lineEdit(), &QLineEdit::inputRejected, this, [this] { Say(this, RangeText()); });
    Update();
}

QString TFormProverka::RangeText()
{
    return tr("Число карт: от %1 до %2.").arg(velarin::TestMinLength).arg(velarin::TestMaxLength);
}

void TFormProverka::keyPressEvent(QKeyEvent* event)
{
    // Enter on a length out of range does nothing ("Начать" is off): it says why.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Plan())
        Say(this, RangeText());
    QDialog::keyPressEvent(event);
}

std::optional<velarin::TTestPlan> TFormProverka::Plan() const
{
    QString text = ComboBoxCards->currentText();
    int position = 0;
    if (ComboBoxCards->validator()->validate(text, position) != QValidator::Acceptable)
        return std::nullopt;
    bool ok = false;
    const int length = PlainDigits().toInt(text, &ok);
    if (!ok || length < velarin::TestMinLength || length > velarin::TestMaxLength)
        return std::nullopt;
    velarin::TTestPlan plan;
    plan.Kind = static_cast<velarin::TExerciseKind>(ComboBoxKind->currentData().toInt());
    plan.Length = length;
    plan.Feedback = CheckBoxFeedback->isChecked();
    return plan;
}

QString TFormProverka::NeededLine(std::int64_t needed, std::int64_t cards, int percent)
{
    const QString share = PercentText(QString::number(percent));
    if (needed > cards)
        return tr("даже %1 из %1 мало: наугад так бывает не реже чем в %2 случаев").arg(cards).arg(share);
    return tr("нужно %1 из %2 и больше: наугад так бывает реже чем в %3 случаев").arg(needed).arg(cards).arg(share);
}

QStringList TFormProverka::NeededLines(velarin::TExerciseKind kind, std::int32_t cards)
{
    const velarin::TNeededHits needed = velarin::NeededHits(cards, velarin::KindInfo(kind).Options);
    return {NeededLine(needed.At5, cards, 5), NeededLine(needed.At1, cards, 1)};
}

void TFormProverka::Update()
{
    const std::optional<velarin::TTestPlan> plan = Plan();
    const QString text = plan ? NeededLines(plan->Kind, plan->Length).join(QLatin1Char('\n')) : RangeText();
    LabelNeeded->setText(text);
    // Also heard with the length itself, as the focus comes to it; and with
    // the exercise, after its name, which Orca does not read of a closed list.
    ComboBoxCards->setAccessibleDescription(text);
    ComboBoxKind->setAccessibleDescription(ComboBoxKind->currentText() + QStringLiteral(". ") + text);
    ButtonStart->setEnabled(plan.has_value());
}

void TFormProverka::accept()
{
    if (!Plan())
        return;
    QDialog::accept();
}

#include "formproverka.moc"
