#pragma once

class QFont;
class QWidget;

namespace kv {

// What every window of the application shares: the dialog font ("MS Sans
// Serif", 11 pixels high, or the nearest sans-serif face the system has) and
// a place in the middle of the screen.
QFont FormFont();
QFont Bold(QFont font);
void CentreOnScreen(QWidget& window);
// A tool window placed beside the main window, at its top: right of it where
// the screen has room, else left of it, else at the screen's right edge (over
// the window's right side rather than its menus).
void PlaceBeside(QWidget& tool, const QWidget& window);
// Shown so; where it stood when shown again.
void ShowBeside(QWidget& tool, const QWidget& window);

// The model's font: the editor's fixed-pitch face, 11 pixels high.
QFont ModelFont();

// The user's decimal separator as the model's 8-bit text holds it: numbers the
// windows show or read use it; one that code page cannot hold falls back to
// the period.
char LocaleDecimalSeparator();

} // namespace kv
