#pragma once

#include "PlotWait.h"
#include "ScriptedDialogs.h"

#include "app/document/BoundModel.h"
#include "app/gui/MainWindow.h"
#include "app/plot/ImageCanvas.h"
#include "app/plot/Plotter.h"
#include "kvMath/core/Strings.h"
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/model/Rebuild.h"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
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

// The application's window under test, with scripted dialogs, in a working
// folder of its own (no Default.mat there), the settings cleared and the C
// locale: a test class derives from it beside QObject, and calls Init and
// Cleanup from its init and cleanup slots.
struct TWindowUnderTest {
    std::unique_ptr<QTemporaryDir> Folder;
    QString StartFolder;
    TScriptedDialogs* Dialogs = nullptr;
    std::unique_ptr<TForm1> Form;

    void Init()
    {
        QSettings().clear();
        QLocale::setDefault(QLocale::c());
        Folder = std::make_unique<QTemporaryDir>();
        QVERIFY(Folder->isValid());
        StartFolder = QDir::currentPath();
        QDir::setCurrent(Folder->path());
    }

    void Cleanup()
    {
        Form.reset();
        Dialogs = nullptr;
        QDir::setCurrent(StartFolder);
        Folder.reset();
    }

    // The window as the application starts it, its start-up plot finished.
    void ShowWindow()
    {
        auto dialogs = std::make_unique<TScriptedDialogs>();
        Dialogs = dialogs.get();
        Form = std::make_unique<TForm1>(std::move(dialogs));
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        WaitForPlot(*Form);
    }

    // The editor's whole text, one line per string.
    void SetText(const std::vector<std::string>& lines) const
    {
        QStringList text;
        for (const std::string& line : lines)
            text << QString::fromStdString(line);
        Child<TkvEquationMemo>("kvEquationMemo1").Editor()->setPlainText(text.join('\n'));
    }

    // The Graphic button pressed, and its plot awaited.
    void PlotNow() const
    {
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
    }

    // A file in the working folder.
    std::string Path(const std::string& name) const
    {
        return QDir(Folder->path()).filePath(QString::fromStdString(name)).toStdString();
    }

    template <class T>
    T& Child(const char* name) const
    {
        T* child = Form->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            throw std::runtime_error(std::string("no child ") + name);
        return *child;
    }
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
