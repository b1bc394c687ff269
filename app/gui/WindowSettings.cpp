/*
 * Carries a window's size, splitter and checked options between runs through QSettings. Save
 * writes them under fixed keys, options by object name; the two restore methods read them back
 * independently of each other.
 */
#include "app/gui/WindowSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>

namespace kv {

namespace {

const QString SizeKey = QStringLiteral("MainWindow/size");
const QString SplitterKey = QStringLiteral("MainWindow/splitter");
const QString OptionKey = QStringLiteral("MainWindow/options/%1");

// An option kept and not as it is now: its stored state, else none.
template <class TOption>
bool Differs(const QSettings& settings, const TOption& option)
{
    // A key never written gives an invalid value, which counts as no difference. Stored true with
    // the option unchecked differs, so it is clicked once.
    const QVariant stored = settings.value(OptionKey.arg(option.objectName()));
    return stored.isValid() && stored.toBool() != option.isChecked();
}

} // namespace

TWindowSettings::TWindowSettings(QMainWindow& window, QSplitter& splitter, QList<QAction*> actions,
                                 QList<QAbstractButton*> buttons)
    : FWindow(window), FSplitter(splitter), FActions(std::move(actions)), FButtons(std::move(buttons))
{
}

void TWindowSettings::RestoreOptions()
{
    const QSettings settings;
    for (QAction* action : FActions) {
        // A trigger toggles, so one on an option already in its stored state would turn it the
        // wrong way.
        if (Differs(settings, *action))
            action->trigger();
    }
    for (QAbstractButton* button : FButtons) {
        if (Differs(settings, *button))
            button->click();
    }
}

bool TWindowSettings::RestoreGeometry()
{
    const QSettings settings;
    const QSize size = settings.value(SizeKey).toSize();
    // A missing key yields an invalid size, and the splitter is then left alone too.
    if (!size.isValid())
        return false;
    FWindow.resize(size);
    FSplitter.restoreState(settings.value(SplitterKey).toByteArray());
    return true;
}

void TWindowSettings::Save() const
{
    QSettings settings;
    // A maximized or full-screen size is not stored, so the last normal size stays kept.
    if (!FWindow.isMaximized() && !FWindow.isFullScreen())
        settings.setValue(SizeKey, FWindow.size());
    settings.setValue(SplitterKey, FSplitter.saveState());
    for (const QAction* action : FActions)
        settings.setValue(OptionKey.arg(action->objectName()), action->isChecked());
    for (const QAbstractButton* button : FButtons)
        settings.setValue(OptionKey.arg(button->objectName()), button->isChecked());
}

} // namespace kv
