#pragma once

#include "app/document/BoundModel.h"
#include "app/gui/FormDialogs.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"
#include "kvMath/core/Strings.h"
#include "kvMath/model/Rebuild.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <deque>
#include <string>
#include <vector>

// Answers the main window's questions from queues the test fills, and records
// every question asked, in order. A question nobody prepared an answer for is
// answered as a user who cancels would.
class TScriptedDialogs final : public TFormDialogs {
public:
    std::deque<std::string> OpenPaths, SavePaths, ExportPaths;
    std::deque<bool> Overwrite;
    std::deque<TAnswer> SaveChanges;
    std::vector<std::string> Asked;
    bool MessagesOnOtherThreads = false;

    std::string OpenModelFileName() override { return Next(OpenPaths, "open", std::string()); }
    std::string SaveModelFileName() override { return Next(SavePaths, "save", std::string()); }
    std::string ExportPlotFileName() override { return Next(ExportPaths, "export", std::string()); }
    bool ConfirmOverwrite(const std::string& path) override { return Next(Overwrite, "overwrite " + path, false); }
    TAnswer AskSaveChanges() override { return Next(SaveChanges, "save changes", TAnswer::Cancel); }
    void ShowMessage(const std::string& text) override
    {
        Asked.push_back("message " + text);
        MessagesOnOtherThreads |= QThread::currentThread() != QCoreApplication::instance()->thread();
    }

private:
    template <class T>
    T Next(std::deque<T>& answers, const std::string& question, T cancel)
    {
        Asked.push_back(question);
        if (answers.empty())
            return cancel;
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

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
