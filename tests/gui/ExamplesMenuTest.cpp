// File > Examples: where the examples are found, their titles, and every one
// of them opened through the menu as a new model without a name, plotted as
// its text says (the one about an error reports that error at its place).
#include "MainWindowFixture.h"

#include "app/gui/ExamplesMenu.h"
#include "kvMath/editor/EquationMemo.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace kv {

class ExamplesMenuTest : public QObject, TWindowUnderTest {
    Q_OBJECT

    QMenu& Menu() const { return Child<QMenu>("Examples1"); }
    QAction& Action(const char* name) const { return Child<QAction>(name); }
    TkvEquationMemo& Memo() const { return Child<TkvEquationMemo>("kvEquationMemo1"); }
    QStringList ModelLines() const
    {
        QStringList lines;
        for (int i = 0; i < Memo().Lines().Count(); ++i)
            lines << QString::fromStdString(Memo().Lines().Strings(i));
        return lines;
    }
    QAction& Example(const QString& title) const
    {
        for (QAction* action : Menu().actions())
            if (action->text() == title)
                return *action;
        throw std::runtime_error("no example " + title.toStdString());
    }
    static QString BuildExamples() { return QDir::cleanPath(QStringLiteral(KV_TEST_EXAMPLES_DIR)); }

private slots:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void titlesAreTheFileNamesInWords_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("one word") << "rose.mat" << "Rose";
        QTest::newRow("dashes") << "damped-pendulum.mat" << "Damped pendulum";
        QTest::newRow("a path") << "/usr/share/kvmath/examples/lissajous-family.mat" << "Lissajous family";
        QTest::newRow("capital kept") << "Moebius-transform.mat" << "Moebius transform";
    }
    void titlesAreTheFileNamesInWords()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(TExamplesMenu::Title(file), title);
    }

    // The build tree's examples for a program in the build tree; beside an
    // installed bin folder, share/kvmath/examples; none where neither is.
    void examplesAreFoundWhereTheApplicationIs()
    {
        QCOMPARE(TExamplesMenu::Folder(QCoreApplication::applicationDirPath()), BuildExamples());
        QTemporaryDir installed;
        QVERIFY(QDir(installed.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QDir(installed.path()).mkpath(QStringLiteral("share/kvmath/examples")));
        QCOMPARE(TExamplesMenu::Folder(installed.filePath(QStringLiteral("bin"))),
                 QDir::cleanPath(installed.filePath(QStringLiteral("share/kvmath/examples"))));
        QTemporaryDir bare;
        QVERIFY(QDir(bare.path()).mkpath(QStringLiteral("bin")));
        QCOMPARE(TExamplesMenu::Folder(bare.filePath(QStringLiteral("bin"))), QString());
    }

    void menuListsEveryExampleByTitle()
    {
        ShowWindow();
        const QStringList files = QDir(BuildExamples()).entryList({QStringLiteral("*.mat")}, QDir::Files);
        QVERIFY(files.size() >= 15);
        QStringList titles;
        for (const QString& file : files)
            titles << TExamplesMenu::Title(file);
        titles.sort();
        QStringList shown;
        for (QAction* action : Menu().actions())
            shown << action->text();
        QCOMPARE(shown, titles);
        QVERIFY(Menu().isEnabled());
    }

    // Each opens with its text and settings, as a new model: no name, not
    // modified, no recent file; its plot reports nothing, or the error its
    // text states ({Expected: "message" in "Y" at C = 0}) at that place.
    void everyExampleOpensAsANewModelAndPlots()
    {
        ShowWindow();
        const QRegularExpression expected(QStringLiteral("^\\{Expected: \"([^\"]+)\" (in .+)\\}$"));
        int faults = 0;
        for (QAction* action : Menu().actions()) {
            const QString name = action->text().toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
            QFile text(QDir(QStringLiteral(KV_TEST_EXAMPLES_SOURCE)).filePath(name + QStringLiteral(".txt")));
            QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(text.fileName()));
            const QStringList lines = QString::fromLatin1(text.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            Dialogs->Errors.clear();
            Dialogs->ErrorPlaces.clear();
            action->trigger();
            WaitForPlot(*Form);
            QCOMPARE(ModelLines(), lines);
            QCOMPARE(Form->MathModel().FileName(), std::string());
            QVERIFY(!Form->windowTitle().endsWith(QLatin1Char('*')));
            QVERIFY(Child<QMenu>("Recentfiles1").actions().isEmpty());
            const QRegularExpressionMatch fault = expected.match(lines.filter(expected).value(0));
            if (!fault.hasMatch()) {
                QVERIFY2(Dialogs->Errors.isEmpty(), qPrintable(name + QStringLiteral(": ") + Dialogs->Errors.join('|')));
                continue;
            }
            ++faults;
            QCOMPARE(Dialogs->Errors, QStringList{fault.captured(1) + QLatin1Char('.')}); // as the error box ends it
            QCOMPARE(Dialogs->ErrorPlaces, QStringList{fault.captured(2)});
        }
        QCOMPARE(faults, 1);
        QVERIFY(Dialogs->Asked.empty());
    }

    // Saving the copy asks for a name; the example's file stays as it was.
    void savingAnExampleAsksForAName()
    {
        ShowWindow();
        QFile rose(QDir(BuildExamples()).filePath(QStringLiteral("rose.mat")));
        QVERIFY(rose.open(QIODevice::ReadOnly));
        const QByteArray before = rose.readAll();
        rose.close();
        Example(QStringLiteral("Rose")).trigger();
        WaitForPlot(*Form);
        Dialogs->SavePaths.push_back(Path("mine.mat"));
        Action("Save1").trigger();
        QCOMPARE(Dialogs->Asked, std::vector<std::string>{"save"});
        QCOMPARE(Form->MathModel().FileName(), Path("mine.mat"));
        QVERIFY(QFile::exists(QString::fromStdString(Path("mine.mat"))));
        QVERIFY(rose.open(QIODevice::ReadOnly));
        QCOMPARE(rose.readAll(), before);
    }

    // Unsaved work is offered for saving first; cancelling keeps it.
    void unsavedWorkIsOfferedFirst()
    {
        ShowWindow();
        Memo().Editor()->setPlainText(QStringLiteral("X: C"));
        Dialogs->SaveChanges.push_back(TFormDialogs::TAnswer::Cancel);
        Example(QStringLiteral("Rose")).trigger();
        WaitForPlot(*Form);
        QCOMPARE(Dialogs->Asked, std::vector<std::string>{"save changes"});
        QCOMPARE(ModelLines(), QStringList{QStringLiteral("X: C")});
    }

    // While New may not run (a plot is drawing), neither may an example.
    void menuIsEnabledAsNewIs()
    {
        ShowWindow();
        Action("New1").setEnabled(false);
        QVERIFY(!Menu().isEnabled());
        Action("New1").setEnabled(true);
        QVERIFY(Menu().isEnabled());
    }
};

} // namespace kv

QTEST_MAIN(kv::ExamplesMenuTest)
#include "ExamplesMenuTest.moc"
