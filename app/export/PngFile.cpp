#include "app/export/PngFile.h"

#include "app/plot/ImageCanvas.h"
#include "app/plot/PlotProgress.h"
#include "kvMath/core/Exception.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace kv {

namespace {

void WriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto& out = *static_cast<std::ostream*>(png_get_io_ptr(png));
    if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length)))
        png_error(png, "the output stream failed");
}

// The caller reports the failure; libpng's own print to standard error is left out.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void FlushBytes(png_structp png) { static_cast<std::ostream*>(png_get_io_ptr(png))->flush(); }

// One row of 0xFFRRGGBB pixels as R, G, B bytes.
void PackRow(const uint32_t* pixels, int32_t width, std::vector<png_byte>& row)
{
    for (int32_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
    }
}

// libpng reports errors by a long jump back here: nothing on the way has a
// destructor to run, and the caller's objects outlive the jump.
bool Encode(png_structp png, png_infop info, const TImageCanvas& image, std::vector<png_byte>& row,
            std::ostream& out, TPlotProgress* progress)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, WriteBytes, FlushBytes);
    const int32_t width = image.ClientWidth(), height = image.ClientHeight();
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Plots are mostly black rows and thin lines: filtering the rows gains
    // almost nothing in size and took two thirds of the time of a large picture.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    if (progress) {
        progress->Done.store(0, std::memory_order_relaxed);
        progress->Points.store(height, std::memory_order_relaxed);
    }
    for (int32_t y = 0; y < height; ++y) {
        if (progress && progress->CancelRequested())
            return false;
        PackRow(image.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), width, row);
        png_write_row(png, row.data());
        if (progress)
            progress->Done.store(y + 1, std::memory_order_relaxed);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

void WritePng(const TImageCanvas& image, std::ostream& out, TPlotProgress* progress)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw Exception("out of memory for the PNG encoder");
    }
    std::vector<png_byte> row(3 * static_cast<std::size_t>(image.ClientWidth()));
    const bool written = Encode(png, info, image, row, out, progress);
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw Exception("the PNG file could not be written");
}

} // namespace kv
