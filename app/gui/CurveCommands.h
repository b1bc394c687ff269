#pragma once

#include "app/gui/PlotOptions.h"
#include "app/plot/Extremes.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace kv {
class TBoundModel;
class TFormDialogs;
class TfmExtremes;
class TkvEquationMemo;
class TParametersPanel;
class TPlotArea;
class TPlotExplorer;

// The window's commands about the model's curves, beside the plot's: View >
// Parameters (the sliders' panel), the options Carry on past faults and
// Smooth lines (both off at first: then a plot is the plotter's as kvmath
// draws it), and the Curve menu with Extremes, which plots the model and
// pins and lists each curve's smallest and largest X and Y from that plot's
// points, refined. The window hands in what the commands ask of it.
class TCurveCommands : public QObject {
    Q_OBJECT

public:
    struct TWindow {
        TBoundModel& Model;
        TkvEquationMemo& Editor;
        TFormDialogs& Dialogs;
        TPlotArea& Area;
        TPlotExplorer& Explorer;
        std::function<void()> Plot;       // the plot command
        std::function<void()> PlotChange; // a change, plotted at once
        std::function<void(std::function<void()>)> WhenIdle; // once no plot runs
        std::function<void(const TPlotOptions&)> OptionsChanged;
    };

    TCurveCommands(QWidget& window, TWindow parts);
    ~TCurveCommands() override;

    // The View menu's items, in their order.
    std::vector<QAction*> ViewActions() const;
    QMenu& CurveMenu() const { return *FCurveMenu; }
    TPlotOptions Options() const;
    // Told of every plot's points, for the extremes.
    TPointObserver& Sampler() { return FSampler; }
    TParametersPanel& Parameters() const { return *FParameters; }

    // A plot was shown: complete when it drew every point.
    void PlotShown(bool complete);
    // The model was rebuilt: the sliders follow it.
    void ModelRebuilt();

    void Parameters1Click();
    void Extremes1Click();

private:
    void OptionClick();
    void ShowExtremes();

    QWidget& FWindowWidget;
    TWindow FWindow;
    TExtremeSampler FSampler;
    bool FExtremesAsked = false; // the plot under way is for the extremes
    TParametersPanel* FParameters = nullptr;
    TfmExtremes* FExtremes = nullptr;
    QMenu* FCurveMenu = nullptr;
    QAction* Parameters1 = nullptr;
    QAction* Carryonpastfaults1 = nullptr;
    QAction* Smoothlines1 = nullptr;
    QAction* Extremes1 = nullptr;
};

} // namespace kv
