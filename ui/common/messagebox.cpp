#include "ui/common/messagebox.h"

#include <QApplication>
#include <QPointer>

namespace {

// The context of the program's name in the translation.
class TMessageBoxes
{
    Q_DECLARE_TR_FUNCTIONS(TMessageBoxes)
};

// Where the keys go back to after `box`: where they were, or, when they were
// on the frame's menu (the item that brought the box up; the menu bar hands
// them back only later, to no one once the box has been up), where they last
// were in the box's window.
QPointer<QWidget> FocusToRestore(const QMessageBox* box)
{
    QWidget* focused = QApplication::focusWidget();
    QWidget* parent = box->parentWidget();
    if (!parent || (focused && (focused == parent || parent->isAncestorOf(focused))))
        return focused;
    return parent->focusWidget() ? parent->focusWidget() : parent;
}

// Gives the focus back to `widget` when it is still there to take it.
void GiveFocusBack(const QPointer<QWidget>& widget)
{
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return;
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

} // namespace

QString ProgramName() { return TMessageBoxes::tr("Веларин"); }

QMessageBox* NewMessageBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                           QWidget* parent, const char* name)
{
    auto* box = new QMessageBox(icon, ProgramName(), text, buttons, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QMessageBox::StandardButton ExecMessageBox(QMessageBox* box)
{
    const QPointer<QWidget> focused = FocusToRestore(box);
    QPointer<QMessageBox> guard(box);
    const int answer = box->exec();
    // The frame may have been closed while the box was up, and the box with it.
    if (!guard)
        return QMessageBox::NoButton;
    delete box;
    GiveFocusBack(focused);
    return static_cast<QMessageBox::StandardButton>(answer);
}

QMessageBox::StandardButton AskMessageBox(QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons, QWidget* parent, const char* name)
{
    return ExecMessageBox(NewMessageBox(icon, text, buttons, parent, name));
}

void ShowMessageBoxBeside(QMessageBox* box)
{
    const QPointer<QWidget> focused = FocusToRestore(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    QObject::connect(box, &QDialog::finished, box, [focused] { GiveFocusBack(focused); });
    box->show();
}
