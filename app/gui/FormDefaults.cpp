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

void ShowBeside(QWidget& tool, const QWidget& window)
{
    if (!tool.isVisible()) {
        const QRect main = window.frameGeometry();
        const QScreen* screen = window.screen();
        const QRect room = screen ? screen->availableGeometry() : main;
        const int right = main.right() + 1;
        const int width = tool.frameGeometry().width();
        const int x = right + width <= room.right() + 1 ? right : std::max(room.left(), main.left() - width);
        tool.move(x, main.top());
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
    if (point.size() != 1 || point[0] == UnencodableByte)
        return '.';
    return point[0];
}

} // namespace kv
