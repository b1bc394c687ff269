// A plot area squeezed flat, driven as the X server delivers a user's wheel
// and keys (xdotool's XTEST events under the virtual X server): the window
// shrunk to its minimum, or below it as the X server allows without a window
// manager, then the 1:1 aspect and Back. Once it crashed in the area's paint.
#include "Activation.h"
#include "MainWindowFixture.h"

#include "app/gui/PlotArea.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cmath>

namespace kv {

class FlatPlotAreaTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    TPlotArea& Area() const { return Child<TPlotArea>("PaintBox1"); }
    QStringList AxisFields() const
    {
        QStringList texts;
        for (const char* name : {"edXStart", "edXEnd", "edYStart", "edYEnd"})
            texts << Child<QLineEdit>(name).text();
        return texts;
    }

    static void Xdotool(const QStringList& arguments)
    {
        QCOMPARE(QProcess::execute(QStringLiteral(KV_XDOTOOL), arguments), 0);
    }
    // Keys go to the window that has the focus, as a user's do.
    static void Keys(const QString& keys) { Xdotool({QStringLiteral("key"), keys}); }

    // The window's plot, its picture painted as the screen would show it.
    void ExpectSanePicture()
    {
        const QImage shown = Form->grab().toImage();
        QVERIFY(!shown.isNull());
        for (const QString& text : AxisFields()) {
            bool number = false;
            QVERIFY2(std::isfinite(text.toDouble(&number)) && number, qPrintable(text));
        }
    }

private slots:
    void init()
    {
        Init();
        TModelFile({"X: Sin(C/10)*0.9", "Y: Cos(C/7)*0.9", "Red: 255"}).Write(Path("Default.mat"));
    }
    void cleanup() { Cleanup(); }

    void lockAndBackOnAFlatArea_data()
    {
        QTest::addColumn<bool>("belowMinimum");
        QTest::newRow("at the window's minimum, as a window manager stops it") << false;
        QTest::newRow("below the minimum, as the X server allows") << true;
    }

    void lockAndBackOnAFlatArea()
    {
        QFETCH(bool, belowMinimum);
        ShowWindow();
        QVERIFY(LitPixels(Area().PlotImage()) > 0);
        // An error box's loop paints the area while the box shows.
        Dialogs->OnError = [] { QTest::qWait(50); };
        ClickInto(*Form);
        QTRY_VERIFY(Form->isActiveWindow());

        // Two notches of the wheel over the middle of the plot.
        const QPoint middle = Area().mapToGlobal(Area().rect().center());
        const QStringList start = AxisFields();
        Xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                 QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("4")});
        QTRY_VERIFY(AxisFields() != start);
        WaitForPlot(*Form);
        QTRY_VERIFY(!Form->PlotRunning());

        const QSize normal = Form->size();
        if (belowMinimum)
            Xdotool({QStringLiteral("windowsize"), QString::number(Form->winId()), QStringLiteral("200"),
                     QStringLiteral("200")});
        else
            Form->resize(200, 200);
        QTRY_VERIFY(Area().height() <= 1);
        QTest::qWait(100);

        Keys(QStringLiteral("alt+v"));
        QTest::qWait(200);
        Keys(QStringLiteral("l"));
        QTRY_VERIFY(Child<QAction>("Lockaspect1").isChecked());
        WaitForPlot(*Form);
        QTest::qWait(100);
        const QStringList locked = AxisFields();

        Keys(QStringLiteral("alt+Left"));
        QTest::qWait(300);
        WaitForPlot(*Form);
        ExpectSanePicture();
        // Without room to show it, Back leaves the view where it was.
        QCOMPARE(AxisFields(), locked);
        QVERIFY(Dialogs->Errors.isEmpty());

        // Given room again, the plot shows, Back goes back, and the curve is drawn.
        Form->resize(normal);
        QTRY_VERIFY(Area().height() > 100);
        QTest::qWait(100);
        Child<QPushButton>("btGraphic").click();
        WaitForPlot(*Form);
        Keys(QStringLiteral("alt+Left"));
        QTRY_VERIFY(AxisFields() != locked);
        WaitForPlot(*Form);
        QTRY_VERIFY(!Form->PlotRunning());
        ExpectSanePicture();
        QVERIFY(LitPixels(Area().PlotImage()) > 0);
        QVERIFY2(Dialogs->Errors.isEmpty(), qPrintable(Dialogs->Errors.join('\n')));
    }
};

} // namespace kv

QTEST_MAIN(kv::FlatPlotAreaTest)
#include "FlatPlotAreaTest.moc"
