// What the title page adds to start-up: decoding the photograph, and building
// the whole page.

#include "ui/frame/formreclama.h"
#include "ui/common/hidpi.h"
#include "ui/frame/jpegimage.h"

#include <QApplication>
#include <QPixmap>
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

// The photograph for a screen of device pixel ratio range(0) / 100: the
// twice-as-large file decoded and, at a fractional ratio, scaled smoothly.
static void BM_TitlePictureForRatio(benchmark::State& state)
{
    const qreal ratio = state.range(0) / 100.0;
    const QByteArray bytes = TFormReclama::PictureBytes(ratio);
    for (auto _ : state) {
        QPixmap pixmap = FitToRatio(DecodeJpeg(bytes), QSize(660, 423), ratio);
        benchmark::DoNotOptimize(pixmap.cacheKey());
    }
}
BENCHMARK(BM_TitlePictureForRatio)->ArgName("ratio_percent")->Arg(125)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);
