// The mouse over the plot area as the X server delivers it (xdotool's
// XTEST events under the virtual X server): hover, the wheel and a drag.
#include "MainWindowFixture.h"
#include "app/gui/ElidedLabel.h"

#include "app/gui/MainWindow.h"
#include "app/gui/PlotArea.h"
#include "kvMath/editor/EquationMemo.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace kv {

// Shows the real window, plots a folded curve and then moves the pointer with an outside program,
// so events take the whole way through the window system to the plot area. They arrive some time
// after the program ends, so results are awaited with the QTRY macros. The stages build on each
// other: the drag starts from the view the wheel left.
class PlotMouseTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir Folder;
    std::unique_ptr<TForm1> Form;

    template <class T>
    T& Child(const char* name) const
    {
        // The name and type must match an existing child, as the result is dereferenced at once.
        return *Form->findChild<T*>(QString::fromLatin1(name));
    }
    QString Readout() const { return Child<TElidedLabel>("Readout").FullText(); }
    QString Field(const char* name) const { return Child<QLineEdit>(name).text(); }
    TPlotArea& Area() const { return Child<TPlotArea>("PaintBox1"); }

    // xdotool's commands with the area's places turned into the screen's.
    static void Xdotool(const QStringList& arguments)
    {
        // Waits for the program to end; 0 is its exit code for success.
        QCOMPARE(QProcess::execute(QStringLiteral(KV_XDOTOOL), arguments), 0);
    }
    // Returns the arguments as a list, so a caller can append a click or button command to the
    // same run.
    QStringList MoveTo(QPoint place) const
    {
        const QPoint screen = Area().mapToGlobal(place);
        return {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        QDir::setCurrent(Folder.path());
        // Clears stored settings, so that values from an earlier run cannot change the window's
        // start.
        QSettings().clear();
    }

    void hoverWheelAndDragReachThePlot()
    {
        Form = std::make_unique<TForm1>(std::make_unique<TScriptedDialogs>());
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        WaitForPlot(*Form);
        Child<TkvEquationMemo>("kvEquationMemo1").Editor()->setPlainText("X: Abs(C)\nY: 0\nRed: 255");
        Child<QLineEdit>("edCounterStart").setText("-1");
        Child<QLineEdit>("edCounterEnd").setText("1");
        // 21 values from -1 to 1 lie 0.1 apart, so both -0.5 and 0.5 are drawn, at the same X.
        Child<QLineEdit>("edCounterResolution").setText("21");
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
        // The places below depend on this size: 420 pixel steps for 2 units put X = 0.5 at column
        // 315.
        QCOMPARE(Area().size(), QSize(421, 136));

        Xdotool(MoveTo({315, 68}));
        QTRY_VERIFY(Readout().contains(QStringLiteral("C = -0.5 / 0.5")));
        Xdotool(MoveTo({315, 20}));
        QTRY_COMPARE(Readout(), QStringLiteral("X = 0.5  Y = 0.7"));

        // Button 4 is the wheel turned forward: in, about the area's middle column.
        Xdotool(MoveTo({210, 67}) << QStringLiteral("click") << QStringLiteral("4"));
        // One notch scales the range by 0.8, so -1 to 1 becomes -0.8 to 0.8.
        QTRY_COMPARE(Field("edXEnd"), QStringLiteral("0.8"));
        QCOMPARE(Field("edXStart"), QStringLiteral("-0.8"));
        QTRY_VERIFY(!Form->PlotRunning());

        // 105 pixels to the right: a quarter of the width, 0.4 units.
        Xdotool(MoveTo({100, 60}) << QStringLiteral("mousedown") << QStringLiteral("1"));
        // Runs the event loop between the moves, so the press and the halfway move are handled
        // before the release.
        QTest::qWait(100);
        Xdotool(MoveTo({150, 60}));
        QTest::qWait(100);
        Xdotool(MoveTo({205, 60}) << QStringLiteral("mouseup") << QStringLiteral("1"));
        QTRY_COMPARE(Field("edXStart"), QStringLiteral("-1.2"));
        QCOMPARE(Field("edXEnd"), QStringLiteral("0.4"));
        QTRY_VERIFY(!Form->PlotRunning());
        WaitForPlot(*Form);
        Form.reset();
    }
};

} // namespace kv

QTEST_MAIN(kv::PlotMouseTest)
#include "PlotMouseTest.moc"
