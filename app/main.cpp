#include <QApplication>
#include <QMainWindow>

#include "cards.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Веларин"));
    frame.show();
    velarin::SeedCards();
    return app.exec();
}
