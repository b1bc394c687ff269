/*
 * Supplies the windows' fonts, their centring and the decimal separator as a single byte.
 */
#include "app/gui/FormDefaults.h"

#include "kvMath/editor/EquationMemo.h"
#include "kvMath/editor/Windows1252.h"

#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>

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
    // The frame includes the title bar and borders, and move() also places the frame, so the whole
    // window is centred.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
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
    // A comma passes through as ','; an empty or longer text, or the marker for a character the
    // code page lacks, gives '.'.
    if (point.size() != 1 || point[0] == UnencodableByte)
        return '.';
    return point[0];
}

} // namespace kv
