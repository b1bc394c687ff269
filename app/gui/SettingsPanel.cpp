#include "app/gui/SettingsPanel.h"

#include "app/document/ModelSettings.h"
#include "app/gui/FormDefaults.h"
#include "app/document/ErrorText.h"
#include "kvMath/editor/Windows1252.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// A row of the panel: its bold title with a hint, at the row's top.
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

// The panel's size in the window's design: as wide as the framed plot area.
constexpr int DesignWidth = 425;
constexpr int DesignHeight = 87;
constexpr int TitleX = 8;
constexpr int DesignColumnX[] = {147, 237, 358};
constexpr QRect DesignButton(297, 52, 112, 31);
const QSize FieldSize(50, 21);
constexpr int FieldGap = 4;
// A line edit's frame and inner margins about its text.
constexpr int FieldMargins = 10;

QString FieldText(const TModelSetting& setting, long double value)
{
    return FromWindows1252(FormatSetting(setting, value, 15, LocaleDecimalSeparator()));
}

// Where a field stands, for messages: «in the field "End" of Horizontal axis (X)».
std::string FieldPlace(const TSettingField& field)
{
    const std::string label(field.Label, std::strlen(field.Label) - 1); // without its colon
    return "in the field \"" + label + "\" of " + SettingsRows[field.Row].Title;
}

// A text put into a field shows from its start, where the sign and the first
// digits are: a field scrolls to its caret, which setText puts at the end.
void ShowText(QLineEdit& field, const QString& text)
{
    field.setText(text);
    field.setCursorPosition(0);
}

} // namespace

TSettingsPanel::TSettingsPanel(QWidget& parent) : QWidget(&parent)
{
    setObjectName(QStringLiteral("Panel7"));
    setFixedHeight(DesignHeight);
    FColumnX = ColumnPlaces(CreateTitles());
    CreateFields();
    FWidestField = fontMetrics().horizontalAdvance(QStringLiteral("-1.23456789012345E-308")) + FieldMargins;
    PlaceFields(0);
    setMinimumWidth(std::max(FButtonPlace.right() + 1, FColumnX.back() + FieldSize.width()));
}

// Each column's fields and what follows them stand further right by what the
// columns before grew.
void TSettingsPanel::PlaceFields(int growth)
{
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const TSettingField& place = SettingFields[i];
        const QPoint at(FColumnX[place.Column] + place.Column * growth, SettingsRows[place.Row].Y);
        const int labelWidth = FLabels[i]->width();
        FLabels[i]->setGeometry(at.x() - FieldGap - labelWidth, at.y(), labelWidth, FieldSize.height());
        FFields[i]->setGeometry(QRect(at, QSize(FieldSize.width() + growth, FieldSize.height())));
    }
    // The button stands after the second column, moved right as far as that column was.
    const int secondEnd = FColumnX[1] + 2 * growth + FieldSize.width();
    FButtonPlace = DesignButton.translated(std::max(0, secondEnd + FieldGap - DesignButton.x()), 0);
    if (FButton)
        FButton->setGeometry(FButtonPlace);
}

// Beyond the design width the fields share what the panel gained, until each
// holds 15 significant digits with an exponent.
void TSettingsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int gained = std::max(0, width() - std::max(minimumWidth(), DesignWidth));
    PlaceFields(std::min(gained / int(std::size(DesignColumnX)), std::max(0, FWidestField - FieldSize.width())));
}

// The titles' right edges, by row.
std::vector<int> TSettingsPanel::CreateTitles()
{
    std::vector<int> titleRight;
    for (const TSettingsRow& row : SettingsRows) {
        auto* title = new QLabel(QString::fromLatin1(row.Title), this);
        title->setFont(Bold(font()));
        title->setToolTip(QString::fromLatin1(row.Hint));
        title->setGeometry(QRect(QPoint(TitleX, row.Y), QSize(title->sizeHint().width(), FieldSize.height())));
        titleRight.push_back(title->geometry().right() + 1);
    }
    return titleRight;
}

// Each column of fields at its design place, or further right where this
// platform's face needs the room for what stands before it in a row: the
// title or the previous field, a gap, the label, a gap.
std::vector<int> TSettingsPanel::ColumnPlaces(const std::vector<int>& titleRight) const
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

// Each field shows its setting's design value.
void TSettingsPanel::CreateFields()
{
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const TSettingField& place = SettingFields[i];
        const TModelSetting& setting = TMathModel::Settings[i];
        auto* label = new QLabel(QString::fromLatin1(place.Label), this);
        label->resize(fontMetrics().horizontalAdvance(label->text()), FieldSize.height());
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(place.Name));
        // The whole value as the tooltip: a narrow field shows only its start.
        connect(field, &QLineEdit::textChanged, field, &QLineEdit::setToolTip);
        ShowText(*field, FieldText(setting, setting.Design));
        connect(field, &QLineEdit::textChanged, this, &TSettingsPanel::FieldEdited);
        FLabels[i] = label;
        FFields[i] = field;
    }
}

void TSettingsPanel::PlaceButton(QPushButton& button)
{
    FButton = &button;
    button.setParent(this);
    button.setGeometry(FButtonPlace);
}

void TSettingsPanel::ModelToFields(const TMathModel& document)
{
    const QScopedValueRollback showing(FShowingModel, true);
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const TModelSetting& setting = TMathModel::Settings[i];
        ShowText(*FFields[i], FieldText(setting, document.Value(setting)));
    }
}

void TSettingsPanel::FieldsToModel(TMathModel& document) const
{
    const char separator = LocaleDecimalSeparator();
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const TModelSetting& setting = TMathModel::Settings[i];
        const QString text = FFields[i]->text();
        long double value = 0;
        if (!ParseSetting(setting, ToWindows1252(text), value, separator))
            throw EPlacedError(ConversionError(setting, text.toStdString()), FieldPlace(SettingFields[i]));
        document.SetValue(setting, value);
    }
}

void TSettingsPanel::AxesToFields(const TPlotView& view)
{
    const std::pair<long double TMathModel::*, long double> limits[] = {{&TMathModel::XAxisStart, view.XStart},
                                                                        {&TMathModel::XAxisEnd, view.XEnd},
                                                                        {&TMathModel::YAxisStart, view.YStart},
                                                                        {&TMathModel::YAxisEnd, view.YEnd}};
    for (std::size_t i = 0; i < FFields.size(); ++i) {
        const TModelSetting& setting = TMathModel::Settings[i];
        for (const auto& [field, value] : limits) {
            const QString text = FieldText(setting, value);
            if (setting.Field == field && FFields[i]->text() != text)
                ShowText(*FFields[i], text);
        }
    }
}

void TSettingsPanel::FieldEdited()
{
    if (!FShowingModel)
        emit Edited();
}

} // namespace kv
