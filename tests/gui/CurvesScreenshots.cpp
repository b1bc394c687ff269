// Renders the window's commands about curves offscreen for the README: two
// curves with the readout and the scrubber on the further one
// (curves.png), the parameters' sliders beside the window (parameters.png),
// the extremes pinned and listed (extremes.png), a plot carried on past a
// fault (carry-on.png), and the same curve drawn by the pixel rule and with
// smooth lines, magnified (smooth-lines.png).
//
//   curves_screenshots EXAMPLES FOLDER   reads EXAMPLES/planet-and-moon.mat and EXAMPLES/parameters.mat
#include "PlotWait.h"
#include "ScriptedDialogs.h"

#include "app/gui/MainWindow.h"
#include "app/gui/ParametersPanel.h"
#include "app/gui/PlotArea.h"
#include "app/gui/TfmExtremes.h"
#include "kvMath/editor/EquationMemo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <iostream>
#include <memory>

namespace kv {

namespace {

// One main window per picture, built afresh so that options switched on for one picture do not
// carry over into the next. The constructor returns after waiting for the start-up plot, so a
// caller can go straight on to its commands.
struct TWindow {
    explicit TWindow(const QString& model)
    {
        // The raw pointer is taken before the move hands the dialogs to the form; afterwards it is
        // the way to read the errors they recorded.
        auto dialogs = std::make_unique<TScriptedDialogs>();
        Dialogs = dialogs.get();
        Form = std::make_unique<TForm1>(std::move(dialogs));
        if (!model.isEmpty())
            Form->SetStartupModel(model.toStdString());
        Form->show();
        if (!QTest::qWaitForWindowExposed(Form.get()))
            std::cerr << "the window was not shown\n";
        WaitForPlot(*Form);
    }

    template <class T>
    T& Child(const char* name) const
    {
        // The name must belong to an existing child of type T, because the result is dereferenced
        // at once.
        return *Form->findChild<T*>(QString::fromLatin1(name));
    }
    TPlotArea& Area() const { return Child<TPlotArea>("PaintBox1"); }
    void Trigger(const char* name)
    {
        Child<QAction>(name).trigger();
        Settle();
    }
    void Settle()
    {
        WaitForQueuedPlot(*Form);
        QCoreApplication::processEvents();
    }
    // Larger by so much, with the plot at the new size once the area has settled.
    void Grow(QSize by)
    {
        Form->resize(Form->size() + by);
        // Gives the resize time to bring about a new plot, which Settle then waits for. A growth
        // of {0, 0} uses just this wait, after a command that changes the layout.
        QTest::qWait(400);
        Settle();
    }
    // Fills in the text and both settings before the click, since the click is what plots them
    // together.
    void Model(const QString& text, const QString& end, const QString& points)
    {
        Child<TkvEquationMemo>("kvEquationMemo1").Editor()->setPlainText(text);
        Child<QLineEdit>("edCounterEnd").setText(end);
        Child<QLineEdit>("edCounterResolution").setText(points);
        Child<QPushButton>("btGraphic").click();
        Settle();
    }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton)
    {
        // Qt reports the buttons still down after the event, so a release carries none while a
        // press includes its own button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, Area().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&Area(), &event);
    }
    // Callers test this before Save, so a window that reported an error leaves no picture.
    bool Fine() const
    {
        if (Dialogs->Errors.isEmpty())
            return true;
        std::cerr << "error: " << Dialogs->Errors.join(' ').toStdString() << '\n';
        return false;
    }

    // Owned by Form; valid only while Form lives.
    TScriptedDialogs* Dialogs = nullptr;
    std::unique_ptr<TForm1> Form;
};

bool Save(const QImage& image, const QDir& folder, const char* name)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (image.save(path, "PNG"))
        return true;
    std::cerr << "cannot write " << path.toStdString() << '\n';
    return false;
}

// Two windows' pictures side by side, on the window's background, tops aligned.
QImage SideBySide(const QImage& left, const QImage& right)
{
    const int gap = 12 * int(left.devicePixelRatio());
    QImage both(left.width() + gap + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
    // Shows in the gap and below the shorter picture, which the two drawings do not cover.
    both.fill(QColor(239, 239, 239));
    QPainter painter(&both);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + gap, 0, right);
    return both;
}

// With the ratio reset to 1, drawImage covers exactly width() units, which the offsets in
// SideBySide count on.
QImage Grab(QWidget& widget)
{
    QImage image = widget.grab().toImage();
    image.setDevicePixelRatio(1); // laid side by side pixel for pixel
    return image;
}

bool Curves(const QDir& examples, const QDir& folder)
{
    TWindow w(examples.filePath(QStringLiteral("planet-and-moon.mat")));
    w.Grow({200, 260});
    w.Trigger("Lockaspect1");
    w.Trigger("Counterscrubber1");
    // The scrubber's bar takes room from the plot area, so the markers are read only after the
    // area has settled again.
    w.Grow({0, 0});
    auto& slider = w.Child<QSlider>("CounterSlider");
    slider.setValue(slider.maximum() / 5);
    QCoreApplication::processEvents();
    const std::vector<QPoint> markers = w.Area().Markers();
    // Also guards the index 1 used below.
    if (markers.size() != 3) {
        std::cerr << "the scrubber marks " << markers.size() << " points, not 3\n";
        return false;
    }
    // Markers are in pixels of the plot, mouse events in widget coordinates; the two differ when
    // the device pixel ratio is not 1.
    w.Mouse(QEvent::MouseMove, w.Area().WidgetPoint(QPointF(markers[1])));
    QCoreApplication::processEvents();
    return w.Fine() && Save(Grab(*w.Form), folder, "curves.png");
}

bool Parameters(const QDir& examples, const QDir& folder)
{
    TWindow w(examples.filePath(QStringLiteral("parameters.mat")));
    w.Grow({0, 200});
    w.Trigger("Lockaspect1");
    w.Trigger("Parameters1");
    auto& panel = w.Child<TParametersPanel>("ParametersPanel");
    // Positions run from 0 to 1000 over the parameter's range, so 300 is three tenths of the way
    // along. The move rewrites the number in the model and plots, hence the Settle before the
    // grab.
    panel.Slider(0).setValue(300); // k from 3 to 4
    w.Settle();
    return w.Fine() && Save(SideBySide(Grab(*w.Form), Grab(panel)), folder, "parameters.png");
}

bool Extremes(const QDir& folder)
{
    TWindow w({});
    // With C from 0 to 10, X = C/5-1 runs from -1 to 1.
    w.Model(QStringLiteral("{a damped swing: where is it highest, lowest, leftmost?}\n"
                           "X: C/5-1\nY: 0.9*Sin(C)*Exp(0-C/8)\nRed: 255\nGreen: 200"),
            QStringLiteral("10"), QStringLiteral("60"));
    w.Grow({0, 80});
    w.Trigger("Extremes1");
    QCoreApplication::processEvents();
    auto& list = w.Child<TfmExtremes>("fmExtremes");
    return w.Fine() && Save(SideBySide(Grab(*w.Form), Grab(list)), folder, "extremes.png");
}

bool CarryOn(const QDir& folder)
{
    TWindow w({});
    // Must come before Model plots: without the option the fault is reported as an error and Fine
    // refuses the picture.
    w.Trigger("Carryonpastfaults1");
    w.Grow({200, 0});
    // 101 points from 0 to 100 give a step of exactly 1, so C = 50 is hit and faults. With 100
    // points the step would be 100/99 and no point would land on 50.
    w.Model(QStringLiteral("{Ln(C-50) faults at C = 50 alone}\nX: C/50-1\nY: Ln(C-50)/4-0.4\nRed: 255\nGreen: 128"),
            QStringLiteral("100"), QStringLiteral("101"));
    return w.Fine() && Save(Grab(*w.Form), folder, "carry-on.png");
}

// A piece of the plot area, each pixel blown up to a square.
QImage Magnified(const QImage& plot, const QRect& piece, int factor)
{
    // The fast transformation repeats pixels without blending; a smooth one would blur the very
    // difference the picture shows.
    return plot.copy(piece).scaled(piece.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool Smooth(const QDir& folder)
{
    TWindow w({});
    w.Model(QStringLiteral("X: 0.9*Cos(C/10)\nY: 0.9*Sin(C/7)\nRed: 255*Abs(Sin(C/60))\nGreen: 128\nBlue: 255"),
            QStringLiteral("600"), QStringLiteral("1200"));
    // Kept before the option is switched, as the same window then paints the curve again.
    const QImage aliased = w.Area().PlotImage();
    w.Trigger("Smoothlines1");
    const QImage smooth = w.Area().PlotImage();
    // A 120 by 80 piece about the centre, cut from both plots at the same place; magnified by 3,
    // each becomes 360 by 240.
    const QRect piece(aliased.width() / 2 - 60, aliased.height() / 2 - 40, 120, 80);
    return w.Fine() && Save(SideBySide(Magnified(aliased, piece, 3), Magnified(smooth, piece, 3)), folder,
                            "smooth-lines.png");
}

} // namespace

} // namespace kv

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: curves_screenshots EXAMPLES FOLDER\n";
        return 2;
    }
    const QDir examples(QString::fromLocal8Bit(argv[1]));
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    // Stops at the first picture that fails, leaving those already written in the folder. The exit
    // code is then 1, while 2 stands for wrong arguments.
    const bool written = kv::Curves(examples, folder) && kv::Parameters(examples, folder) && kv::Extremes(folder) &&
                         kv::CarryOn(folder) && kv::Smooth(folder);
    return written ? 0 : 1;
}
