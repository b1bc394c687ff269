// Renders the window exploring the example model to two pictures for the
// README: two pinned readouts over the axes and grid, the mouse on the curve;
// then a box zoomed into.
//
//   explore_screenshots MODEL FOLDER   writes FOLDER/explore-pinned.png and FOLDER/explore-zoomed.png
#include "PlotWait.h"
#include "ScriptedDialogs.h"

#include "app/explore/PlotView.h"
#include "app/gui/MainWindow.h"
#include "app/gui/PlotArea.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <iostream>

namespace kv {

namespace {

TForm1* Form = nullptr;

TPlotArea& Area() { return *Form->findChild<TPlotArea*>(QStringLiteral("PaintBox1")); }

void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, Area().mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&Area(), &event);
}

// Where the example model draws its point of the counter nearest to c (its
// 1200 points run from 0 to 600), in the area.
QPointF PointOfCounter(double c)
{
    const double step = 600.0 / 1199;
    c = std::round(c / step) * step;
    const TPlotView view = TPlotView::Of(Form->MathModel());
    const QSize size = Area().size() * Area().devicePixelRatioF();
    const TAreaSize canvas{size.width(), size.height()};
    const QPointF place(static_cast<double>(std::lround(ColumnOf(view, canvas, 0.9L * std::cos(c / 10)))),
                        static_cast<double>(std::lround(RowOf(view, canvas, 0.9L * std::sin(c / 7)))));
    return Area().WidgetPoint(place);
}

// The first point of the curve well inside the view.
QPointF FirstPointInView()
{
    const QSizeF size = Area().size();
    for (double c = 0; c < 600; c += 600.0 / 1199) {
        const QPointF at = PointOfCounter(c);
        if (at.x() > size.width() * 0.3 && at.x() < size.width() * 0.7 && at.y() > size.height() * 0.3 &&
            at.y() < size.height() * 0.7)
            return at;
    }
    return QPointF(size.width() / 2, size.height() / 2);
}

bool Grab(const QString& path)
{
    WaitForPlot(*Form);
    QCoreApplication::processEvents();
    if (Form->grab().save(path, "PNG"))
        return true;
    std::cerr << "cannot write " << path.toStdString() << '\n';
    return false;
}

} // namespace

// The two pictures of the model's window into the folder; 0 when both are written.
int WriteScreenshots(const char* model, const QDir& folder)
{
    TForm1 form(std::make_unique<TScriptedDialogs>());
    Form = &form;
    form.SetStartupModel(model);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    WaitForPlot(form);
    form.resize(form.size() + QSize(160, 120)); // room for the readout
    form.findChild<QAction*>(QStringLiteral("Axesandgrid1"))->trigger();
    form.findChild<QAction*>(QStringLiteral("Plotrefresh1"))->trigger(); // at the grown area's size
    WaitForPlot(form);
    for (const double c : {100.0, 430.0}) {
        Mouse(QEvent::MouseButtonPress, PointOfCounter(c), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, PointOfCounter(c), Qt::LeftButton);
    }
    Mouse(QEvent::MouseMove, PointOfCounter(260));
    if (!Grab(folder.filePath("explore-pinned.png")))
        return 1;

    const QSizeF size = Area().size();
    Mouse(QEvent::MouseButtonPress, QPointF(size.width() * 0.55, size.height() * 0.1), Qt::RightButton);
    Mouse(QEvent::MouseMove, QPointF(size.width() * 0.8, size.height() * 0.4), Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, QPointF(size.width() * 0.8, size.height() * 0.4), Qt::RightButton);
    WaitForPlot(form);
    Mouse(QEvent::MouseMove, FirstPointInView());
    return Grab(folder.filePath("explore-zoomed.png")) ? 0 : 1;
}

} // namespace kv

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: explore_screenshots MODEL FOLDER\n";
        return 2;
    }
    return kv::WriteScreenshots(argv[1], QDir(QString::fromLocal8Bit(argv[2])));
}
