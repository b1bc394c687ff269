// A user's run through the window under the virtual X server, the mouse
// through XTEST (xdotool): a typed model, a zoom, a pin, a change of the
// model, a typed view with the aspect locked, a wheel during a long plot,
// Esc, Copy plot and the exports. At every step the test compares what the
// window shows with what it should: the fields with the document plotted,
// the area's pixels with a plot of the same model and view made apart from
// the window, the grid's axis through zero with the column and row the
// fields' view puts it at, and the readout's place with the fields' view.
#include "MainWindowFixture.h"

#include "app/explore/Readout.h"
#include "app/gui/ElidedLabel.h"
#include "app/gui/PlotArea.h"
#include "kvMath/core/NumberText.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <cmath>

namespace kv {

namespace {

const std::vector<std::string> Lissajous = {"X: 0.9*Cos(C/10)", "Y: 0.9*Sin(C/7)", "Red: 255", "Green: C"};
const std::vector<std::string> Flipped = {"X: 0.9*Cos(C/10)", "Y: -0.9*Sin(C/7)", "Red: 255", "Green: C"};

// Whether nearly every lit pixel of one image has a lit pixel at most one
// pixel away in the other: the same lines, anti-aliased or not.
double Covered(const QImage& a, const QImage& b)
{
    int lit = 0, covered = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (qGray(a.pixel(x, y)) < 48)
                continue;
            ++lit;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = b.valid(x + dx, y + dy) && qGray(b.pixel(x + dx, y + dy)) >= 24;
            covered += near;
        }
    }
    return lit == 0 ? 1 : double(covered) / lit;
}

} // namespace

class ScriptedRunTest : public QObject, TWindowUnderTest {
    Q_OBJECT

private:
    TPlotArea& Area() const { return Child<TPlotArea>("PaintBox1"); }
    QAction& Action(const char* name) const { return Child<QAction>(name); }
    QLineEdit& Field(const char* name) const { return Child<QLineEdit>(name); }
    QString Readout() const { return Child<TElidedLabel>("Readout").FullText(); }

    static void Xdotool(const QStringList& arguments)
    {
        QCOMPARE(QProcess::execute(QStringLiteral(KV_XDOTOOL), arguments), 0);
    }
    QStringList MoveTo(QPoint place) const
    {
        const QPoint screen = Area().mapToGlobal(place);
        return {QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y())};
    }

    // The axis fields as a view.
    TPlotView FieldView() const
    {
        const auto value = [this](const char* name) { return static_cast<long double>(Field(name).text().toDouble()); };
        return {value("edXStart"), value("edXEnd"), value("edYStart"), value("edYEnd")};
    }

    // The fields as the document plotted them, to the fields' 15 digits.
    void FieldsShowTheDocument() const
    {
        const TMathModel& document = Form->MathModel();
        const std::pair<const char*, long double> fields[] = {{"edXStart", document.XAxisStart},
                                                              {"edXEnd", document.XAxisEnd},
                                                              {"edYStart", document.YAxisStart},
                                                              {"edYEnd", document.YAxisEnd}};
        for (const auto& [name, value] : fields)
            QCOMPARE(Field(name).text(), QString::fromStdString(FormatGeneral(value, 15)));
    }

    // The kept plot is the model's plot at the document's settings, made apart.
    void PictureIsThePlot(const std::vector<std::string>& lines) const
    {
        TModelFile expected(lines);
        const TMathModel& document = Form->MathModel();
        for (const TModelSetting& setting : TMathModel::Settings)
            expected.Document.SetValue(setting, document.Value(setting));
        QCOMPARE(Area().PlotImage(), ImageOf(expected.Plot()));
    }

    // The axis X = 0 lies down the column, and Y = 0 along the row, that the
    // fields' view puts them at: most of its pixels are the axis's own grey.
    void GridFollowsTheFields() const
    {
        const TPlotView view = FieldView();
        const TAreaSize canvas{421, 136};
        const QImage shown = Area().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto axisPixels = [&](bool vertical, long double at) {
            int best = 0;
            for (const int line : {int(std::floor(at)), int(std::ceil(at))}) {
                int count = 0;
                const int length = vertical ? shown.height() : shown.width();
                for (int i = 0; i < length; ++i)
                    count += (vertical ? shown.pixel(line, i) : shown.pixel(i, line)) == qRgb(110, 110, 110);
                best = std::max(best, count * 2 >= length ? 1 : 0);
            }
            return best;
        };
        if (view.XStart < 0 && view.XEnd > 0)
            QVERIFY2(axisPixels(true, ColumnOf(view, canvas, 0)), "the axis X = 0");
        if (view.YStart < 0 && view.YEnd > 0)
            QVERIFY2(axisPixels(false, RowOf(view, canvas, 0)), "the axis Y = 0");
    }

    // The readout at a place names the fields' view's coordinates there.
    void ReadoutFollowsTheFields(QPoint place) const
    {
        Xdotool(MoveTo(place + QPoint(7, 7)));
        QTest::qWait(50);
        Xdotool(MoveTo(place));
        QTest::qWait(50);
        const QString expected =
            QString::fromStdString(PlaceText(FieldView(), {421, 136}, place.x(), place.y(), '.'));
        QTRY_VERIFY2(Readout().startsWith(expected), qPrintable(Readout() + " / " + expected));
    }

    void Agree(const std::vector<std::string>& lines, QPoint place = {100, 30})
    {
        WaitForPlot(*Form);
        FieldsShowTheDocument();
        PictureIsThePlot(lines);
        GridFollowsTheFields();
        ReadoutFollowsTheFields(place);
    }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void aUsersRunAgreesAtEveryStep()
    {
        ShowWindow();
        Action("Axesandgrid1").trigger();
        // A typed model.
        SetText(Lissajous);
        Field("edCounterEnd").setText(QStringLiteral("440"));
        Field("edCounterResolution").setText(QStringLiteral("400"));
        PlotNow();
        Agree(Lissajous);

        // A zoom off the middle: the axes move.
        Xdotool(MoveTo({300, 40}) << QStringLiteral("click") << QStringLiteral("4"));
        QTRY_VERIFY(Field("edXEnd").text() != QStringLiteral("1"));
        Agree(Lissajous, {60, 100});

        // A pin, cleared when the model changes.
        const QPoint drawn = [&] {
            const QImage plot = Area().PlotImage();
            for (int y = 10; y < plot.height(); ++y)
                for (int x = 10; x < plot.width(); ++x)
                    if (plot.pixel(x, y) != qRgb(0, 0, 0))
                        return QPoint(x, y);
            return QPoint();
        }();
        Xdotool(MoveTo(drawn) << QStringLiteral("click") << QStringLiteral("1"));
        QTRY_VERIFY(Action("Clearpins1").isEnabled());
        SetText(Flipped);
        PlotNow();
        QVERIFY(!Action("Clearpins1").isEnabled());
        Agree(Flipped);

        // A typed view with the lock: made 1:1, X widened about its middle.
        Action("Lockaspect1").trigger();
        WaitForPlot(*Form);
        for (const char* name : {"edXStart", "edYStart"})
            Field(name).setText(QStringLiteral("-1"));
        for (const char* name : {"edXEnd", "edYEnd"})
            Field(name).setText(QStringLiteral("1"));
        PlotNow();
        QCOMPARE(Field("edXEnd").text(), QStringLiteral("3.11111111111111"));
        QCOMPARE(Field("edXStart").text(), QStringLiteral("-3.11111111111111"));
        QCOMPARE(Field("edYEnd").text(), QStringLiteral("1"));
        Agree(Flipped);

        // A wheel during a long plot: the fields, the grid and the readout
        // follow the new view at once, the old picture moved to it.
        Field("edCounterResolution").setText(QStringLiteral("50000000"));
        Child<QPushButton>("btGraphic").click();
        QVERIFY(Form->PlotRunning());
        const QString before = Field("edXEnd").text();
        Xdotool(MoveTo({320, 30}) << QStringLiteral("click") << QStringLiteral("4"));
        QTRY_VERIFY(Field("edXEnd").text() != before);
        QVERIFY(Form->PlotRunning());
        GridFollowsTheFields();
        ReadoutFollowsTheFields({50, 110});

        // One Esc stops the plot and the one that waited for it, in the
        // window or in the progress dialog, whichever has the keyboard.
        QVERIFY(Form->PlotRunning());
        Xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
        QTRY_VERIFY(!Form->PlotRunning());
        QTest::qWait(400);
        QVERIFY(!Form->PlotRunning());
        QCOMPARE(Dialogs->Errors, QStringList());

        // Back to a short plot of the view the fields hold, then out of the window.
        Field("edCounterResolution").setText(QStringLiteral("400"));
        PlotNow();
        Agree(Flipped);
        Action("Copyplot1").trigger();
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        Dialogs->ExportPaths = {Path("plot.png"), Path("plot.svg")};
        Action("Exportplot1").trigger();
        const QImage exported = QImage(QString::fromStdString(Path("plot.png"))).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(copied, exported);
        QVERIFY(LitPixels(exported) > LitPixels(Area().PlotImage())); // the grid is in it

        Action("Exportplot1").trigger();
        const std::string svg = ReadBytes(Path("plot.svg"));
        for (const char* label : {">0</text>", ">1</text>", ">-1</text>", ">2</text>"})
            QVERIFY2(svg.find(label) != std::string::npos, label);
        QCOMPARE(QProcess::execute(QStringLiteral("rsvg-convert"),
                                   {QStringLiteral("-o"), QString::fromStdString(Path("svg.png")),
                                    QString::fromStdString(Path("plot.svg"))}),
                 0);
        const QImage rendered = QImage(QString::fromStdString(Path("svg.png"))).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(rendered.size(), exported.size());
        qInfo("lit pixels covered: PNG by SVG %.4f, SVG by PNG %.4f", Covered(exported, rendered),
              Covered(rendered, exported));
        QVERIFY2(Covered(exported, rendered) > 0.95, qPrintable(QString::number(Covered(exported, rendered))));
        QVERIFY2(Covered(rendered, exported) > 0.95, qPrintable(QString::number(Covered(rendered, exported))));
        QCOMPARE(Dialogs->Errors, QStringList());
    }
};

} // namespace kv

QTEST_MAIN(kv::ScriptedRunTest)
#include "ScriptedRunTest.moc"
