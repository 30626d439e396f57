#include "ui/files/play.h"

#include <QCoreApplication>

#include "ui/files/resultsfile.h"

namespace {
velarin::TPlay* Installed = nullptr;

velarin::TResultsPlace CurrentPlace() { return {ResultsFilePath(), ResultsFolderMustBePrivate()}; }

velarin::TPlay* MakePlay()
{
    return new velarin::TPlay(CurrentPlace(), QCoreApplication::applicationVersion().toStdString());
}
} // namespace

velarin::TPlay& Play()
{
    if (!Installed) {
        // Lives as long as the process, as the counters must; its writer's
        // last write happens at exit.
        static const std::unique_ptr<velarin::TPlay> own(MakePlay());
        Installed = own.get();
    }
    // The place is decided once in the program; tests move it between cases.
    Installed->SetPlace(CurrentPlace());
    return *Installed;
}

TFramePlay::TFramePlay() : FPlay(MakePlay()) { Installed = FPlay.get(); }

// A later frame's play stays; with this one gone, the windows made without a
// frame have the process's own again.
TFramePlay::~TFramePlay()
{
    if (Installed == FPlay.get())
        Installed = nullptr;
}
