#include "ui/common/childform.h"

#include <QAction>
#include <QMdiSubWindow>

#include "ui/common/frameaccessible.h"

TChildForm::TChildForm(const QString& caption, QSize designSize, QWidget* parent)
    : QWidget(parent), FDesignSize(designSize)
{
    frameaccessible::Install();
    setWindowTitle(caption);
    // A screen reader names the window by its caption as it reads, without
    // the trailing space of "Статистика ".
    setAccessibleName(caption.trimmed());
    resize(designSize);
}

QAction* TChildForm::SetMenuItem(const QString& caption)
{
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
