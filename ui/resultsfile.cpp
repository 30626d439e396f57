/*
 * Decides where the results file lies: a path set by SetResultsFilePath comes first, then the
 * application's folder. applicationDirPath needs an application object, so without one
 * ResultsPathBesideExecutable answers instead.
 */
#include "resultsfile.h"

#include <QCoreApplication>

#include "results.h"

namespace {
std::string OverridePath;
}

std::string ResultsFilePath()
{
    if (!OverridePath.empty())
        return OverridePath;
    if (QCoreApplication::instance())
        return velarin::ResultsPathIn(QCoreApplication::applicationDirPath().toStdString());
    return velarin::ResultsPathBesideExecutable();
}

void SetResultsFilePath(const std::string& path) { OverridePath = path; }
