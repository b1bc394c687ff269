#include "app/gui/MainWindow.h"

#include "app/document/ModelSettings.h"
#include "app/gui/ErrorBox.h"
#include "app/gui/FormDefaults.h"
#include "app/gui/FormDialogs.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotRunner.h"
#include "app/gui/TfmInfo.h"
#include "app/gui/TfmSimplifiedModel.h"
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The window's own texts, fixed.
const QString Caption = QStringLiteral("kvMathEvaluator demo application");
const QString ModelCaption = QStringLiteral("Math model - %1");
const QString NewModelName = QStringLiteral("(new)");
const char* const DefaultModel = "Default.mat";

// The design: the plot area's client and the editor panel's height.
const QSize DesignPlotSize(421, 136);
constexpr int DesignModelPanelHeight = 184;
constexpr int RefreshDelay = 2000;

// A row of the settings panel: its bold title with a hint, at the row's top.
struct TSettingsRow {
    const char* Title;
    const char* Hint;
    int Y;
};
constexpr TSettingsRow SettingsRows[] = {
    {"Counter (C)", "Use this identifier as independent variable into the equations", 8},
    {"Horizontal axis (X)", "Horizontal axis limits for the graphic", 35},
    {"Vertical axis (Y)", "Vertical axis limits for the graphic", 62},
};

// The field of each setting, in the settings table's order: its name, the
// label before it, its row and its column.
struct TSettingField {
    const char* Name;
    const char* Label;
    int Row;
    int Column;
};
constexpr TSettingField SettingFields[] = {
    {"edCounterStart", "Start:", 0, 0}, {"edCounterEnd", "End:", 0, 1}, {"edCounterResolution", "Resolution:", 0, 2},
    {"edXStart", "Start:", 1, 0},       {"edXEnd", "End:", 1, 1},       {"edYStart", "Start:", 2, 0},
    {"edYEnd", "End:", 2, 1},
};
static_assert(std::size(SettingFields) == TMathModel::Settings.size());
constexpr int DesignColumnX[] = {147, 237, 358};
constexpr QRect DesignGraphicButton(297, 52, 112, 31);
const QSize FieldSize(50, 21);
constexpr int FieldGap = 4;

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

QWidget* Panel(QWidget* parent, const char* name)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

bool IsFile(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).isFile(); }

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    Q_INIT_RESOURCE(gui); // a static library's resources are registered by hand
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QStringLiteral(":/kvMath/icon.svg")));
    setFont(FormFont());
    FDialogs = CreateFormDialogs(*this);
    FStartupModel = DefaultModel;
    CreateActions();
    CreateMenus();
    CreateControls();
    CreatePlotRunner();
    FormCreate();
    CreateSecondaryWindows();
    resize(443, 498);
    MarkClean(); // the design texts are no change of the user's
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::CreateActions()
{
    const auto action = [this](const char* name, const char* text, const QKeySequence& shortcut, auto handler) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    New1 = action("New1", "&New", QKeySequence(Qt::CTRL | Qt::Key_N), &TForm1::New1Click);
    Open1 = action("Open1", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::Open1Click);
    Save1 = action("Save1", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::Save1Click);
    Saveas1 = action("Saveas1", "&Save as...", QKeySequence(), &TForm1::Saveas1Click);
    Exportplot1 = action("Exportplot1", "Export plot...", QKeySequence(), &TForm1::Exportplot1Click);
    Quit1 = action("Quit1", "&Quit", QKeySequence(), &TForm1::Quit1Click);
    Simplifiedmodel1 = action("Simplifiedmodel1", "&Simplified model...", QKeySequence(Qt::Key_F10),
                              &TForm1::Simplifiedmodel1Click);
    Plotrefresh1 = action("Plotrefresh1", "&Plot refresh", QKeySequence(), &TForm1::btGraphicClick);
    About1 = action("About1", "&About...", QKeySequence(Qt::Key_F1), &TForm1::About1Click);
    // Not in a menu: Esc cancels a running plot before its progress shows.
    CancelPlot1 = action("CancelPlot1", "Cancel plot", QKeySequence(Qt::Key_Escape), &TForm1::CancelPlot);
    CancelPlot1->setEnabled(false);
    addAction(CancelPlot1);
}

void TForm1::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({New1, Open1, Save1, Saveas1, Exportplot1});
    file->addSeparator();
    file->addAction(Quit1);
    menuBar()->addMenu(QStringLiteral("&Show"))->addActions({Simplifiedmodel1, Plotrefresh1});
    menuBar()->addMenu(QStringLiteral("&Help"))->addAction(About1);
}

// Under the menu a line, then a panel with a border of 5 that stacks the
// editor panel, the splitter and the rest: the check box, the settings, a
// spacer and the black plot area, which takes what the window gains.
void TForm1::CreateControls()
{
    auto* central = Panel(this, "Central");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(CreateSyntaxPanel());
    lowerLayout->addWidget(CreateSettingsPanel());
    lowerLayout->addSpacing(4); // Panel6
    lowerLayout->addWidget(CreatePlotPanel(), 1);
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
    auto* layout = new QVBoxLayout(panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lbMathModel = new QLabel(QStringLiteral("Math model"), panel2);
    lbMathModel->setObjectName(QStringLiteral("lbMathModel"));
    lbMathModel->setFont(Bold(font()));
    lbMathModel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // a long path is cut, the window stays
    layout->addWidget(lbMathModel);

    kvEquationMemo1 = new TkvEquationMemo(panel2);
    kvEquationMemo1->setObjectName(QStringLiteral("kvEquationMemo1"));
    const QFont model = ModelFont();
    kvEquationMemo1->setFont(model);
    kvEquationMemo1->SetkvMathEvaluator(&kvMathEvaluator1);
    kvEquationMemo1->SetRefreshDelay(RefreshDelay);
    kvEquationMemo1->SetPlainText(true);
    kvEquationMemo1->SetFontOfIds(TFont{Bold(model), QColor(0, 0, 128)});
    kvEquationMemo1->SetFontOfNumbers(TFont{model, QColor(255, 0, 0)});
    kvEquationMemo1->SetFontOfSymbols(TFont{model, Qt::black});
    kvEquationMemo1->SetFontOfRemarks(TFont{model, QColor(128, 128, 0)});
    kvEquationMemo1->OnError = ShowErrorBox;
    kvEquationMemo1->OnChange = [this](TCustomkvEquationMemo*) { MarkModified(); };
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

// The Panel7 of the design: each row's title, then fields at fixed places,
// each after its label.
QWidget* TForm1::CreateSettingsPanel()
{
    auto* panel7 = Panel(nullptr, "Panel7");
    panel7->setFixedHeight(87);
    const QFont bold = Bold(font());
    std::vector<int> titleRight;
    for (const TSettingsRow& row : SettingsRows) {
        auto* title = new QLabel(QString::fromLatin1(row.Title), panel7);
        title->setFont(bold);
        title->setToolTip(QString::fromLatin1(row.Hint));
        title->setGeometry(QRect(QPoint(8, row.Y), QSize(title->sizeHint().width(), FieldSize.height())));
        titleRight.push_back(title->geometry().right() + 1);
    }
    const std::vector<int> columnX = SettingColumns(titleRight);
    const char separator = LocaleDecimalSeparator();
    for (std::size_t i = 0; i < FSettingEdits.size(); ++i) {
        const TSettingField& place = SettingFields[i];
        const TModelSetting& setting = TMathModel::Settings[i];
        const QPoint at(columnX[place.Column], SettingsRows[place.Row].Y);
        auto* label = new QLabel(QString::fromLatin1(place.Label), panel7);
        const int labelWidth = fontMetrics().horizontalAdvance(label->text());
        label->setGeometry(at.x() - FieldGap - labelWidth, at.y(), labelWidth, FieldSize.height());
        auto* edit = new QLineEdit(FromWindows1252(FormatSetting(setting, setting.Design, 15, separator)), panel7);
        edit->setObjectName(QString::fromLatin1(place.Name));
        edit->setGeometry(QRect(at, FieldSize));
        connect(edit, &QLineEdit::textChanged, this, &TForm1::MarkModified);
        FSettingEdits[i] = edit;
    }
    btGraphic = new QPushButton(QIcon(QStringLiteral(":/kvMath/graphic.svg")), QStringLiteral("&Graphic"), panel7);
    btGraphic->setObjectName(QStringLiteral("btGraphic"));
    btGraphic->setFont(bold);
    btGraphic->setToolTip(QStringLiteral("Refresh the graphic"));
    btGraphic->setGeometry(DesignGraphicButton.translated(
        std::max(0, columnX[1] + FieldSize.width() + FieldGap - DesignGraphicButton.x()), 0));
    connect(btGraphic, &QPushButton::clicked, this, &TForm1::btGraphicClick);
    panel7->setMinimumWidth(std::max(btGraphic->geometry().right() + 1, columnX.back() + FieldSize.width()));
    return panel7;
}

// Each column of fields at its design place, or further right where this
// platform's face needs the room for what stands before it in a row: the
// title or the previous field, a gap, the label, a gap.
std::vector<int> TForm1::SettingColumns(const std::vector<int>& titleRight) const
{
    std::vector<int> columnX(std::begin(DesignColumnX), std::end(DesignColumnX));
    for (std::size_t column = 0; column < columnX.size(); ++column) {
        for (const TSettingField& place : SettingFields) {
            if (place.Column != int(column))
                continue;
            const int before = column == 0 ? titleRight[place.Row] : columnX[column - 1] + FieldSize.width();
            const int label = fontMetrics().horizontalAdvance(QString::fromLatin1(place.Label));
            columnX[column] = std::max(columnX[column], before + FieldGap + label + FieldGap);
        }
    }
    return columnX;
}

QWidget* TForm1::CreatePlotPanel()
{
    auto* panel5 = new QFrame;
    panel5->setObjectName(QStringLiteral("Panel5"));
    panel5->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel5->setLineWidth(2);
    QPalette black = panel5->palette();
    black.setColor(QPalette::Window, Qt::black);
    panel5->setPalette(black);
    panel5->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel5);
    layout->setContentsMargins(0, 0, 0, 0); // inside the frame
    PaintBox1 = new TPlotArea(panel5);
    PaintBox1->setMinimumSize(1, 1);
    layout->addWidget(PaintBox1);
    return panel5;
}

void TForm1::CreatePlotRunner()
{
    FPlotRunner = new TPlotRunner(kvMathEvaluator1, FMathModel, *this);
    connect(FPlotRunner, &TPlotRunner::Finished, this, &TForm1::PlotFinished);
}

// Created hidden after the main window, in this order, and kept for the whole run.
void TForm1::CreateSecondaryWindows()
{
    fmSimplifiedModel = new TfmSimplifiedModel(this);
    fmInfo = new TfmInfo(this);
}

void TForm1::SetStartupModel(const std::string& path)
{
    FStartupModel = path;
    FStartupModelNamed = true;
}

void TForm1::SetDialogs(std::unique_ptr<TFormDialogs> dialogs) { FDialogs = std::move(dialogs); }

bool TForm1::PlotRunning() const { return FPlotRunner->Running(); }

void TForm1::WaitForPlot() { FPlotRunner->Wait(); }

void TForm1::CancelPlot() { FPlotRunner->Cancel(); }

void TForm1::FormCreate()
{
    FMathModel.Model = &kvEquationMemo1->Lines();
    FMathModel.OnFileNameChange = [this](const std::string& path) { ShowFileName(path); };
    kvMathEvaluator1.OnShowMessage = [this](TEquation*, const std::string& message) { ShowEngineMessage(message); };
}

void TForm1::FormShow()
{
    RunCommand([this] {
        FMathModel.SetFileName({});
        if (FStartupModelNamed)
            ReadModel(FStartupModel);
        else
            LoadModel(FStartupModel);
    });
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
    RunCommand([&] { discard = ConfirmDiscard(); });
    if (discard)
        event->accept();
    else
        event->ignore();
}

// At the design size the plot area's client is 421 by 136 pixels whatever the
// platform's frame, menu and font metrics: the window grows or shrinks by what
// the area lacks. Runs when the layout has placed everything, before the
// window is first visible.
void TForm1::SizeToDesign()
{
    for (int attempt = 0; attempt < 3 && PaintBox1->size() != DesignPlotSize; ++attempt) {
        Splitter1->setSizes({DesignModelPanelHeight, Splitter1->height() - DesignModelPanelHeight});
        resize(size() + (DesignPlotSize - PaintBox1->size()));
    }
}

void TForm1::btGraphicClick()
{
    RunCommand([this] { PlotCommand(); });
}

void TForm1::cbSyntaxClick()
{
    RunCommand([this] {
        kvEquationMemo1->SetPlainText(!cbSyntax->isChecked());
        kvEquationMemo1->Rebuild();
    });
}

void TForm1::New1Click()
{
    RunCommand([this] {
        if (!ConfirmDiscard())
            return;
        kvEquationMemo1->Lines().Clear();
        FMathModel.SetFileName({});
        MarkClean();
    });
}

void TForm1::Open1Click()
{
    RunCommand([this] {
        if (!ConfirmDiscard())
            return;
        const std::string path = FDialogs->OpenModelFileName();
        if (!path.empty())
            LoadModel(path);
    });
}

void TForm1::Save1Click()
{
    RunCommand([this] { Save(); });
}

void TForm1::Saveas1Click()
{
    RunCommand([this] { SaveAs(); });
}

void TForm1::Exportplot1Click()
{
    RunCommand([this] {
        const std::string path = FDialogs->ExportPlotFileName();
        if (path.empty())
            return;
        if (!PaintBox1->PlotImage().save(QFile::decodeName(path.c_str()), "PNG"))
            throw Exception("Cannot write the plot to " + path);
    });
}

void TForm1::Quit1Click() { close(); }

void TForm1::Simplifiedmodel1Click()
{
    RunCommand([this] {
        WaitForPlot();
        fmSimplifiedModel->SetEvaluator(&kvMathEvaluator1);
        fmSimplifiedModel->show();
    });
}

void TForm1::About1Click()
{
    RunCommand([this] { fmInfo->exec(); });
}

// Nothing happens when no file is there (directories do not count).
void TForm1::LoadModel(const std::string& path)
{
    if (IsFile(path))
        ReadModel(path);
}

// The name is shown before reading, so a failed read leaves it; either way the
// text and fields are now the file's to the extent it was read, nothing of the
// user's to lose.
void TForm1::ReadModel(const std::string& path)
{
    WaitForPlot();
    FMathModel.SetFileName(path);
    try {
        FMathModel.ReadFromFile(path);
        ModelToFields();
    } catch (...) {
        MarkClean();
        throw;
    }
    MarkClean();
    PlotCommand();
}

// False when the user declined to overwrite another file.
bool TForm1::SaveModel(const std::string& path)
{
    WaitForPlot();
    RequireSavableText();
    if (path != FMathModel.FileName() && IsFile(path) && !FDialogs->ConfirmOverwrite(path))
        return false;
    FieldsToModel();
    FMathModel.SetFileName(path);
    FMathModel.WriteToFile(path);
    MarkClean();
    return true;
}

// The first text that does not convert ends it; the fields before it are stored.
void TForm1::FieldsToModel()
{
    const char separator = LocaleDecimalSeparator();
    for (std::size_t i = 0; i < FSettingEdits.size(); ++i) {
        const TModelSetting& setting = TMathModel::Settings[i];
        const QString text = FSettingEdits[i]->text();
        long double value = 0;
        if (!ParseSetting(setting, ToWindows1252(text), value, separator))
            throw Exception(ConversionError(setting, text.toStdString()));
        FMathModel.SetValue(setting, value);
    }
}

void TForm1::ModelToFields()
{
    const char separator = LocaleDecimalSeparator();
    for (std::size_t i = 0; i < FSettingEdits.size(); ++i) {
        const TModelSetting& setting = TMathModel::Settings[i];
        FSettingEdits[i]->setText(FromWindows1252(FormatSetting(setting, FMathModel.Value(setting), 15, separator)));
    }
}

// The plot command: the equations and the fields as they are now, then the plot.
void TForm1::PlotCommand()
{
    WaitForPlot();
    kvEquationMemo1->Rebuild();
    FieldsToModel();
    DrawGraphic();
}

// Starts the plot on its thread; PlotFinished shows the outcome.
void TForm1::DrawGraphic()
{
    FPlotHold = std::make_unique<TTimedRebuildHold>(*kvEquationMemo1);
    SetModelCommandsEnabled(false);
    FPlotRunner->Start(PaintBox1->CanvasForPlot());
}

// What was drawn is shown first, then the error that ended the run, if any; a
// cancelled run reports nothing.
void TForm1::PlotFinished()
{
    FPlotHold.reset();
    SetModelCommandsEnabled(true);
    TPlotOutcome outcome = FPlotRunner->TakeOutcome();
    PaintBox1->SetPlot(std::move(outcome.Plot));
    if (!outcome.Error.empty())
        ShowErrorBox(outcome.Error);
}

bool TForm1::Save()
{
    if (FMathModel.FileName().empty())
        return SaveAs();
    return SaveModel(FMathModel.FileName());
}

bool TForm1::SaveAs()
{
    RequireSavableText();
    const std::string path = FDialogs->SaveModelFileName();
    return !path.empty() && SaveModel(path);
}

// True when the command may discard the text and the fields: nothing changed,
// or the user saved them or chose not to.
bool TForm1::ConfirmDiscard()
{
    if (!FModified)
        return true;
    switch (FDialogs->AskSaveChanges()) {
    case TFormDialogs::TAnswer::Yes:
        return Save();
    case TFormDialogs::TAnswer::No:
        return true;
    case TFormDialogs::TAnswer::Cancel:
        break;
    }
    return false;
}

// The file holds 8-bit text: a character it cannot hold is refused rather than changed.
void TForm1::RequireSavableText() const
{
    const auto found = kvEquationMemo1->FirstUnencodableCharacter();
    if (!found)
        return;
    const QString code = QString::number(uint(found->Character), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    throw Exception(QStringLiteral("Line %1, column %2: the character \"%3\" (U+%4) cannot be saved in a model file")
                        .arg(found->Line)
                        .arg(found->Column)
                        .arg(QString::fromUcs4(&found->Character, 1), code)
                        .toStdString());
}

void TForm1::ShowFileName(const std::string& path)
{
    lbMathModel->setText(ModelCaption.arg(path.empty() ? NewModelName : QFile::decodeName(path.c_str())));
    kvEquationMemo1->SetFocus();
}

// The engine asks on the thread that evaluates: the box always shows on the
// window's thread, the plot thread waiting for it.
void TForm1::ShowEngineMessage(const std::string& message)
{
    FPlotRunner->RunOnGuiThread([this, message] { FDialogs->ShowMessage(message); });
}

void TForm1::SetModelCommandsEnabled(bool enabled)
{
    for (QAction* action : {New1, Open1, Save1, Saveas1, Exportplot1, Simplifiedmodel1, Plotrefresh1})
        action->setEnabled(enabled);
    btGraphic->setEnabled(enabled);
    cbSyntax->setEnabled(enabled);
    CancelPlot1->setEnabled(!enabled);
}
