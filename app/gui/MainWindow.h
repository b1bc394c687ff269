#pragma once

#include "app/document/BoundModel.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class TFormDialogs;
class TfmInfo;
class TfmSimplifiedModel;
class TkvEquationMemo;
class TPlotArea;
class TPlotRunner;
class TTimedRebuildHold;

// The application's main window: the equation editor bound to the evaluator,
// the seven settings fields, the black plot area and the file commands over
// the document. The evaluator and the document are plain members. A plot runs
// on a thread of its own while the window stays alive; meanwhile the commands
// that would change the model are disabled and the editor holds its timed
// rebuilds. Every handler shows the error that ends it in the error box.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The model file that the first showing loads: "Default.mat" in the
    // current folder, skipped without a word when there is none, unless a file
    // was named (on the command line), whose absence is an error.
    void SetStartupModel(const std::string& path);
    // Replaces the questions and file choices (tests answer them).
    void SetDialogs(std::unique_ptr<TFormDialogs> dialogs);

    bool PlotRunning() const;
    // Runs the event loop until the running plot, if any, has ended and been shown.
    void WaitForPlot();
    void CancelPlot();

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void btGraphicClick();
    void cbSyntaxClick();
    void New1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void Exportplot1Click();
    void Quit1Click();
    void Simplifiedmodel1Click();
    void About1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class MainWindowTest;

    void CreateActions();
    void CreateMenus();
    void CreateControls();
    QWidget* CreateModelPanel();
    QWidget* CreateSyntaxPanel();
    QWidget* CreateSettingsPanel();
    std::vector<int> SettingColumns(const std::vector<int>& titleRight) const;
    QWidget* CreatePlotPanel();
    void CreatePlotRunner();
    void CreateSecondaryWindows();
    void SizeToDesign();

    void LoadModel(const std::string& path);
    void ReadModel(const std::string& path);
    bool SaveModel(const std::string& path);
    void FieldsToModel();
    void ModelToFields();
    void DrawGraphic();
    void PlotCommand();
    void PlotFinished();

    bool Save();
    bool SaveAs();
    bool ConfirmDiscard();
    void RequireSavableText() const;
    void ShowFileName(const std::string& path);
    void ShowEngineMessage(const std::string& message);
    void SetModelCommandsEnabled(bool enabled);
    void MarkModified() { FModified = true; }
    void MarkClean() { FModified = false; }

    TBoundModel FModel;
    TMathModel& FMathModel = FModel.Document;
    TkvMathEvaluator& kvMathEvaluator1 = FModel.Evaluator;
    std::unique_ptr<TFormDialogs> FDialogs;
    std::string FStartupModel;
    bool FStartupModelNamed = false;
    bool FShown = false;
    bool FModified = false; // text or fields changed since the last load, save or New
    std::unique_ptr<TTimedRebuildHold> FPlotHold;

    QLabel* lbMathModel = nullptr;
    TkvEquationMemo* kvEquationMemo1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QCheckBox* cbSyntax = nullptr;
    std::array<QLineEdit*, TMathModel::Settings.size()> FSettingEdits{}; // in the settings table's order
    QPushButton* btGraphic = nullptr;
    TPlotArea* PaintBox1 = nullptr;
    TPlotRunner* FPlotRunner = nullptr;
    TfmSimplifiedModel* fmSimplifiedModel = nullptr;
    TfmInfo* fmInfo = nullptr;

    QAction* New1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Saveas1 = nullptr;
    QAction* Exportplot1 = nullptr;
    QAction* Quit1 = nullptr;
    QAction* Simplifiedmodel1 = nullptr;
    QAction* Plotrefresh1 = nullptr;
    QAction* About1 = nullptr;
    QAction* CancelPlot1 = nullptr;
};
