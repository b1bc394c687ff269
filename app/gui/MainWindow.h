#pragma once

#include "app/document/BoundModel.h"
#include "app/gui/FormDialogs.h"
#include "app/gui/ModelFileCommands.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace kv {
class TfmInfo;
class TfmLanguage;
class TfmSimplifiedModel;
class TCounterScrubber;
class TCurveCommands;
class TkvEquationMemo;
class TPlotArea;
class TPlotCommand;
class TPlotExplorer;
class TPlotOutput;
class TRecentFilesMenu;
class TSettingsPanel;
class TWindowSettings;

// The application's main window: the equation editor bound to the evaluator,
// the settings panel, the black plot area (with the counter scrubber under it
// and the status bar when the View menu asks for them), the menus and their
// commands. The window holds the actions, the layout and the slots, and
// hands each concern to a class of its own beside it: the settings panel
// converts between fields and document, the file commands ask through the
// dialogs, the plot command draws on a thread of its own while the window
// stays alive (meanwhile the commands that would change the model are
// disabled), the explorer reads and changes the view, the curve commands
// add the parameters' sliders, the options of how curves are drawn and the
// Curve menu, the plot output exports, copies and prints, and the window
// settings keep the size and the options from one run to the next. Every slot shows the error that ends it
// through the dialogs, but for what the user did not ask for in so many
// words (a plot after a change), which reports in the status bar.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Without dialogs of the caller's (tests script them), the application's
    // own, modal over this window.
    explicit TForm1(std::unique_ptr<TFormDialogs> dialogs = nullptr);
    ~TForm1() override;

    // The model file that the first showing loads: "Default.mat" in the
    // current folder, skipped without a word when there is none, unless a file
    // was named (on the command line), whose absence is an error.
    void SetStartupModel(const std::string& path);

    // The evaluator that the editor builds, the plot evaluates and the viewer shows.
    TkvMathEvaluator& kvMathEvaluator1() { return FModel.Evaluator; }
    // The document as of the last load, save, New or plot command.
    const TMathModel& MathModel() const { return FModel.Document; }

    bool PlotRunning() const;
    // Esc: the running plot and every plot waiting to follow it.
    void CancelPlot();

    void btGraphicClick();
    void cbSyntaxClick();
    void New1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void Exportplot1Click();
    void Exportplotsize1Click();
    void Copyplot1Click();
    void Print1Click();
    void Printpreview1Click();
    void Quit1Click();
    void Simplifiedmodel1Click();
    void Linenumbers1Click();
    void Gotoline1Click();
    void About1Click();
    void Equationlanguage1Click();
    void Counterscrubber1Click();
    void Plotaftereachchange1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateControls();
    QWidget* CreateModelPanel();
    QWidget* CreateSyntaxPanel();
    QWidget* CreateSettingsPanel(QWidget& parent);
    void CreatePlotExplorer();
    void CreatePlotCommand();
    void CreateCurveCommands();
    void CreateViewMenu();
    QWidget* CreateCounterScrubber(QWidget& parent);
    void CreateSecondaryWindows();
    void CreateWindowSettings();
    void SizeToDesign();

    void FormCreate();
    void FormShow();
    void FormDestroy();

    void OpenRecentClick(const std::string& path);
    void RunFileCommand(std::function<void()> command);
    void RunPlotOutput(std::function<void()> command);
    void MarkModified();
    void ShowFileState();
    void ShowCaption();
    void ShowRecentFiles();
    void ShowReadModel();
    void PlotCommand();
    void ForgetPlot();
    void ShowFileName(const std::string& path);
    void ShowEngineMessage(const std::string& message);
    void SetModelCommandsEnabled(bool enabled);
    void ShowExploreBars();
    void ShowStatus(const QString& text);
    void ModelRebuilt();

    TBoundModel FModel; // the document FMathModel and the evaluator kvMathEvaluator1
    std::unique_ptr<TFormDialogs> FDialogs;
    TModelFileCommands FFileCommands;
    std::string FStartupModel;
    bool FStartupModelNamed = false;
    bool FShown = false;
    bool FModelEdited = false; // the text changed since the last rebuild

    QLabel* lbMathModel = nullptr;
    TkvEquationMemo* kvEquationMemo1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QCheckBox* cbSyntax = nullptr;
    TSettingsPanel* FSettingsPanel = nullptr;
    QPushButton* btGraphic = nullptr;
    TPlotArea* PaintBox1 = nullptr;
    TCounterScrubber* FCounterScrubber = nullptr;
    QSize FScrubberGrowth; // what the window grew by when the scrubber showed
    TPlotExplorer* FPlotExplorer = nullptr;
    TCurveCommands* FCurveCommands = nullptr;
    TPlotCommand* FPlotCommand = nullptr;
    std::unique_ptr<TPlotOutput> FPlotOutput;
    std::unique_ptr<TWindowSettings> FWindowSettings;
    TfmSimplifiedModel* fmSimplifiedModel = nullptr;
    TfmInfo* fmInfo = nullptr;
    TfmLanguage* fmLanguage = nullptr;

    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Saveas1 = nullptr;
    QAction* Exportplot1 = nullptr;
    QAction* Exportplotsize1 = nullptr;
    QAction* Copyplot1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Printpreview1 = nullptr;
    TRecentFilesMenu* Recentfiles1 = nullptr;
    QAction* Quit1 = nullptr;
    QAction* Simplifiedmodel1 = nullptr;
    QAction* Plotrefresh1 = nullptr;
    QAction* About1 = nullptr;
    QAction* Equationlanguage1 = nullptr;
    QAction* Linenumbers1 = nullptr;
    QAction* Gotoline1 = nullptr;
    QAction* CancelPlot1 = nullptr;
    QAction* Counterscrubber1 = nullptr;
    QAction* Plotaftereachchange1 = nullptr;
};

} // namespace kv
