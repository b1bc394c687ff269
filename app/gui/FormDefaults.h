#pragma once

class QFont;
class QWidget;

// What every window of the application shares: the dialog font ("MS Sans
// Serif", 11 pixels high, or the nearest sans-serif face the system has) and
// a place in the middle of the screen.
QFont FormFont();
void CentreOnScreen(QWidget& window);
