#include "app/export/CsvCanvas.h"

#include <string>

TCsvCanvas::TCsvCanvas(int32_t width, int32_t height, std::ostream& out) : FWidth(width), FHeight(height), FOut(out)
{
    FOut << "x,y,red,green,blue,line\n";
}

void TCsvCanvas::Row(int32_t x, int32_t y, bool line)
{
    FOut << x << ',' << y << ',' << (FPen & 0xFF) << ',' << (FPen >> 8 & 0xFF) << ',' << (FPen >> 16 & 0xFF) << ','
         << (line ? '1' : '0') << '\n';
}
