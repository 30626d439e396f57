/*
 * Tells where the results file lies and whether its folder must be private. Both answers come from
 * one decision, made on first need and then kept. A non-empty OverridePath goes before it on every
 * call, and clearing it brings the decision back.
 */
#include "ui/files/resultsfile.h"

#include <QCoreApplication>

#include "core/files/privatefolder.h"
#include "core/results/results.h"
#include "core/results/resultslocation.h"

namespace {

std::string OverridePath;
bool OverrideIsDataFolder = false;

const velarin::TResultsLocation& Decided()
{
    static const velarin::TResultsLocation location = [] {
        std::string dir = ".";
        if (QCoreApplication::instance()) {
            dir = QCoreApplication::applicationDirPath().toStdString();
        } else {
            // Without an application object the folder is cut from this path, slash included:
            // "/a/b.rzt" gives "/a/"; with no slash, "." stays.
            const std::string beside = velarin::ResultsPathBesideExecutable();
            if (const auto slash = beside.rfind('/'); slash != std::string::npos)
                dir = beside.substr(0, slash + 1);
        }
        // VELARIN_INSTALL_BINDIR: the configured install folder of the executable.
        return velarin::ChooseResultsLocation(velarin::ResultsPlaceInputs(dir, VELARIN_INSTALL_BINDIR));
    }();
    return location;
}

} // namespace

void DecideResultsFile() { Decided(); }

std::string ResultsFilePath()
{
    if (!OverridePath.empty())
        return OverridePath;
    return Decided().Path;
}

bool ResultsFolderMustBePrivate() { return OverridePath.empty() ? !Decided().BesideExecutable : OverrideIsDataFolder; }

void SetResultsFilePath(const std::string& path, bool dataFolder)
{
    OverridePath = path;
    OverrideIsDataFolder = dataFolder;
}
