#pragma once

#include "ScriptedDialogs.h"

#include "app/document/BoundModel.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"
#include "kvMath/core/Strings.h"
#include "kvMath/model/Rebuild.h"

#include <QImage>

#include <string>
#include <vector>

namespace kv {

// A model as a file holds it: the lines and the seven settings (design values
// unless changed).
struct TModelFile {
    std::vector<std::string> Lines;
    TBoundModel Model;
    TMathModel& Document = Model.Document;

    explicit TModelFile(std::vector<std::string> lines) : Lines(std::move(lines)) { Document.SetDesignDefaults(); }

    void Write(const std::string& path)
    {
        TStringList list(Lines);
        Document.Model = &list;
        Document.WriteToFile(path);
        Document.Model = nullptr;
    }

    // What the plotter draws for this model on a canvas of the given size.
    TImageCanvas Plot(int32_t width = 421, int32_t height = 136)
    {
        TStringList list(Lines);
        RebuildEquations(Model.Evaluator, list);
        TImageCanvas canvas(width, height);
        DrawGraphic(Model.Evaluator, Document, canvas);
        return canvas;
    }
};

inline QImage ImageOf(const TImageCanvas& canvas)
{
    return QImage(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.ClientWidth(), canvas.ClientHeight(),
                  QImage::Format_RGB32)
        .copy();
}

inline int LitPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += image.pixel(x, y) != qRgb(0, 0, 0);
    return lit;
}

} // namespace kv
