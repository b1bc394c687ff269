#include "app/gui/MainWindow.h"

#include "app/document/ErrorText.h"
#include "app/export/Export.h"
#include "app/export/PlotFile.h"
#include "app/gui/CounterScrubber.h"
#include "app/gui/FormDefaults.h"
#include "app/gui/FormDialogs.h"
#include "app/gui/GuiResources.h"
#include "app/gui/NamedAction.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotExplorer.h"
#include "app/gui/PlotRunner.h"
#include "app/gui/RecentFilesMenu.h"
#include "app/gui/SettingsPanel.h"
#include "app/gui/TfmInfo.h"
#include "app/gui/TfmLanguage.h"
#include "app/gui/TfmSimplifiedModel.h"
#include "app/plot/PlotError.h"
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <stdexcept>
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
// A picture at the area's size, or of its plot, from an area squeezed flat.
const char* const NoRoomForAPicture = "The plot area has no room for a picture: make the window larger";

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
    CreatePlotRunner();
    CreatePlotExplorer();
    CreateViewMenu();
    FormCreate();
    CreateSecondaryWindows();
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
    Quit1 = action("Quit1", "&Quit", QKeySequence(), &TForm1::Quit1Click);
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
    file->addActions({Save1, Saveas1, Exportplot1, Exportplotsize1, Copyplot1});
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
    connect(FSettingsPanel, &TSettingsPanel::Edited, this, &TForm1::PlotAfterChange);
    btGraphic = new QPushButton(QIcon(QStringLiteral(":/kvMath/graphic.svg")), QStringLiteral("&Graphic"));
    btGraphic->setObjectName(QStringLiteral("btGraphic"));
    btGraphic->setFont(Bold(font()));
    btGraphic->setToolTip(QStringLiteral("Refresh the graphic"));
    btGraphic->setAutoDefault(true); // Enter presses it when it has the focus, as Space does
    FSettingsPanel->PlaceButton(*btGraphic);
    connect(btGraphic, &QPushButton::clicked, this, &TForm1::btGraphicClick);
    return FSettingsPanel;
}

void TForm1::CreatePlotRunner()
{
    FPlotRunner = new TPlotRunner(FModel, *FDialogs, *this);
    connect(FPlotRunner, &TPlotRunner::Finished, this, &TForm1::PlotFinished);
}

// The readout in a status bar under the plot area, and the view's commands.
void TForm1::CreatePlotExplorer()
{
    FPlotExplorer = new TPlotExplorer(*PaintBox1, *statusBar(), [this](const TPlotView& view) { ShowView(view); });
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
    menuBar()->insertMenu(menuBar()->actions().last(), view);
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

bool TForm1::PlotRunning() const { return FPlotRunner->Running(); }

void TForm1::WaitForPlot() { FPlotRunner->Wait(); }

void TForm1::CancelPlot() { FPlotRunner->Cancel(); }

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
    delete FPlotRunner;
    FPlotRunner = nullptr;
    FPlotHold.reset();
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    SizeToDesign();
    CentreOnScreen(*this);
    FormShow();
}

// Closing, like Quit, first offers to save unsaved work; a running plot is
// cancelled first, since saving waits for it.
void TForm1::closeEvent(QCloseEvent* event)
{
    CancelPlot();
    WaitForPlot();
    bool discard = false;
    RunCommand(*FDialogs, [&] { discard = FFileCommands.ConfirmDiscard(); });
    ShowFileState();
    if (discard)
        event->accept();
    else
        event->ignore();
}

void TForm1::btGraphicClick() { RunCommand(*FDialogs, [this] { PlotCommand(); }); }

void TForm1::cbSyntaxClick()
{
    RunCommand(*FDialogs, [this] {
        kvEquationMemo1->SetPlainText(!cbSyntax->isChecked());
        kvEquationMemo1->Rebuild();
    });
}

void TForm1::New1Click() { RunFileCommand([this] { FFileCommands.New(); }); }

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
    RunFileCommand([this, &path] {
        if (FFileCommands.OpenRecent(path))
            ShowReadModel();
    });
}

// A file command waits for a running plot first: the plot reads the document.
// Whatever its end, the caption and the recent files show where it left them.
void TForm1::RunFileCommand(const std::function<void()>& command)
{
    RunCommand(*FDialogs, [&] {
        WaitForPlot();
        command();
    });
    ShowFileState();
}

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

void TForm1::Exportplot1Click() { ExportPlot(false); }

void TForm1::Exportplotsize1Click() { ExportPlot(true); }

// The file's format by its extension, at the area's size unless a picture's
// size is asked for.
void TForm1::ExportPlot(bool askSize)
{
    RunCommand(*FDialogs, [this, askSize] {
        const std::string path = FDialogs->ExportPlotFileName(FFileCommands.ModelFolder());
        if (path.empty())
            return;
        TFormDialogs::TPictureSize size{PaintBox1->width(), PaintBox1->height()};
        if (askSize && ExportFormatOfFile(path) == TExportFormat::Png) {
            const auto asked = FDialogs->AskPictureSize(size);
            if (!asked)
                return;
            size = *asked;
        }
        if (size.Width < 1 || size.Height < 1)
            throw std::runtime_error(NoRoomForAPicture);
        // The same plot as the area's, drawn again onto the file's canvas:
        // vector formats get the segments, not the pixels; a picture also
        // what the area lays over the plot.
        const bool overlaid = FPlotExplorer->Overlaid() && ExportFormatOfFile(path) == TExportFormat::Png;
        try {
            if (overlaid)
                WriteOverlaidPng(*FPlotExplorer, FModel.Evaluator, FModel.Document, size.Width, size.Height, path);
            else
                WritePlotFile(FModel.Evaluator, FModel.Document, size.Width, size.Height, path);
        } catch (const EPlotError& e) {
            FDialogs->ShowError(e.what(), FromWindows1252(e.Place()).toStdString());
        }
    });
}

void TForm1::Copyplot1Click()
{
    RunCommand(*FDialogs, [this] {
        const QImage plot = PaintBox1->PlotImage();
        if (plot.isNull())
            throw std::runtime_error(NoRoomForAPicture);
        QGuiApplication::clipboard()->setImage(plot);
    });
}

void TForm1::Quit1Click() { close(); }

void TForm1::Simplifiedmodel1Click()
{
    RunCommand(*FDialogs, [this] {
        WaitForPlot();
        fmSimplifiedModel->SetEvaluator(&kvMathEvaluator1());
        fmSimplifiedModel->show();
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

// The scrubber marks its point in the new model; a change of the text that
// built plots again when asked to.
void TForm1::ModelRebuilt()
{
    FCounterScrubber->Stop();
    FCounterScrubber->Refresh();
    if (std::exchange(FModelEdited, false) && kvEquationMemo1->FailingLines().empty())
        PlotAfterChange();
}

// With "Plot after each change": cancels a running plot and plots again once
// the window's thread is free (a change arrives inside a rebuild or while a
// field is typed in); changes meanwhile join the same plot.
void TForm1::PlotAfterChange()
{
    if (!Plotaftereachchange1->isChecked())
        return;
    CancelPlot();
    if (std::exchange(FReplotPending, true))
        return;
    QMetaObject::invokeMethod(this, &TForm1::ReplotAfterChange, Qt::QueuedConnection);
}

// The plot command, its errors in the status bar: a field half typed or a
// model half written is no reason for a box. A plot still running is waited
// for: PlotFinished comes back here.
void TForm1::ReplotAfterChange()
{
    if (!FReplotPending || PlotRunning())
        return;
    FReplotPending = false;
    ShowStatus(QString());
    try {
        PlotCommand();
        FAutomaticPlot = true;
    } catch (const std::exception& e) {
        ShowStatus(QString::fromStdString(e.what()));
    }
}

// After a read: the fields show the file's numbers, then the plot command
// runs, which reads them back; the views and pins of the model before go.
void TForm1::ShowReadModel()
{
    FPlotExplorer->ForgetModel();
    FSettingsPanel->ModelToFields(FModel.Document);
    PlotCommand();
}

// The plot command: the equations and the fields as they are now, then the plot.
void TForm1::PlotCommand()
{
    WaitForPlot();
    FModelEdited = false; // this plot shows the edits: their rebuild needs no plot of its own
    kvEquationMemo1->Rebuild();
    FSettingsPanel->FieldsToModel(FModel.Document);
    DrawGraphic();
}

// Starts the plot on its thread; PlotFinished shows the outcome.
void TForm1::DrawGraphic()
{
    FPlotHold = std::make_unique<TTimedRebuildHold>(*kvEquationMemo1);
    FCounterScrubber->Stop();
    SetModelCommandsEnabled(false);
    PaintBox1->SetStale(true);
    TImageCanvas canvas = PaintBox1->CanvasForPlot();
    TPointObserver* points =
        FPlotExplorer->PlotStarting(TPlotView::Of(FModel.Document), {canvas.ClientWidth(), canvas.ClientHeight()});
    FPlotRunner->Start(std::move(canvas), points);
}

// What was drawn is shown first, then the error that ended the run, if any; a
// cancelled run reports nothing. Then a change that came meanwhile plots.
void TForm1::PlotFinished()
{
    FPlotHold.reset();
    SetModelCommandsEnabled(true);
    TPlotOutcome outcome = FPlotRunner->TakeOutcome();
    PaintBox1->SetPlot(std::move(outcome.Plot));
    FPlotExplorer->PlotFinished();
    FCounterScrubber->Refresh();
    const bool automatic = std::exchange(FAutomaticPlot, false);
    if (!outcome.Error.empty() && automatic)
        ShowStatus(QString::fromStdString(StatusLineText(outcome.Error, outcome.ErrorPlace)));
    else if (!outcome.Error.empty())
        FDialogs->ShowError(outcome.Error, outcome.ErrorPlace);
    ReplotAfterChange();
}

// A view of the plot asked for: into the axis fields (an unsaved change),
// then plotted, a running plot cancelled first. Views asked for while that one
// waits replace it: only the latest is plotted.
void TForm1::ShowView(const TPlotView& view)
{
    const bool waiting = FPendingView.has_value();
    FPendingView = view;
    if (waiting)
        return;
    RunCommand(*FDialogs, [this] {
        CancelPlot();
        WaitForPlot();
        const TPlotView latest = *FPendingView;
        FPendingView.reset();
        FSettingsPanel->AxesToFields(latest);
        PlotCommand();
    });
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
    FPlotRunner->RunOnGuiThread([this, text] { FDialogs->ShowMessage(text); });
}

void TForm1::SetModelCommandsEnabled(bool enabled)
{
    for (QAction* action :
         {New1, Open1, Save1, Saveas1, Exportplot1, Exportplotsize1, Copyplot1, Simplifiedmodel1, Plotrefresh1})
        action->setEnabled(enabled);
    Recentfiles1->setEnabled(enabled && !FFileCommands.RecentFiles().Paths().empty());
    btGraphic->setEnabled(enabled);
    cbSyntax->setEnabled(enabled);
    FCounterScrubber->setEnabled(enabled);
    CancelPlot1->setEnabled(!enabled);
}

} // namespace kv
