// The main of every benchmark program: an offscreen application, results
// written into a temporary directory, then Google Benchmark.

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "ui/files/resultsfile.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetResultsFilePath(dir.filePath(QStringLiteral("Rezult.rzt")).toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
