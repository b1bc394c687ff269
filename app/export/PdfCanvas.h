#pragma once

#include "app/export/PathCanvas.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kv {

// A plot as a one-page PDF file, one point to a pixel: a black page, then a
// stroked path for each run of lines of one colour, then the axes, their
// labels as text in Helvetica. The page's content is written as it is drawn;
// its length, the resources it used and the cross-reference table follow it.
class TPdfCanvas : public TPathCanvas {
public:
    TPdfCanvas(int32_t width, int32_t height, std::ostream& out);

private:
    void Begin() override;
    void Background() override;
    void StartPath(uint32_t rgb, double x, double y) override;
    void ContinuePath(double x, double y) override;
    void EndPath() override;
    void GridLine(double x0, double y0, double x1, double y1, TOverlayColour colour) override;
    void Label(double x, double baseline, const std::string& text, const TLabelFont& font,
               TOverlayColour colour) override;
    void End() override;

    void Put(const std::string& text);
    void StartObject();
    // The page's coordinates run upwards from the bottom left.
    std::string Point(double x, double y) const;

    std::string Resources() const;

    std::ostream& FOut;
    bool FLabelled = false;
    std::set<uint8_t> FAlphas; // of the grid's lines, each a graphics state
    uint64_t FWritten = 0;
    uint64_t FContentStart = 0;
    std::vector<uint64_t> FObjectOffsets;
};

} // namespace kv
