#include "app/export/Export.h"
#include "app/export/PathCanvas.h"
#include "app/export/PdfCanvas.h"
#include "app/export/PngFile.h"
#include "app/export/SvgCanvas.h"
#include "app/plot/AxesLayout.h"
#include "app/plot/PlotProgress.h"
#include "kvMath/core/Exception.h"

#include <QImage>
#include <gtest/gtest.h>

#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace kv {

namespace {

TEST(ExportFormat, ComesFromTheExtensionInAnyLetterCase)
{
    const struct {
        const char* path;
        std::optional<TExportFormat> format;
    } cases[] = {
        {"a.png", TExportFormat::Png}, {"dir/A.PDF", TExportFormat::Pdf}, {"x.Svg", TExportFormat::Svg},
        {"t.csv", TExportFormat::Csv}, {"a.jpg", std::nullopt},         {"png", std::nullopt},
        {"a.png/b", std::nullopt},     {"a.png.txt", std::nullopt},      {"-", std::nullopt},
    };
    // The refused paths matter as much as the accepted ones: "png" has no dot, "a.png/b" has its
    // dot in the folder's name, and in "a.png.txt" the last extension decides.
    for (const auto& c : cases)
        EXPECT_EQ(ExportFormatOfFile(c.path), c.format) << c.path;
    EXPECT_EQ(ExportFormatNamed("CSV"), TExportFormat::Csv);
    EXPECT_EQ(ExportFormatNamed("jpeg"), std::nullopt);
    // Four bytes a pixel: 16384 * 16384 * 4 = 2^30. The expected value is unsigned long long, so
    // the shift is not done in int. SVG needs no pixel memory and counts as 0.
    EXPECT_EQ(ExportMemory(TExportFormat::Png, 16384, 16384), 1ull << 30);
    EXPECT_EQ(ExportMemory(TExportFormat::Svg, 16384, 16384), 0u);
}

// Every list of formats comes from the one table: each row is found by its
// name and each of its extensions, and writes a file of its own kind; the
// texts lists show are these, in this order.
TEST(ExportFormat, TheTableDrivesNamesExtensionsFiltersAndWriters)
{
    const struct {
        const char* name;
        const char* filter;
    } shown[] = {
        {"png", "PNG image (*.png)"},
        {"svg", "SVG drawing (*.svg)"},
        {"pdf", "PDF document (*.pdf)"},
        {"csv", "CSV points (*.csv)"},
    };
    const auto& formats = ExportFormats();
    ASSERT_EQ(formats.size(), std::size(shown));
    std::set<std::string> extensions;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const TExportFormatSpec& format = formats[i];
        SCOPED_TRACE(format.Name);
        EXPECT_EQ(format.Name, shown[i].name);
        EXPECT_EQ(ExportFormatNames().at(i), format.Name);
        EXPECT_EQ(ExportDialogFilter(format), shown[i].filter);
        EXPECT_EQ(ExportFormatNamed(format.Name), format.Format);
        EXPECT_EQ(&ExportFormatSpec(format.Format), &format);
        ASSERT_FALSE(format.Extensions.empty());
        for (const std::string& extension : format.Extensions) {
            EXPECT_TRUE(extensions.insert(extension).second) << "an extension twice";
            EXPECT_EQ(ExportFormatOfFile("dir/plot." + extension), format.Format);
        }
        std::ostringstream out;
        MakeExportCanvas(format.Format, 3, 2, out)->Finish(nullptr);
        EXPECT_FALSE(out.str().empty());
    }
    EXPECT_EQ(ExportExtensionNames(), ".png, .svg, .pdf or .csv");
}

// The plotter's calls for a red run of two lines, a green line from where the
// pen stands, a lifted pen and one more green line; each point's place lies
// a fraction off its pixel.
std::string Draw(TExportFormat format)
{
    std::ostringstream out;
    const auto canvas = MakeExportCanvas(format, 8, 6, out);
    canvas->FillBackground();
    canvas->SetPenColor(0x0000FF);
    canvas->ModelPoint(0, -1, 1, 0.25L, 0);
    canvas->MoveTo(0, 0);
    canvas->ModelPoint(1, -0.5L, 1, 2, 0.375L);
    canvas->LineTo(2, 0);
    canvas->SetPenColor(0x0000FF);
    canvas->ModelPoint(2, -0.5L, 0.5L, 1.75L, 2.125L);
    canvas->LineTo(2, 2);
    canvas->SetPenColor(0x7F00FF00); // beyond 24 bits: ignored
    canvas->ModelPoint(3, 0, 0, 4, 4);
    canvas->LineTo(4, 4);
    canvas->ModelPoint(4, 0.25L, -0.25L, 5.25L, 5);
    canvas->MoveTo(5, 5);
    canvas->ModelPoint(5, 1.0L / 3, -1e-20L, 6, 6.125L);
    canvas->LineTo(6, 6);
    canvas->Finish(nullptr);
    return out.str();
}

// Places unrounded, measured as pixel centres are; each colour's run starts
// where the one before ended.
TEST(ExportFormat, SvgHasAPathForEachRunOfOneColourAtTheModelsPlaces)
{
    EXPECT_EQ(Draw(TExportFormat::Svg),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"6\" viewBox=\"0 0 8 6\">\n"
              "<rect width=\"8\" height=\"6\" fill=\"#000000\"/>\n"
              "<g fill=\"none\" stroke-width=\"1\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
              "<path stroke=\"#ff0000\" d=\"M0.75 0.5 L2.5 0.875 L2.25 2.625\"/>\n"
              "<path stroke=\"#00ff00\" d=\"M2.25 2.625 L4.5 4.5\"/>\n"
              "<path stroke=\"#00ff00\" d=\"M5.75 5.5 L6.5 6.625\"/>\n"
              "</g>\n</svg>\n");
}

// The axes of the view -1 to 1 both ways on 101 by 41 pixels: room for 2
// ticks each way at most, so a step of 1; labelled at the bottom and the left,
// where y = -1 on the bottom row leaves its place to the X labels.
TEST(AxesLayout, LinesAtNiceStepsLabelledAtTheEdges)
{
    const TLabelFont font{"DejaVu Sans", 11, 10, 3, 13};
    const TAxesLayout axes = LayOutAxes({-1, 1, -1, 1, 101, 41}, 1, font, ',');
    std::vector<std::string> texts;
    for (const TAxisLabel& label : axes.Labels)
        texts.push_back(label.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"-1", "0", "1", "0", "1"}));
    ASSERT_EQ(axes.Lines.size(), 6u);
    EXPECT_TRUE(axes.Lines[1].Vertical && axes.Lines[1].Axis);
    EXPECT_DOUBLE_EQ(axes.Lines[1].At, 50);
    EXPECT_DOUBLE_EQ(axes.Lines[2].At, 100);
    EXPECT_FALSE(axes.Lines[3].Vertical);
    EXPECT_DOUBLE_EQ(axes.Lines[3].At, 40); // y = -1 on the bottom row
    EXPECT_DOUBLE_EQ(axes.Labels[0].Baseline, 41 - 3 - 1);
    EXPECT_DOUBLE_EQ(axes.Labels[4].Baseline, 0 + 10 + 1); // y = 1: no room above the top row
    EXPECT_DOUBLE_EQ(axes.Labels[3].Baseline, 20 - 3 - 1);
    // At twice the pixels the painter's units stay.
    const TAxesLayout scaled = LayOutAxes({-1, 1, -1, 1, 201, 81}, 2, font, ',');
    EXPECT_DOUBLE_EQ(scaled.Width, 100.5);
    EXPECT_DOUBLE_EQ(scaled.Lines[2].At, 100);
    // X from 0.1 to 0.6: the one X label, 0.5, far from the left edge leaves
    // the bottom row's Y label in its place.
    const TAxesLayout right = LayOutAxes({0.1L, 0.6L, -1, 1, 101, 41}, 1, font, '.');
    texts.clear();
    for (const TAxisLabel& label : right.Labels)
        texts.push_back(label.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0.5", "-1", "0", "1"}));
}

// Over the curve: the grid's lines through their pixels' middles, the labels as text.
TEST(ExportFormat, VectorFilesDrawTheAxesOverTheCurve)
{
    const TAxesLayout axes = LayOutAxes({-1, 1, -1, 1, 101, 41}, 1, {"DejaVu Sans", 11, 10, 3, 13}, '.');
    std::ostringstream svg, pdf;
    TSvgCanvas svgCanvas(101, 41, svg);
    TPdfCanvas pdfCanvas(101, 41, pdf);
    for (TPathCanvas* canvas : {static_cast<TPathCanvas*>(&svgCanvas), static_cast<TPathCanvas*>(&pdfCanvas)}) {
        canvas->SetAxes(axes);
        canvas->SetPenColor(0xFF);
        canvas->MoveTo(0, 0);
        canvas->LineTo(100, 40);
        canvas->Finish(nullptr);
    }
    const std::string s = svg.str();
    EXPECT_LT(s.find("<path stroke=\"#ff0000\""), s.find("stroke-opacity"));
    EXPECT_NE(s.find("stroke-opacity=\"0.4314\" stroke-linecap=\"butt\" d=\"M50.5 0 L50.5 41\"/>"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("font-size=\"11\">-1</text>"), std::string::npos) << s;
    const std::string p = pdf.str();
    EXPECT_NE(p.find("(0) Tj ET"), std::string::npos) << p;
    EXPECT_NE(p.find("/ExtGState << /A40 << /CA 0.1568627450980392 >> /A110"), std::string::npos) << p;
    EXPECT_NE(p.find("/BaseFont /Helvetica"), std::string::npos);
}

TEST(ExportFormat, CsvHasARowForEveryPoint)
{
    EXPECT_EQ(Draw(TExportFormat::Csv), "c,x,y,red,green,blue,line,curve\n0,-1,1,255,0,0,0,\n1,-0.5,1,255,0,0,1,\n"
                                        "2,-0.5,0.5,255,0,0,1,\n3,0,0,0,255,0,1,\n4,0.25,-0.25,0,255,0,0,\n"
                                        "5,0.333333333333333,-1E-20,0,255,0,1,\n");
}

// The page runs upwards: a pixel row y is at height - y - 0.5. Every offset of
// the cross-reference table points at its object, and the content's length
// object holds the content's length.
TEST(ExportFormat, PdfIsOnePageWithATrueCrossReferenceTable)
{
    const std::string pdf = Draw(TExportFormat::Pdf);
    EXPECT_NE(pdf.find("/MediaBox [0 0 8 6]"), std::string::npos);
    EXPECT_NE(pdf.find("1 0 0 RG\n0.75 5.5 m\n2.5 5.125 l\n2.25 3.375 l\nS\n0 1 0 RG\n2.25 3.375 m\n4.5 1.5 l\nS\n"),
              std::string::npos)
        << pdf;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\n(\\d+)\n%%EOF\n$")));
    const std::size_t xref = std::stoul(m[1]);
    EXPECT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    std::istringstream table(pdf.substr(xref));
    std::string line;
    std::getline(table, line);
    std::getline(table, line);
    EXPECT_EQ(line, "0 7");
    std::getline(table, line);
    for (int object = 1; object <= 6; ++object) {
        std::getline(table, line);
        const std::size_t offset = std::stoul(line.substr(0, 10));
        EXPECT_EQ(pdf.compare(offset, 8, std::to_string(object) + " 0 obj\n"), 0) << object;
    }
    const std::size_t start = pdf.find("stream\n") + 7, end = pdf.find("endstream\n");
    EXPECT_NE(pdf.find("5 0 obj\n" + std::to_string(end - start) + "\nendobj\n"), std::string::npos);
}

TEST(ExportFormat, PngHoldsTheCanvasPixels)
{
    std::ostringstream out;
    TImageCanvas image(7, 5);
    image.SetPenColor(0x3080FF);
    image.MoveTo(0, 0);
    image.LineTo(6, 4);
    WritePng(image, out);
    const std::string bytes = out.str();
    QImage decoded;
    // QImage needs the whole file in memory, and a failed decode ends the test before its pixels
    // are read.
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "PNG"));
    ASSERT_EQ(decoded.size(), QSize(7, 5));
    EXPECT_FALSE(decoded.hasAlphaChannel());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(decoded.pixel(x, y), image.Pixel(x, y)) << x << ',' << y;
    }
    // Guards against both sides of the comparison being equally wrong: 0x3080FF has red FF in its
    // lowest byte, then green 80 and blue 30.
    EXPECT_EQ(image.Pixel(0, 0), OpaquePixel(0xFF, 0x80, 0x30));
}

TEST(ExportFormat, PngCountsItsRowsAndStopsWhenCancelled)
{
    const TImageCanvas image(4, 9);
    TPlotProgress progress;
    std::ostringstream whole, cut;
    WritePng(image, whole, &progress);
    // The unit of progress is a row, so a 4 by 9 image counts to 9.
    EXPECT_EQ(progress.Points.load(), 9);
    EXPECT_EQ(progress.Done.load(), 9);
    progress.Cancelled = true;
    EXPECT_THROW(WritePng(image, cut, &progress), Exception);
    // The second call starts Done again from 0 and stops before finishing a row; it leaves the
    // Cancelled flag set by the caller in force.
    EXPECT_EQ(progress.Done.load(), 0);
    EXPECT_LT(cut.str().size(), whole.str().size());
}

TEST(ExportFormat, PngOnAFailingStreamRaises)
{
    std::ostringstream out;
    // A stream with badbit set drops output silently, as its exceptions are off by default, so the
    // writer itself has to notice the state and raise.
    out.setstate(std::ios::badbit);
    EXPECT_THROW(WritePng(TImageCanvas(3, 3), out), Exception);
}

} // namespace

} // namespace kv
