/*
 * Builds a tool window once and refills it at each call. The constructor lays out a list, a note
 * and a Close button. Show then empties the list, adds one row for each extreme in the order
 * given, chooses the note, widens the window if the columns need it and places it beside its
 * parent.
 */
#include "app/gui/TfmExtremes.h"

#include "app/gui/FormDefaults.h"
#include "kvMath/core/NumberText.h"
#include "kvMath/editor/Windows1252.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

const QString NoPoints = QStringLiteral("The plot drew no point.");
const QString Refined = QStringLiteral(
    "Each is the first of the plot's points to reach it, refined between the counter's neighbouring steps to its "
    "last digits.");

QString Number(long double value) { return FromWindows1252(FormatGeneral(value, 15, LocaleDecimalSeparator())); }

} // namespace

TfmExtremes::TfmExtremes(QWidget& window) : QDialog(&window, Qt::Tool)
{
    setObjectName(QStringLiteral("fmExtremes"));
    setWindowTitle(QStringLiteral("Extremes"));
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("ExtremesList"));
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels({QStringLiteral("Extreme"), QStringLiteral("Value"), QStringLiteral("C"),
                            QStringLiteral("X"), QStringLiteral("Y")});
    FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A stretched last column would take up the spare width, and the header length that Show
    // measures would no longer be what the columns need.
    FList->header()->setStretchLastSection(false);
    FNote = new QLabel(this);
    FNote->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList, 1);
    layout->addWidget(FNote);
    layout->addWidget(buttons);
    resize(560, 260);
}

void TfmExtremes::Show(const std::vector<TExtreme>& extremes)
{
    FList->clear();
    for (const TExtreme& e : extremes)
        FList->addTopLevelItem(new QTreeWidgetItem(
            {FromWindows1252(ExtremeName(e)), Number(e.Value()), Number(e.Counter), Number(e.X), Number(e.Y)}));
    FNote->setText(extremes.empty() ? NoPoints : Refined);
    // Wide enough for every column, as far as the screen allows.
    FList->header()->resizeSections(QHeaderView::ResizeToContents);
    // The header's length covers the columns alone, so the scroll bar, both frame edges and the
    // layout's margins are added. Columns of 600 with a 17 pixel bar, a frame of 1 and margins of
    // 9 give 637.
    const int columns = FList->header()->length() + FList->verticalScrollBar()->sizeHint().width() +
                        FList->frameWidth() * 2 + layout()->contentsMargins().left() +
                        layout()->contentsMargins().right();
    // The larger width wins, so a window the user has widened does not shrink.
    resize(std::max(width(), columns), height());
    ShowBeside(*this, *parentWidget());
}

} // namespace kv
