// Start-up: the application, the frame, the title page, the card draw, the loop.

#include "core/cards/cards.h"
#include "ui/frame/formreclama.h"
#include "ui/frame/mainform.h"
#include "ui/frame/velarinapp.h"

#include <exception>

int main(int argc, char** argv)
{
    TVelarinApp app(argc, argv);
    try {
        TMainForm frame;
        frame.ShowChild(OpenFormReclama());
        velarin::SeedCards();
        frame.show();
        return app.exec();
    } catch (const std::exception& error) {
        app.ShowException(error);
    } catch (...) {
        app.ShowException();
    }
    return 1;
}
