#pragma once

#include "app/gui/FormDialogs.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// Answers the windows' questions from queues the test fills, and records
// every question asked, in order, the folder each file choice started in, and
// every error box's text and place. A question
// nobody prepared an answer for is answered as a user who cancels would.
class TScriptedDialogs final : public TFormDialogs {
public:
    std::deque<std::string> OpenPaths, SavePaths, ExportPaths;
    std::deque<bool> Overwrite;
    std::deque<TAnswer> SaveChanges;
    std::deque<int32_t> LineNumbers;
    std::deque<std::optional<TPictureSize>> PictureSizes;
    std::vector<std::string> Asked;
    std::vector<std::string> Folders;
    QStringList Errors;
    QStringList ErrorPlaces;
    std::function<void()> OnError; // runs as an error box shows
    bool MessagesOnOtherThreads = false;
    // Print answers with the printer set up as the test likes (a PDF file,
    // say), or cancels without a setter; a preview paints its pages once.
    std::function<bool(QPrinter&)> Printer;

    std::string OpenModelFileName(const std::string& folder) override { return Choose(OpenPaths, "open", folder); }
    std::string SaveModelFileName(const std::string& folder) override { return Choose(SavePaths, "save", folder); }
    std::string ExportPlotFileName(const std::string& folder) override
    {
        return Choose(ExportPaths, "export", folder);
    }
    bool ConfirmOverwrite(const std::string& path) override { return Next(Overwrite, "overwrite " + path, false); }
    TAnswer AskSaveChanges() override { return Next(SaveChanges, "save changes", TAnswer::Cancel); }
    std::optional<TPictureSize> AskPictureSize(TPictureSize offered) override
    {
        return Next(PictureSizes,
                    "picture size " + std::to_string(offered.Width) + "x" + std::to_string(offered.Height),
                    std::optional<TPictureSize>());
    }
    int32_t AskLineNumber(int32_t current, int32_t count) override
    {
        return Next(LineNumbers, "line " + std::to_string(current) + " of " + std::to_string(count), 0);
    }
    void ShowMessage(const std::string& text) override
    {
        Asked.push_back("message " + text);
        MessagesOnOtherThreads |= QThread::currentThread() != QCoreApplication::instance()->thread();
    }

    bool AskPrinter(QPrinter& printer) override
    {
        Asked.push_back("printer");
        return Printer && Printer(printer);
    }
    void ShowPrintPreview(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override
    {
        Asked.push_back("print preview");
        paint(printer);
    }

protected:
    // Both lists grow together, so equal indexes belong to one box, and OnError can already read
    // the new entry. Error boxes are not entered in Asked.
    void ShowErrorBox(const std::string& text, const std::string& place) override
    {
        Errors << QString::fromStdString(text);
        ErrorPlaces << QString::fromStdString(place);
        if (OnError)
            OnError();
    }

private:
    std::string Choose(std::deque<std::string>& paths, const std::string& question, const std::string& folder)
    {
        Folders.push_back(folder);
        return Next(paths, question, std::string());
    }

    // With Overwrite holding one true, the first call returns true and the second false; both are
    // logged.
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

} // namespace kv
