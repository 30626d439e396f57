// What the title page adds to start-up: decoding the photograph, and building
// the whole page.

#include "formreclama.h"
#include "jpegimage.h"

#include <QApplication>
#include <benchmark/benchmark.h>

static void BM_DecodeTitlePicture(benchmark::State& state)
{
    const QByteArray bytes = TFormReclama::PictureBytes();
    for (auto _ : state) {
        QImage image = DecodeJpeg(bytes);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeTitlePicture)->Unit(benchmark::kMillisecond);

static void BM_BuildTitlePage(benchmark::State& state)
{
    const QByteArray bytes = TFormReclama::PictureBytes();
    for (auto _ : state) {
        TFormReclama page(bytes);
        benchmark::DoNotOptimize(&page);
    }
}
BENCHMARK(BM_BuildTitlePage)->Unit(benchmark::kMillisecond);
