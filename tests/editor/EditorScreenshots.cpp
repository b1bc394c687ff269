// Renders the equation editor offscreen to two pictures for the README: a
// coloured model, and the same model with a line that does not build.
//
//   editor_screenshots FOLDER   writes FOLDER/editor-coloured.png and FOLDER/editor-error.png
#include "kvMath/editor/EquationMemo.h"
#include "kvMath/kvMath.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <iostream>

namespace kv {

namespace {

const char* const Model[] = {
    "{A Lissajous figure: the counter C runs over the plot's range}",
    "X: 0.9*Cos(C/10)",
    "Y: 0.9*Sin(C/7)",
    "f(u;v): u*v - u {a helper with two parameters}",
    "Red: 255*Abs(Sin(C/60)) + f(1;2.5e-1)",
    "Green: If(C < 50; 128; 64)",
    "Blue: Abs(2j + 255)",
};

bool Grab(QWidget& widget, const QString& path)
{
    QCoreApplication::processEvents();
    if (widget.grab().save(path))
        return true;
    std::cerr << "cannot write " << path.toStdString() << '\n';
    return false;
}

} // namespace

// The two pictures into the folder; 0 when both are written.
int WriteScreenshots(const QDir& folder)
{
    TkvMathEvaluator evaluator;
    long double c = 0;
    evaluator.Variables().Add("C", &c, nullptr);
    TkvEquationMemo memo;
    memo.SetkvMathEvaluator(&evaluator);
    memo.resize(460, 170);
    for (const char* line : Model)
        memo.Lines().Add(line);
    memo.show();
    if (!QTest::qWaitForWindowExposed(&memo))
        return 1;
    memo.Rebuild();
    SetCaretLineCol(*memo.Editor(), 0, 0);
    if (!Grab(memo, folder.filePath("editor-coloured.png")))
        return 1;

    // The blue line loses its closing parenthesis: the status line names it,
    // and a click on it puts the caret there.
    QTextCursor cursor(memo.Editor()->document()->findBlockByNumber(6));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.deletePreviousChar();
    memo.Rebuild();
    QTest::mouseClick(memo.findChild<QLabel*>("StatusLine"), Qt::LeftButton);
    return Grab(memo, folder.filePath("editor-error.png")) ? 0 : 1;
}

} // namespace kv

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: editor_screenshots FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));

    return kv::WriteScreenshots(folder);
}
