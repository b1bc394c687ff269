/*
 * Runs the commands about the model's curves: the parameters panel, the two plot options and the
 * extremes. Extremes takes two steps: the command raises FExtremesAsked and plots, the sampler
 * takes that plot's points, and PlotShown later consumes the flag and refines, pins and lists the
 * result. The options are held nowhere but in the ticks of their menu items, which Options reads
 * afresh.
 */
#include "app/gui/CurveCommands.h"

#include "app/document/BoundModel.h"
#include "app/gui/FormDefaults.h"
#include "app/gui/FormDialogs.h"
#include "app/gui/NamedAction.h"
#include "app/gui/ParametersPanel.h"
#include "app/gui/PlotArea.h"
#include "app/gui/PlotExplorer.h"
#include "app/gui/TfmExtremes.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/editor/Windows1252.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace kv {

namespace {

// A pin names its extreme and where the counter reaches it, briefly.
constexpr int PinDigits = 6;

} // namespace

// The body reads FWindow and not parts, which has been moved from by then.
TCurveCommands::TCurveCommands(QWidget& window, TWindow parts)
    : QObject(&window), FWindowWidget(window), FWindow(std::move(parts))
{
    setObjectName(QStringLiteral("CurveCommands"));
    // Qt flips a checkable action before it emits triggered, so a handler that reads isChecked
    // sees the new state.
    const auto option = [this](const char* name, const char* text, auto handler) {
        QAction* a = NamedAction(this, name, text, QKeySequence(), handler);
        a->setCheckable(true);
        return a;
    };
    Parameters1 = option("Parameters1", "P&arameters", &TCurveCommands::Parameters1Click);
    Carryonpastfaults1 = option("Carryonpastfaults1", "Carry on past fa&ults", &TCurveCommands::OptionClick);
    Smoothlines1 = option("Smoothlines1", "S&mooth lines", &TCurveCommands::OptionClick);
    Extremes1 = NamedAction(this, "Extremes1", "&Extremes", QKeySequence(Qt::CTRL | Qt::Key_E),
                            &TCurveCommands::Extremes1Click);
    FCurveMenu = new QMenu(QStringLiteral("&Curve"), &window);
    FCurveMenu->setObjectName(QStringLiteral("CurveMenu"));
    FCurveMenu->addAction(Extremes1);
    FParameters = new TParametersPanel(FWindow.Editor, FWindow.Model.Evaluator, window, FWindow.PlotChange);
    // A panel closed by itself unticks its item, so that the next click ticks it and shows the
    // panel again instead of hiding a hidden one.
    connect(FParameters, &TParametersPanel::Closed, this, [this] { Parameters1->setChecked(false); });
    FExtremes = new TfmExtremes(window);
}

TCurveCommands::~TCurveCommands() = default;

std::vector<QAction*> TCurveCommands::ViewActions() const { return {Parameters1, Carryonpastfaults1, Smoothlines1}; }

TPlotOptions TCurveCommands::Options() const { return {Carryonpastfaults1->isChecked(), Smoothlines1->isChecked()}; }

// A plot shown is drawn again as the options now ask; before the first, the
// first plot will be.
void TCurveCommands::OptionClick()
{
    // The new options go out before the plot is asked for, so that it is drawn with them.
    FWindow.OptionsChanged(Options());
    if (FWindow.Explorer.HasPlot())
        FWindow.PlotChange();
}

void TCurveCommands::Parameters1Click()
{
    if (!Parameters1->isChecked()) {
        FParameters->hide();
        return;
    }
    ShowBeside(*FParameters, FWindowWidget);
}

void TCurveCommands::ModelRebuilt()
{
    if (FParameters->isVisible())
        FParameters->Refresh();
}

// The model plotted as it is, then its extremes from that plot's points.
void TCurveCommands::Extremes1Click()
{
    FWindow.WhenIdle([this] {
        // Raised only once no plot runs: set at the click, it would be consumed by the end of a
        // plot already under way.
        FExtremesAsked = true;
        try {
            FWindow.Plot();
        } catch (...) {
            // A plot that could not start leaves no request behind, else the next ordinary plot
            // would list extremes unasked.
            FExtremesAsked = false;
            throw;
        }
    });
}

void TCurveCommands::PlotShown(bool complete)
{
    // The exchange stands first so that the flag is cleared even when the plot is incomplete; with
    // complete first, the request would survive to a later plot.
    if (std::exchange(FExtremesAsked, false) && complete)
        RunCommand(FWindow.Dialogs, [this] { ShowExtremes(); });
}

void TCurveCommands::ShowExtremes()
{
    const QSize size = FWindow.Area.PlotImage().size();
    const std::vector<TExtreme> extremes =
        RefineExtremes(FWindow.Model.Evaluator, FWindow.Model.Document, size.width(), size.height(), FSampler.Samples());
    const char separator = LocaleDecimalSeparator();
    // The label is put together as Windows-1252 text, which the separator's single byte belongs
    // to, and decoded once as a whole.
    for (const TExtreme& e : extremes)
        FWindow.Explorer.AddPin(e.X, e.Y,
                                FromWindows1252(ExtremeName(e) + " at C = " + FormatGeneral(e.Counter, PinDigits, separator)));
    FExtremes->Show(extremes);
}

} // namespace kv
