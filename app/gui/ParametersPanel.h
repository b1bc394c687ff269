#pragma once

#include "app/document/ModelParameters.h"

#include <QWidget>

#include <functional>
#include <vector>

class QGridLayout;
class QLabel;
class QSlider;

namespace kv {
class TkvEquationMemo;
class TkvMathEvaluator;

// View > Parameters: a tool window beside the main one with a slider for
// each line of the model whose whole expression is one number (see
// TModelParameter). Moving a slider writes its value into that line's
// number in the editor, where Undo takes a whole drag back at once and the
// model counts as changed, then asks for the plot of the change at once.
// The sliders follow the model after each rebuild; a line's range stays
// while the line does, so that a range about the value does not move under
// the slider as the value does.
class TParametersPanel : public QWidget {
    Q_OBJECT

public:
    // The slider's positions from the range's start to its end.
    static constexpr int Steps = 1000;

    // changed is told after each value the sliders write.
    TParametersPanel(TkvEquationMemo& editor, const TkvMathEvaluator& evaluator, QWidget& window,
                     std::function<void()> changed);

    // The sliders for the editor's lines as they are now.
    void Refresh();
    const std::vector<TModelParameter>& Parameters() const { return FParameters; }
    // The slider of the index-th parameter, in line order.
    QSlider& Slider(std::size_t index) const { return *FRows[index].Slider; }
    // Shown with the sliders of the lines as they are then.
    void setVisible(bool visible) override;

signals:
    // The window was closed: the View menu's item follows.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TRow {
        QLabel* Name;
        QSlider* Slider;
        QLabel* Value;
    };

    bool SameLines(const std::vector<TModelParameter>& found) const;
    void Rebuild(std::vector<TModelParameter> found);
    void Show(std::size_t index);
    void Moved(std::size_t index, int position);

    TkvEquationMemo& FEditor;
    const TkvMathEvaluator& FEvaluator;
    std::function<void()> FChanged;
    QGridLayout* FGrid = nullptr;
    QLabel* FNone = nullptr;
    std::vector<TModelParameter> FParameters;
    std::vector<TRow> FRows;
    bool FDragJoined = false; // the drag's edits so far are one step of Undo
};

} // namespace kv
