/*
 * Gives the windows their common fonts, positions and decimal separator. ShowBeside relies on
 * PlaceBeside only for a hidden tool window; a visible one is just raised and activated where it
 * stands.
 */
#include "app/gui/FormDefaults.h"

#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kv {

QFont FormFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

void CentreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void PlaceBeside(QWidget& tool, const QWidget& window)
{
    const QRect main = window.frameGeometry();
    const QScreen* screen = window.screen();
    const QRect room = screen ? screen->availableGeometry() : main;
    const int width = tool.frameGeometry().width();
    // QRect's right is the last pixel inside, hence the + 1. With room 0 to 1919, a main window
    // from 200 to 1799 and a tool 300 wide, 1800 + 300 passes 1920 and 200 - 300 lies left of 0,
    // so x becomes 1920 - 300 = 1620.
    int x = main.right() + 1;
    if (x + width > room.right() + 1)
        x = main.left() - width >= room.left() ? main.left() - width : std::max(room.left(), room.right() + 1 - width);
    tool.move(x, main.top());
}

void ShowBeside(QWidget& tool, const QWidget& window)
{
    if (!tool.isVisible()) {
        PlaceBeside(tool, window);
        tool.show();
        PlaceBeside(tool, window); // its frame, known once shown, may make it wider
    }
    tool.show();
    tool.raise();
    tool.activateWindow();
}

QFont ModelFont()
{
    QFont font = FixedPitchFace();
    font.setPixelSize(11);
    return font;
}

char LocaleDecimalSeparator()
{
    const std::string point = ToWindows1252(QLocale().decimalPoint());
    // A separator that is not exactly one encodable byte cannot be returned as a char.
    if (point.size() != 1 || point[0] == UnencodableByte)
        return '.';
    return point[0];
}

} // namespace kv
