// The floor for the start-up measure: the least a Qt Widgets program with a
// main window and one menu does before its window is shown.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Работа"))->addAction(QStringLiteral("выход"));
    window.resize(792, 573);
    window.show();
    return app.exec();
}
