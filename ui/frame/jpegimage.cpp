#include "ui/frame/jpegimage.h"

#include <QSysInfo>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// Pictures larger than this are refused before any pixel memory is taken:
// a damaged header must not be able to ask for gigabytes.
constexpr JDIMENSION MaxSide = 8192;

// libjpeg's default error handler ends the process; this one jumps back.
struct TErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Return;
};

[[noreturn]] void ErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<TErrorManager*>(info->err)->Return, 1);
}

// A warning (corrupt data skipped, premature end of file) means the picture
// would show with holes or grey bands: treat it as damage.
void EmitMessage(j_common_ptr info, int level)
{
    if (level < 0)
        ErrorExit(info);
}

void OutputMessage(j_common_ptr) {}

// libjpeg-turbo writes the 32-bit pixels of QImage::Format_RGB32 itself
// (0xffRRGGBB in native byte order, the padding byte set to 0xff); plain
// libjpeg gives RGB triples, widened after the decode.
#ifdef JCS_EXTENSIONS
constexpr J_COLOR_SPACE OutputSpace = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
constexpr int OutputComponents = 4;
#else
constexpr J_COLOR_SPACE OutputSpace = JCS_RGB;
constexpr int OutputComponents = 3;
#endif

// Fills `image` and says whether the whole picture decoded cleanly. Nothing
// with a destructor lives in this frame, so jumping back out of libjpeg skips
// no clean-up; the image belongs to the caller.
bool DecodeInto(const QByteArray& bytes, QImage& image)
{
    jpeg_decompress_struct info{};
    TErrorManager errors{};
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ErrorExit;
    errors.Base.emit_message = EmitMessage;
    errors.Base.output_message = OutputMessage;
    if (setjmp(errors.Return)) {
        jpeg_destroy_decompress(&info);
        return false;
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = OutputSpace;
    jpeg_calc_output_dimensions(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > MaxSide
        || info.output_height > MaxSide || info.output_components != OutputComponents) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   OutputComponents == 4 ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& bytes)
{
    QImage image;
    if (bytes.isEmpty() || !DecodeInto(bytes, image))
        return {};
    if (image.format() != QImage::Format_RGB32)
        image.convertTo(QImage::Format_RGB32);
    return image;
}
