#include "ui/common/messagebox.h"

#include <QApplication>
#include <QPointer>

namespace {

// The context of the program's name in the translation.
class TMessageBoxes
{
    Q_DECLARE_TR_FUNCTIONS(TMessageBoxes)
};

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
    const QPointer<QWidget> focused = QApplication::focusWidget();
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
    const QPointer<QWidget> focused = QApplication::focusWidget();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    QObject::connect(box, &QDialog::finished, box, [focused] { GiveFocusBack(focused); });
    box->show();
}
