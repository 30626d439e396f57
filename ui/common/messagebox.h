#pragma once
// Every message box of the program: titled with the program's name in the
// user's language, and giving the keyboard's focus back, when it goes, to
// the widget that had it. Without that the focus lands on the frame: a blind
// player's next key does nothing and nothing is heard.

#include <QMessageBox>
#include <QString>

// "Веларин" / "Velarin": what the boxes are titled.
QString ProgramName();

// A box over `parent`, titled with the program's name and named `name` for
// the tests; not yet shown.
QMessageBox* NewMessageBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
                           QWidget* parent, const char* name);

// Runs `box` modally, deletes it and returns the button pressed
// (QMessageBox::NoButton when the box went with its parent). The focus goes
// back to where it was before the box, if that widget is still there.
QMessageBox::StandardButton ExecMessageBox(QMessageBox* box);

// The same for one box made and run at once.
QMessageBox::StandardButton AskMessageBox(QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons, QWidget* parent, const char* name);

// Shows `box` without a loop of its own (the window goes on beside it); it
// deletes itself when closed and gives the focus back as ExecMessageBox does.
void ShowMessageBoxBeside(QMessageBox* box);
