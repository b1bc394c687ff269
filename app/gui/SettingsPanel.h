#pragma once

#include "app/document/MathModel.h"
#include "app/explore/PlotView.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

// The settings of the main window (Panel7 of the design): for the counter,
// the horizontal and the vertical axis a bold title with a hint, then the
// seven fields at their design places, each after its label; a panel wider
// than its design widens the fields, up to what 15 significant digits need. The fields are
// the user's text and use the user's decimal separator on purpose; the
// document and the engine hold numbers, which the model file and the tool
// write with the period.
class TSettingsPanel : public QWidget {
    Q_OBJECT

public:
    // Created under the window, so that it measures its texts in the window's font.
    explicit TSettingsPanel(QWidget& parent);

    // Puts the window's command button at its design place beside the fields.
    void PlaceButton(QPushButton& button);

    // The document's seven values as the fields' texts.
    void ModelToFields(const TMathModel& document);
    // The fields' texts into the document, in the settings table's order: the
    // first text that does not convert ends it with its error; the fields
    // before it are stored.
    void FieldsToModel(TMathModel& document) const;
    // The view's limits into the four axis fields, as the user's edit.
    void AxesToFields(const TPlotView& view);

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A field's text changed, other than by ModelToFields.
    void Edited();

private:
    std::vector<int> CreateTitles();
    std::vector<int> ColumnPlaces(const std::vector<int>& titleRight) const;
    void CreateFields();
    void PlaceFields(int growth);
    void FieldEdited();

    std::array<QLineEdit*, TMathModel::Settings.size()> FFields{}; // in the settings table's order
    std::array<QLabel*, TMathModel::Settings.size()> FLabels{};
    std::vector<int> FColumnX; // at the design width
    int FWidestField = 0;      // what 15 significant digits with an exponent need
    QRect FButtonPlace;
    QPushButton* FButton = nullptr;
    bool FShowingModel = false;
};

} // namespace kv
