/*
 * Keeps a row of name, slider and number for each parameter found in the editor's lines, and
 * passes changes both ways. Refresh brings the text to the sliders, updating the rows in place
 * when the lines match and rebuilding them otherwise. Moved brings a slider's position to the text
 * and then calls FChanged. FParameters and FRows run in parallel, and the slider connections hold
 * an index into both, so the two must be replaced together.
 */
#include "app/gui/ParametersPanel.h"

#include "app/gui/FormDefaults.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"
#include "kvMath/evaluator/Evaluator.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

const QString NoParameters = QStringLiteral(
    "No line of the model is a number alone.\nA line such as  a: 2.5 {0..10}  gets a slider from 0 to 10.");
constexpr int SliderWidth = 240;

QString Text(const std::string& engineText) { return FromWindows1252(engineText); }

} // namespace

TParametersPanel::TParametersPanel(TkvEquationMemo& editor, const TkvMathEvaluator& evaluator, QWidget& window,
                                   std::function<void()> changed)
    : QWidget(&window, Qt::Tool), FEditor(editor), FEvaluator(evaluator), FChanged(std::move(changed))
{
    setObjectName(QStringLiteral("ParametersPanel"));
    setWindowTitle(QStringLiteral("Parameters"));
    auto* layout = new QVBoxLayout(this);
    FNone = new QLabel(NoParameters, this);
    FNone->setObjectName(QStringLiteral("NoParameters"));
    layout->addWidget(FNone);
    FGrid = new QGridLayout;
    FGrid->setColumnStretch(1, 1);
    layout->addLayout(FGrid);
    layout->addStretch(1);
}

// The rows are made before the window is shown, so that it takes the size
// they give it before it is placed.
void TParametersPanel::setVisible(bool visible)
{
    // Only the change from hidden to shown reads the lines again; a repeated call to show does
    // not.
    if (visible && !isVisible())
        Refresh();
    QWidget::setVisible(visible);
}

void TParametersPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit Closed();
}

void TParametersPanel::Refresh()
{
    std::vector<TModelParameter> found = FindParameters(FEditor.Lines(), FEvaluator);
    if (!SameLines(found)) {
        Rebuild(std::move(found));
        return;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        TModelParameter& shown = FParameters[i];
        const TModelParameter& now = found[i];
        // An unwritten range only widens: with 0 to 5 shown, a typed 7 makes it 0 to 7, and a
        // later 3 leaves it so. If a range is written now or was before, the newly found one is
        // taken as it is.
        if (!now.RangeWritten && !shown.RangeWritten) {
            found[i].From = std::min(shown.From, now.Value);
            found[i].To = std::max(shown.To, now.Value);
        }
        // Stored even during a drag, because Moved needs the number's current place in the line.
        shown = found[i];
        // A slider held by the user is not moved under the mouse.
        if (!FRows[i].Slider->isSliderDown())
            Show(i);
    }
}

// The same lines of the same names: the sliders stay, with their ranges.
bool TParametersPanel::SameLines(const std::vector<TModelParameter>& found) const
{
    // Lists of different lengths compare unequal too. A line inserted above a parameter changes
    // its Line, so the rows are rebuilt and unwritten ranges start afresh.
    return std::equal(found.begin(), found.end(), FParameters.begin(), FParameters.end(),
                      [](const TModelParameter& a, const TModelParameter& b) {
                          return a.Line == b.Line && a.Name == b.Name;
                      });
}

void TParametersPanel::Rebuild(std::vector<TModelParameter> found)
{
    // Deleting the widgets also takes them out of the grid and ends their connections, so no old
    // index can reach Moved.
    for (const TRow& row : FRows) {
        delete row.Name;
        delete row.Slider;
        delete row.Value;
    }
    FRows.clear();
    FParameters = std::move(found);
    FNone->setVisible(FParameters.empty());
    for (std::size_t i = 0; i < FParameters.size(); ++i) {
        TRow row{new QLabel(Text(FParameters[i].Name), this), new QSlider(Qt::Horizontal, this), new QLabel(this)};
        row.Name->setFont(Bold(font()));
        row.Slider->setObjectName(QStringLiteral("Parameter%1").arg(i));
        row.Slider->setRange(0, Steps);
        row.Slider->setPageStep(Steps / 20);
        row.Slider->setMinimumWidth(SliderWidth);
        connect(row.Slider, &QSlider::valueChanged, this, [this, i](int position) { Moved(i, position); });
        // Each press starts a new drag, whose first move must open an Undo step of its own.
        connect(row.Slider, &QSlider::sliderPressed, this, [this] { FDragJoined = false; });
        const int line = static_cast<int>(i);
        FGrid->addWidget(row.Name, line, 0);
        FGrid->addWidget(row.Slider, line, 1);
        FGrid->addWidget(row.Value, line, 2);
        FRows.push_back(row);
        Show(i);
    }
    adjustSize();
}

// The slider at the parameter's value, its number beside it, its range as its tip.
void TParametersPanel::Show(std::size_t index)
{
    const TModelParameter& p = FParameters[index];
    const TRow& row = FRows[index];
    {
        // Without the blocker, setValue would emit valueChanged and Moved would write the value of
        // the slider's nearest step over the number in the text.
        const QSignalBlocker quiet(row.Slider);
        row.Slider->setValue(ParameterPosition(p, Steps));
    }
    row.Value->setText(Text(EquationNumber(p.Value, FEvaluator)));
    const char separator = LocaleDecimalSeparator();
    row.Slider->setToolTip(QStringLiteral("%1 from %2 to %3%4")
                               .arg(Text(p.Name), Text(FormatGeneral(p.From, 15, separator)),
                                    Text(FormatGeneral(p.To, 15, separator)),
                                    p.RangeWritten ? QString()
                                                   : QStringLiteral(" (write the range after the number: {0..10})")));
}

// The value into the line's number, through the editor's own edits: one step
// of Undo for each move, or for a whole drag.
void TParametersPanel::Moved(std::size_t index, int position)
{
    TModelParameter& p = FParameters[index];
    const long double value = ParameterValueAt(p, position, Steps);
    const std::string number = EquationNumber(value, FEvaluator);
    QPlainTextEdit& text = *FEditor.Editor();
    const QTextBlock block = text.document()->findBlockByNumber(p.Line);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // The first move of a drag finds FDragJoined false and opens an edit block; later ones find it
    // true and join that block. A move with the slider not held down, as by keyboard, skips the
    // exchange and is a step of its own.
    const bool join = FRows[index].Slider->isSliderDown() && std::exchange(FDragJoined, true);
    if (join)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    // Selects the old number, which insertText then replaces: in a block at position 20, a number
    // at 3 of length 3 is selected from 23 to 26.
    cursor.setPosition(block.position() + int(p.NumberStart));
    cursor.setPosition(block.position() + int(p.NumberStart + p.NumberLength), QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromLatin1(number));
    cursor.endEditBlock();
    // The next move may come before a Refresh, so the new length is kept here: after 2.5 becomes
    // 2.75, four characters must be replaced, not three.
    p.NumberLength = number.size();
    p.Value = value;
    FRows[index].Value->setText(Text(number));
    // Called last, when text, record and label agree; p must not be used after it, since a Refresh
    // from the callback could replace the vector.
    FChanged();
}

} // namespace kv
