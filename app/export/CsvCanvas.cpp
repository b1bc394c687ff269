/*
 * Streams a plot as CSV: ModelPoint, SetPenColor and BeginCurve only leave values behind, and each
 * MoveTo or LineTo writes the latest of them as one row.
 */
#include "app/export/CsvCanvas.h"

#include "kvMath/core/NumberText.h"

#include <string>

namespace kv {

TCsvCanvas::TCsvCanvas(int32_t width, int32_t height, std::ostream& out) : FWidth(width), FHeight(height), FOut(out)
{
    FOut << "c,x,y,red,green,blue,line,curve\n";
}

void TCsvCanvas::Row(bool line)
{
    FOut << FormatGeneral(FCounter) << ',' << FormatGeneral(FX) << ',' << FormatGeneral(FY) << ',' << (FPen & 0xFF) << ',' << (FPen >> 8 & 0xFF) << ',' << (FPen >> 16 & 0xFF) << ','
         << (line ? '1' : '0') << ',' << FCurve << '\n';
}

} // namespace kv
