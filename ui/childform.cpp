/*
 * Builds a captioned child window at its design size, gives it at most one menu action, and
 * deletes it later through its outermost owner.
 */
#include "childform.h"

#include <QAction>
#include <QMdiSubWindow>

TChildForm::TChildForm(const QString& caption, QSize designSize, QWidget* parent)
    : QWidget(parent), FDesignSize(designSize)
{
    setWindowTitle(caption);
    resize(designSize);
}

QAction* TChildForm::SetMenuItem(const QString& caption)
{
    // The form is the action's parent, so the action is destroyed with the window.
    FMenuItem = new QAction(caption, this);
    FMenuItem->setObjectName(QStringLiteral("N1"));
    return FMenuItem;
}

void TChildForm::Release()
{
    if (FReleasing)
        return;
    FReleasing = true;
    // The frame's subwindow owns this widget; releasing it takes both.
    QWidget* holder = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    holder->deleteLater();
}
