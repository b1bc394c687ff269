#include "app/gui/MainWindow.h"

#include "app/gui/CounterScrubber.h"
#include "app/gui/CurveCommands.h"
#include "app/gui/ExamplesMenu.h"
#include "app/gui/FormDefaults.h"
#include "app/gui/FormDialogs.h"
#include "app/gui/GuiResources.h"
#include "app/gui/NamedAction.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotCommand.h"
#include "app/gui/PlotExplorer.h"
#include "app/gui/PlotOutput.h"
#include "app/gui/PlotRunner.h"
#include "app/gui/RecentFilesMenu.h"
#include "app/gui/SettingsPanel.h"
#include "app/gui/TfmInfo.h"
#include "app/gui/TfmLanguage.h"
#include "app/gui/TfmSimplifiedModel.h"
#include "app/gui/WindowSettings.h"
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <utility>

namespace kv {

namespace {

// The window's own texts, fixed.
const QString Caption = QStringLiteral("kvMathEvaluator demo application");
const QString ModelCaption = QStringLiteral("Math model - %1");
const QString NewModelName = QStringLiteral("(new)");
const char* const DefaultModel = "Default.mat";
// Added to the caption while the model has unsaved changes.
const QString ModifiedMark = QStringLiteral("*");

// The design: the window's outer size and the editor panel's height.
const QSize DesignWindowSize(443, 498);
constexpr int DesignModelPanelHeight = 184;
constexpr int RefreshDelay = 2000;

QWidget* Panel(QWidget* parent, const char* name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// The panel's children in a column, without margins or gaps.
QVBoxLayout* Column(QWidget* panel)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

TForm1::TForm1(std::unique_ptr<TFormDialogs> dialogs)
    : FDialogs(dialogs ? std::move(dialogs) : CreateFormDialogs(*this)),
      FFileCommands(FModel.Document, *FDialogs,
                    {[this] { FSettingsPanel->FieldsToModel(FModel.Document); },
                     [this] { return kvEquationMemo1->FirstUnencodableCharacter(); }}),
      FStartupModel(DefaultModel)
{
    InitGuiResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QStringLiteral(":/kvMath/icon.svg")));
    setFont(FormFont());
    CreateActions();
    CreateMenus();
    CreateControls();
    CreatePlotExplorer();
    CreateCurveCommands();
    CreatePlotCommand();
    CreateViewMenu();
    FormCreate();
    CreateSecondaryWindows();
    CreateWindowSettings();
    FFileCommands.RecentFiles() = TRecentFilesMenu::Stored();
    ShowRecentFiles();
    resize(DesignWindowSize);
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::CreateActions()
{
    const auto action = [this](const char* name, const char* text, const QKeySequence& shortcut, auto handler) {
        return NamedAction(this, name, text, shortcut, handler);
    };
    New1 = action("New1", "&New", QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::New1Click);
    Open1 = action("Open1", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::Open1Click);
    Save1 = action("Save1", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::Save1Click);
    Saveas1 = action("Saveas1", "&Save as...", QKeySequence(), &TForm1::Saveas1Click);
    Exportplot1 = action("Exportplot1", "&Export plot...", QKeySequence(), &TForm1::Exportplot1Click);
    Exportplotsize1 =
        action("Exportplotsize1", "Export plot at si&ze...", QKeySequence(), &TForm1::Exportplotsize1Click);
    Copyplot1 =
        action("Copyplot1", "&Copy plot", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TForm1::Copyplot1Click);
    Print1 = action("Print1", "&Print...", QKeySequence(QKeySequence::Print), &TForm1::Print1Click);
    Printpreview1 = action("Printpreview1", "Print pre&view...", QKeySequence(), &TForm1::Printpreview1Click);
    Quit1 = action("Quit1", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::Quit1Click);
    Simplifiedmodel1 = action("Simplifiedmodel1", "&Simplified model...", QKeySequence(Qt::Key_F10),
                              &TForm1::Simplifiedmodel1Click);
    Plotrefresh1 = action("Plotrefresh1", "&Plot refresh", QKeySequence(), &TForm1::btGraphicClick);
    About1 = action("About1", "&About...", QKeySequence(Qt::Key_F1), &TForm1::About1Click);
    Equationlanguage1 = action("Equationlanguage1", "&Equation language", QKeySequence(Qt::SHIFT | Qt::Key_F1),
                               &TForm1::Equationlanguage1Click);
    Linenumbers1 = action("Linenumbers1", "Line &numbers", QKeySequence(), &TForm1::Linenumbers1Click);
    Linenumbers1->setCheckable(true);
    Gotoline1 = action("Gotoline1", "&Go to line...", QKeySequence(Qt::CTRL | Qt::Key_L), &TForm1::Gotoline1Click);
    // Not in a menu: Esc cancels a running plot before its progress shows.
    CancelPlot1 = action("CancelPlot1", "Cancel plot", QKeySequence(Qt::Key_Escape), &TForm1::CancelPlot);
    CancelPlot1->setEnabled(false);
    addAction(CancelPlot1);
}

void TForm1::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({New1, Open1});
    Recentfiles1 = new TRecentFilesMenu(file, [this](const std::string& path) { OpenRecentClick(path); });
    file->addMenu(Recentfiles1);
    file->addMenu(new TExamplesMenu(file, *New1, [this](const std::string& path) {
        RunFileCommand([this, path] {
            if (FFileCommands.OpenCopy(path))
                ShowReadModel();
        });
    }));
    file->addActions({Save1, Saveas1, Exportplot1, Exportplotsize1, Copyplot1});
    file->addSeparator();
    file->addActions({Print1, Printpreview1});
    file->addSeparator();
    file->addAction(Quit1);
    QMenu* show = menuBar()->addMenu(QStringLiteral("&Show"));
    show->addActions({Simplifiedmodel1, Plotrefresh1});
    show->addSeparator();
    show->addActions({Linenumbers1, Gotoline1});
    menuBar()->addMenu(QStringLiteral("&Help"))->addActions({About1, Equationlanguage1});
}

// Under the menu a line, then a panel with a border of 5 that stacks the
// editor panel, the splitter and the rest: the check box, the settings, a
// spacer and the black plot area, which takes what the window gains.
void TForm1::CreateControls()
{
    auto* central = Panel(this, "Central");
    QVBoxLayout* layout = Column(central);
    auto* bevel = new QFrame(central);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setFixedHeight(2);
    layout->addWidget(bevel);

    auto* panel1 = Panel(central, "Panel1");
    auto* panel1Layout = new QVBoxLayout(panel1);
    panel1Layout->setContentsMargins(5, 5, 5, 5);
    Splitter1 = new QSplitter(Qt::Vertical, panel1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(CreateModelPanel());
    auto* lower = Panel(Splitter1, "Lower");
    QVBoxLayout* lowerLayout = Column(lower);
    lowerLayout->addWidget(CreateSyntaxPanel());
    lowerLayout->addWidget(CreateSettingsPanel(*lower));
    lowerLayout->addSpacing(4); // the spacer above the plot area
    PaintBox1 = new TPlotArea;
    lowerLayout->addWidget(FramePlotArea(*PaintBox1), 1);
    lowerLayout->addWidget(CreateCounterScrubber(*lower));
    Splitter1->addWidget(lower);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    panel1Layout->addWidget(Splitter1);
    layout->addWidget(panel1, 1);
    setCentralWidget(central);
}

QWidget* TForm1::CreateModelPanel()
{
    auto* panel2 = Panel(nullptr, "Panel2");
    QVBoxLayout* layout = Column(panel2);
    lbMathModel = new QLabel(QStringLiteral("Math model"), panel2);
    lbMathModel->setObjectName(QStringLiteral("lbMathModel"));
    lbMathModel->setFont(Bold(font()));
    lbMathModel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // a long path is cut, the window stays
    layout->addWidget(lbMathModel);

    kvEquationMemo1 = new TkvEquationMemo(panel2);
    kvEquationMemo1->setObjectName(QStringLiteral("kvEquationMemo1"));
    kvEquationMemo1->setFont(ModelFont());
    kvEquationMemo1->SetClassFontFace(ModelFont());
    kvEquationMemo1->SetkvMathEvaluator(&FModel.Evaluator);
    kvEquationMemo1->SetRefreshDelay(RefreshDelay);
    kvEquationMemo1->SetPlainText(true);
    kvEquationMemo1->OnError = [this](const std::string& message) { FDialogs->ShowError(message); };
    kvEquationMemo1->OnChange = [this](TCustomkvEquationMemo*) {
        FModelEdited = true;
        MarkModified();
    };
    kvEquationMemo1->OnEvaluate = [this](TCustomkvEquationMemo*) { ModelRebuilt(); };
    layout->addWidget(kvEquationMemo1, 1);
    setFocusProxy(kvEquationMemo1);
    return panel2;
}

QWidget* TForm1::CreateSyntaxPanel()
{
    auto* panel3 = Panel(nullptr, "Panel3");
    panel3->setFixedHeight(20);
    cbSyntax = new QCheckBox(QStringLiteral("Syntax highlight"), panel3);
    cbSyntax->setObjectName(QStringLiteral("cbSyntax"));
    cbSyntax->setFont(Bold(font()));
    cbSyntax->setGeometry(0, 0, 216, 20);
    connect(cbSyntax, &QCheckBox::clicked, this, &TForm1::cbSyntaxClick);
    return panel3;
}

// The settings, with the plot command's button among them.
QWidget* TForm1::CreateSettingsPanel(QWidget& parent)
{
    FSettingsPanel = new TSettingsPanel(parent);
    connect(FSettingsPanel, &TSettingsPanel::Edited, this, &TForm1::MarkModified);
    connect(FSettingsPanel, &TSettingsPanel::Edited, this, [this] { FPlotCommand->PlotAfterChange(); });
    btGraphic = new QPushButton(QIcon(QStringLiteral(":/kvMath/graphic.svg")), QStringLiteral("&Graphic"));
    btGraphic->setObjectName(QStringLiteral("btGraphic"));
    btGraphic->setFont(Bold(font()));
    btGraphic->setToolTip(QStringLiteral("Refresh the graphic"));
    btGraphic->setAutoDefault(true); // Enter presses it when it has the focus, as Space does
    FSettingsPanel->PlaceButton(*btGraphic);
    connect(btGraphic, &QPushButton::clicked, this, &TForm1::btGraphicClick);
    return FSettingsPanel;
}

// The readout in a status bar under the plot area, and the view's commands.
void TForm1::CreatePlotExplorer()
{
    FPlotExplorer = new TPlotExplorer(*PaintBox1, *statusBar(), [this](const TPlotView& view) {
        RunCommand(*FDialogs, [&] { FPlotCommand->ShowView(view); });
    });
}

void TForm1::CreatePlotCommand()
{
    FPlotCommand = new TPlotCommand(FModel, *FDialogs, *this,
                                    {*kvEquationMemo1, *FSettingsPanel, *PaintBox1, *FPlotExplorer, *FCounterScrubber,
                                     [this](bool busy) { SetModelCommandsEnabled(!busy); },
                                     [this](const QString& text) { ShowStatus(text); },
                                     [this] { return Plotaftereachchange1->isChecked(); },
                                     [this] { return FCurveCommands->Options(); }, FCurveCommands->Sampler()});
    connect(FPlotCommand, &TPlotCommand::Shown, FCurveCommands, &TCurveCommands::PlotShown);
    FPlotOutput = std::make_unique<TPlotOutput>(FModel, *FDialogs, *PaintBox1, *FPlotExplorer,
                                                [this] { return FCurveCommands->Options(); });
}

// The sliders, the options of how curves are drawn and the Curve menu.
void TForm1::CreateCurveCommands()
{
    FCurveCommands = new TCurveCommands(
        *this, {FModel, *kvEquationMemo1, *FDialogs, *PaintBox1, *FPlotExplorer, [this] { PlotCommand(); },
                [this] {
                    FModelEdited = false; // the slider's change plots now: its rebuild needs no plot of its own
                    FPlotCommand->PlotChange();
                },
                [this](std::function<void()> command) { FPlotCommand->WhenIdle(std::move(command)); },
                [this](const TPlotOptions& options) { FCounterScrubber->SetCarryOnPastFaults(options.CarryOnPastFaults); }});
}

// Between Show and Help: the view's commands, then the options that explore
// the curve, both off at first.
void TForm1::CreateViewMenu()
{
    auto* view = new QMenu(QStringLiteral("&View"), menuBar());
    for (QAction* action : FPlotExplorer->ViewActions()) {
        if (action)
            view->addAction(action);
        else
            view->addSeparator();
    }
    const auto option = [this](const char* name, const char* text, auto handler) {
        QAction* a = NamedAction(this, name, text, QKeySequence(), handler);
        a->setCheckable(true);
        return a;
    };
    Counterscrubber1 = option("Counterscrubber1", "&Counter scrubber", &TForm1::Counterscrubber1Click);
    Plotaftereachchange1 = option("Plotaftereachchange1", "&Plot after each change", &TForm1::Plotaftereachchange1Click);
    view->addSeparator();
    view->addActions({Counterscrubber1, Plotaftereachchange1});
    view->addSeparator();
    for (QAction* action : FCurveCommands->ViewActions())
        view->addAction(action);
    menuBar()->insertMenu(menuBar()->actions().last(), view);
    menuBar()->insertMenu(menuBar()->actions().last(), &FCurveCommands->CurveMenu());
}

// Under the plot area, hidden until asked for.
QWidget* TForm1::CreateCounterScrubber(QWidget& parent)
{
    FCounterScrubber = new TCounterScrubber(FModel, *PaintBox1, parent);
    FCounterScrubber->hide();
    connect(FCounterScrubber, &TCounterScrubber::StatusMessage, this, &TForm1::ShowStatus);
    return FCounterScrubber;
}

// Created hidden after the main window, in this order, and kept for the whole run.
void TForm1::CreateSecondaryWindows()
{
    fmSimplifiedModel = new TfmSimplifiedModel(*FDialogs, this);
    fmInfo = new TfmInfo(this);
}

// The options of the View and Show menus and the check box, by their names.
void TForm1::CreateWindowSettings()
{
    QList<QAction*> options;
    for (QAction* action : FPlotExplorer->ViewActions()) {
        if (action && action->isCheckable())
            options << action;
    }
    options << Counterscrubber1 << Plotaftereachchange1 << Linenumbers1;
    for (QAction* action : FCurveCommands->ViewActions())
        options << action;
    FWindowSettings = std::make_unique<TWindowSettings>(*this, *Splitter1, options, QList<QAbstractButton*>{cbSyntax});
}

// At the design size the plot area has its design size whatever the
// platform's frame, menu and font metrics: the window grows or shrinks by what
// the area lacks. Runs when the layout has placed everything, before the
// window is first visible.
void TForm1::SizeToDesign()
{
    for (int attempt = 0; attempt < 3 && PaintBox1->size() != TPlotArea::DesignSize; ++attempt) {
        Splitter1->setSizes({DesignModelPanelHeight, Splitter1->height() - DesignModelPanelHeight});
        resize(size() + (TPlotArea::DesignSize - PaintBox1->size()));
    }
}

void TForm1::SetStartupModel(const std::string& path)
{
    FStartupModel = path;
    FStartupModelNamed = true;
}

bool TForm1::PlotRunning() const { return FPlotCommand->Running(); }

void TForm1::CancelPlot() { FPlotCommand->CancelAll(); }

void TForm1::FormCreate()
{
    FModel.Document.Model = &kvEquationMemo1->Lines();
    FModel.Document.OnFileNameChange = [this](const std::string& path) { ShowFileName(path); };
    FModel.Evaluator.OnShowMessage = [this](TEquation*, const std::string& message) { ShowEngineMessage(message); };
}

void TForm1::FormShow()
{
    RunCommand(*FDialogs, [this] {
        if (FFileCommands.OpenStartupModel(FStartupModel, FStartupModelNamed))
            ShowReadModel();
    });
    ShowFileState();
}

// A run still going ends here, before the document and the evaluator go.
void TForm1::FormDestroy()
{
    delete FPlotCommand;
    FPlotCommand = nullptr;
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    SizeToDesign();
    FWindowSettings->RestoreOptions();
    if (!FWindowSettings->RestoreGeometry())
        CentreOnScreen(*this);
    // A tool window the options showed (Parameters) stands beside the window's final size.
    for (QWidget* tool : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (tool->isWindow() && tool->isVisible())
            PlaceBeside(*tool, *this);
    }
    FormShow();
}

// Closing, like Quit, first offers to save unsaved work; a running plot is
// cancelled first, and the close follows once it has ended. A window that
// closes keeps its size and options for the next run.
void TForm1::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (PlotRunning()) {
        CancelPlot();
        FPlotCommand->WhenIdle([this] { close(); });
        return;
    }
    bool discard = false;
    RunCommand(*FDialogs, [&] { discard = FFileCommands.ConfirmDiscard(); });
    ShowFileState();
    if (!discard)
        return;
    FWindowSettings->Save();
    event->accept();
}

void TForm1::btGraphicClick() { RunCommand(*FDialogs, [this] { PlotCommand(); }); }

void TForm1::cbSyntaxClick()
{
    RunCommand(*FDialogs, [this] {
        kvEquationMemo1->SetPlainText(!cbSyntax->isChecked());
        kvEquationMemo1->Rebuild();
    });
}

void TForm1::New1Click()
{
    RunFileCommand([this] {
        if (FFileCommands.New())
            ForgetPlot();
    });
}

void TForm1::Open1Click()
{
    RunFileCommand([this] {
        if (FFileCommands.Open())
            ShowReadModel();
    });
}

void TForm1::Save1Click() { RunFileCommand([this] { FFileCommands.Save(); }); }

void TForm1::Saveas1Click() { RunFileCommand([this] { FFileCommands.SaveAs(); }); }

void TForm1::OpenRecentClick(const std::string& path)
{
    RunFileCommand([this, path] {
        if (FFileCommands.OpenRecent(path))
            ShowReadModel();
    });
}

// A file command follows a running plot: the plot reads the document.
// Whatever its end, the caption and the recent files show where it left them.
void TForm1::RunFileCommand(std::function<void()> command)
{
    FPlotCommand->WhenIdle([this, command = std::move(command)] {
        RunCommand(*FDialogs, command);
        ShowFileState();
    });
}

// Out of the window once no plot runs: the output draws the document again.
void TForm1::RunPlotOutput(std::function<void()> command) { FPlotCommand->WhenIdle(std::move(command)); }

void TForm1::MarkModified()
{
    FFileCommands.MarkModified();
    ShowCaption();
}

void TForm1::ShowFileState()
{
    ShowCaption();
    ShowRecentFiles();
}

void TForm1::ShowCaption() { setWindowTitle(FFileCommands.Modified() ? Caption + ModifiedMark : Caption); }

void TForm1::ShowRecentFiles() { Recentfiles1->Show(FFileCommands.RecentFiles()); }

void TForm1::Exportplot1Click()
{
    RunPlotOutput([this] { FPlotOutput->Export(FFileCommands.ModelFolder(), false); });
}

void TForm1::Exportplotsize1Click()
{
    RunPlotOutput([this] { FPlotOutput->Export(FFileCommands.ModelFolder(), true); });
}

void TForm1::Copyplot1Click() { RunPlotOutput([this] { FPlotOutput->Copy(); }); }

void TForm1::Print1Click() { RunPlotOutput([this] { FPlotOutput->Print(); }); }

void TForm1::Printpreview1Click() { RunPlotOutput([this] { FPlotOutput->PrintPreview(); }); }

void TForm1::Quit1Click() { close(); }

void TForm1::Simplifiedmodel1Click()
{
    FPlotCommand->WhenIdle([this] {
        fmSimplifiedModel->SetEvaluator(&kvMathEvaluator1());
        fmSimplifiedModel->ShowBeside(*this);
    });
}

void TForm1::Linenumbers1Click()
{
    RunCommand(*FDialogs, [this] { kvEquationMemo1->SetLineNumbers(Linenumbers1->isChecked()); });
}

void TForm1::Gotoline1Click()
{
    RunCommand(*FDialogs, [this] {
        const int32_t line = FDialogs->AskLineNumber(kvEquationMemo1->CaretLine(), kvEquationMemo1->LineCount());
        if (line > 0)
            kvEquationMemo1->GoToLine(line);
    });
}

// Made at its first showing, then kept: the reference is built from a fresh
// evaluator's registries, which takes a moment.
void TForm1::Equationlanguage1Click()
{
    RunCommand(*FDialogs, [this] {
        if (!fmLanguage)
            fmLanguage = new TfmLanguage(this);
        fmLanguage->show();
        fmLanguage->raise();
        fmLanguage->activateWindow();
    });
}

void TForm1::About1Click() { RunCommand(*FDialogs, [this] { fmInfo->exec(); }); }

void TForm1::Counterscrubber1Click() { ShowExploreBars(); }

void TForm1::Plotaftereachchange1Click() { ShowExploreBars(); }

// The scrubber shows while asked for; the window grows by it, so that the plot
// area keeps its size and the kept plot its place, and shrinks back by as much.
void TForm1::ShowExploreBars()
{
    const bool show = Counterscrubber1->isChecked();
    if (show == FCounterScrubber->isVisible())
        return;
    const QSize area = PaintBox1->size();
    FCounterScrubber->setVisible(show);
    if (!isVisible() || isMaximized() || isFullScreen())
        return;
    if (!show) {
        resize(size() - std::exchange(FScrubberGrowth, QSize()));
        return;
    }
    centralWidget()->layout()->activate();
    layout()->activate();
    FScrubberGrowth = area - PaintBox1->size();
    resize(size() + FScrubberGrowth);
}

void TForm1::ShowStatus(const QString& text) { statusBar()->showMessage(text); }

// The scrubber marks its point in the new model, the viewer shows it; a
// change of the text that built plots again when asked to.
void TForm1::ModelRebuilt()
{
    FCounterScrubber->Stop();
    FCounterScrubber->Refresh();
    fmSimplifiedModel->Refresh();
    FCurveCommands->ModelRebuilt();
    if (std::exchange(FModelEdited, false) && kvEquationMemo1->FailingLines().empty())
        FPlotCommand->PlotAfterChange();
}

// After a read: the fields show the file's numbers, then the plot command
// runs, which reads them back; the views and pins of the model before go.
void TForm1::ShowReadModel()
{
    FPlotExplorer->ForgetModel();
    FSettingsPanel->ModelToFields(FModel.Document);
    PlotCommand();
}

void TForm1::PlotCommand()
{
    FModelEdited = false; // this plot shows the edits: their rebuild needs no plot of its own
    FPlotCommand->Plot();
}

// A new model: no plot, no views or pins; the empty text rebuilt at once, so
// that the scrubber and the viewer show no point and no equation of the old one.
void TForm1::ForgetPlot()
{
    FPlotExplorer->ForgetModel();
    TImageCanvas black = PaintBox1->CanvasForPlot();
    black.FillBackground();
    PaintBox1->SetPlot(std::move(black));
    ShowStatus(QString());
    kvEquationMemo1->Rebuild();
}

void TForm1::ShowFileName(const std::string& path)
{
    lbMathModel->setText(ModelCaption.arg(path.empty() ? NewModelName : QFile::decodeName(path.c_str())));
    kvEquationMemo1->SetFocus();
}

// The engine asks on the thread that evaluates: the box always shows on the
// window's thread, the plot thread waiting for it. The engine's text is 8-bit.
void TForm1::ShowEngineMessage(const std::string& message)
{
    const std::string text = FromWindows1252(message).toStdString();
    FPlotCommand->Runner().RunOnGuiThread([this, text] { FDialogs->ShowMessage(text); });
}

void TForm1::SetModelCommandsEnabled(bool enabled)
{
    for (QAction* action : {New1, Open1, Save1, Saveas1, Exportplot1, Exportplotsize1, Copyplot1, Print1, Printpreview1,
                            Simplifiedmodel1, Plotrefresh1})
        action->setEnabled(enabled);
    Recentfiles1->setEnabled(enabled && !FFileCommands.RecentFiles().Paths().empty());
    btGraphic->setEnabled(enabled);
    cbSyntax->setEnabled(enabled);
    FCounterScrubber->setEnabled(enabled);
    CancelPlot1->setEnabled(!enabled);
}

} // namespace kv
