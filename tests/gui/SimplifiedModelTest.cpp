// The simplified-model viewer driven as a user drives it: shown, read, keys
// pressed, shown again.
#include "ScriptedDialogs.h"
#include "ViewerFixture.h"

#include "app/gui/TfmSimplifiedModel.h"

#include <QLineEdit>
#include <QLocale>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace kv {

// Each test gets its own dialogs, model and viewer from init, shows a model through ShowModel or
// by hand, and then reads the captions of the tree the viewer filled.
class SimplifiedModelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TViewerModel> Model;
    std::unique_ptr<TScriptedDialogs> Dialogs;
    std::unique_ptr<TfmSimplifiedModel> Viewer;

    QTreeWidget& Tree() { return *Viewer->findChild<QTreeWidget*>(QStringLiteral("TreeView1")); }
    QTreeWidgetItem& Equations() { return *TopNode(Tree(), QStringLiteral("Equations")); }

    // The equations are rebuilt before the viewer is shown, so the tree is filled from the new
    // lines. A second call after Esc closed the window is how a test reopens it.
    void ShowModel(const std::vector<std::string>& lines)
    {
        Model->Rebuild(lines);
        Viewer->SetEvaluator(&Model->Evaluator);
        Viewer->show();
    }

private slots:
    void init()
    {
        // The default locale belongs to the whole process and one test switches it to German, so
        // every test starts again from the C locale and its decimal point.
        QLocale::setDefault(QLocale::c());
        Dialogs = std::make_unique<TScriptedDialogs>();
        Model = std::make_unique<TViewerModel>();
        Viewer = std::make_unique<TfmSimplifiedModel>(*Dialogs);
    }

    // The viewer goes first, while the evaluator it was given and the dialogs passed to its
    // constructor still exist.
    void cleanup()
    {
        Viewer.reset();
        Model.reset();
        Dialogs.reset();
    }

    void windowIsASizeableToolWindowWithAnEditableTree()
    {
        ShowModel({"Y: 2*C"});
        QCOMPARE(Viewer->windowTitle(), QStringLiteral("Simplified model"));
        QCOMPARE(Viewer->windowType(), Qt::Tool);
        QCOMPARE(Viewer->size(), QSize(394, 404));
        QCOMPARE(Tree().indentation(), 19);
        QCOMPARE(Tree().geometry(), Viewer->rect()); // the tree fills the window
        // Editing in place with F2, which the reopening test relies on, needs this flag.
        QVERIFY(Equations().child(0)->flags() & Qt::ItemIsEditable);
    }

    void noEquationsListsTheBuiltInsAndTheBoundVariables()
    {
        ShowModel({});
        QCOMPARE(TopCaptions(Tree()), (QStringList{"Constants", "Operators", "Functions", "Variables", "Equations"}));
        const TkvMathEvaluator& e = Model->Evaluator;
        // The built-in groups are checked by count against the evaluator and by one sample caption
        // each, so a new built-in does not break the test. The variables are compared whole and in
        // order.
        QCOMPARE(TopNode(Tree(), "Constants")->childCount(), e.Constants().Count());
        QCOMPARE(TopNode(Tree(), "Operators")->childCount(), e.Operators().Count());
        QCOMPARE(TopNode(Tree(), "Functions")->childCount(), e.Functions().Count());
        QVERIFY(Captions(*TopNode(Tree(), "Constants")).contains("pi = (3.14159265358979,0)"));
        QVERIFY(Captions(*TopNode(Tree(), "Operators")).contains("* (level 1)"));
        QVERIFY(Captions(*TopNode(Tree(), "Functions")).contains("Sin (1 parameters)"));
        QCOMPARE(Captions(*TopNode(Tree(), "Variables")),
                 (QStringList{"C", "C_start", "C_end", "C_resol", "X_start", "X_end", "Y_start", "Y_end"}));
        QCOMPARE(Equations().childCount(), 0);
        int expanded = 0, collapsed = 0;
        CountExpansion(*Tree().invisibleRootItem(), expanded, collapsed);
        QCOMPARE(collapsed, 0);
        QCOMPARE(expanded, 4); // every top-level node but the empty "Equations"
    }

    void equationsShowTheirCompiledInstructions_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("equations");
        QTest::addColumn<QStringList>("firstChildren");
        QTest::newRow("operands before their operator") << QStringList{"Y: 2*C"} << QStringList{"Y: 2*C"}
                                                        << QStringList{"Real number: 2", "Variable: C", "Operator: *"};
        // The equation stands on the second line of the text but is still child 0 of the node.
        QTest::newRow("blank lines are not listed")
            << QStringList{"", "Y: 2*C", ""} << QStringList{"Y: 2*C"}
            << QStringList{"Real number: 2", "Variable: C", "Operator: *"};
        // The last plus has no right operand, so no instruction appears for it, while the three
        // for 2*C stay listed.
        QTest::newRow("a failed build shows what it emitted")
            << QStringList{"bad: 2*C+"} << QStringList{"bad: 2*C+"}
            << QStringList{"Real number: 2", "Variable: C", "Operator: *"};
        // The j is dropped from the caption because the word Imaginary carries it, and 0.00001
        // turns into 1E-5.
        QTest::newRow("numbers in the general format")
            << QStringList{"z: 2.5j-0.00001"} << QStringList{"z: 2.5j-0.00001"}
            << QStringList{"Imaginary number: 2.5", "Real number: 1E-5", "Operator: -"};
        // The unary minus shows as a call of Neg right after u, before v and the multiplication,
        // so the listing reads as ((-u)*v)+pi.
        QTest::newRow("parameters, functions and constants")
            << QStringList{"f(u;v): -u*v+pi"} << QStringList{"f(u;v): -u*v+pi"}
            << QStringList{"Local variable: u", "Function: Neg", "Local variable: v", "Operator: *", "Constant: pi",
                           "Operator: +"};
        // Only the children of F, the first equation, are compared here; those of g have a test of
        // their own.
        QTest::newRow("calls of equations by their name")
            << QStringList{"F(u): u", "g: F(1)*F(2)"} << QStringList{"F(u): u", "g: F(1)*F(2)"}
            << QStringList{"Local variable: u"};
    }

    void equationsShowTheirCompiledInstructions()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, equations);
        QFETCH(QStringList, firstChildren);
        std::vector<std::string> text;
        for (const QString& line : lines)
            text.push_back(line.toStdString());
        ShowModel(text);
        QCOMPARE(Captions(Equations()), equations);
        QCOMPARE(Captions(*Equations().child(0)), firstChildren);
        QVERIFY(Equations().isExpanded());
        // This holds for the row with the failed build too: listing a broken equation raises no
        // error box.
        QVERIFY(Dialogs->Errors.isEmpty());
    }

    // Each argument comes before its call, so F(1)*F(2) lists 1, F, 2, F and last the operator
    // that multiplies the two results.
    void callsNameTheCalledEquation()
    {
        ShowModel({"F(u): u", "g: F(1)*F(2)"});
        QCOMPARE(Captions(*Equations().child(1)), (QStringList{"Real number: 1", "Local function: F", "Real number: 2",
                                                               "Local function: F", "Operator: *"}));
    }

    void numbersUseTheUsersDecimalSeparator()
    {
        // Set before the model is shown, since the captions are formatted as the tree is filled.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        ShowModel({"a: 2.5*pi"});
        // The first comma is the German decimal separator; the second still parts the real from
        // the imaginary value.
        QVERIFY(Captions(*TopNode(Tree(), "Constants")).contains("pi = (3,14159265358979,0)"));
        QCOMPARE(Equations().child(0)->child(0)->text(0), QStringLiteral("Real number: 2,5"));
    }

    void captionsAreTheModelsWindows1252Text()
    {
        // In Windows-1252 the byte 80 is the euro sign and 9C the oe ligature. Neither is valid
        // UTF-8 on its own, so reading the text as UTF-8 would lose both.
        ShowModel({"Y: 2 {\x80 and \x9C}"});
        QCOMPARE(Captions(Equations()), QStringList{QStringLiteral("Y: 2 {\u20AC and \u0153}")});
    }

    void escClosesAndOtherKeysGoToTheTree()
    {
        ShowModel({"Y: 2*C"});
        Tree().setFocus();
        Tree().setCurrentItem(TopNode(Tree(), "Constants"));
        // Constants is expanded, so Down goes to its first child and not to the next group.
        QTest::keyClick(&Tree(), Qt::Key_Down);
        QCOMPARE(Tree().currentItem()->text(0), Captions(*TopNode(Tree(), "Constants")).front());
        QVERIFY(Viewer->isVisible());
        QTest::keyClick(&Tree(), Qt::Key_Escape);
        QVERIFY(!Viewer->isVisible());
    }

    void reopeningRebuildsFromScratch()
    {
        ShowModel({"Y: 2*C"});
        QTreeWidgetItem* first = Equations().child(0);
        Tree().setCurrentItem(first);
        QTest::keyClick(&Tree(), Qt::Key_F2); // edit the caption in place
        auto* editor = Tree().findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "renamed");
        QTest::keyClick(editor, Qt::Key_Return);
        // Waiting for the new caption makes sure the edit is finished before Esc is sent to close
        // the window.
        QTRY_COMPARE(Equations().child(0)->text(0), QStringLiteral("renamed")); // committed by a queued call
        QTest::keyClick(&Tree(), Qt::Key_Escape);

        // The renamed caption must not survive, and the five groups must appear once, not twice.
        ShowModel({"X: C", "Y: 3"});
        QCOMPARE(TopCaptions(Tree()), (QStringList{"Constants", "Operators", "Functions", "Variables", "Equations"}));
        QCOMPARE(Captions(Equations()), (QStringList{"X: C", "Y: 3"}));
        QCOMPARE(Captions(*Equations().child(1)), QStringList{"Real number: 3"});
        int expanded = 0, collapsed = 0;
        CountExpansion(*Tree().invisibleRootItem(), expanded, collapsed);
        QCOMPARE(collapsed, 0);
    }

    // A callee that was never built is built for its name; when the host's
    // label hook raises there, the error box shows it and the window keeps
    // the nodes added before, unexpanded.
    void errorWhileFillingKeepsThePartialTree()
    {
        // The equations are added by hand instead of through ShowModel, because the test needs a
        // compiled call whose target is then replaced.
        TkvMathEvaluator& e = Model->Evaluator;
        TEquation* y = e.Equations().Add("Y: 1+F");
        TEquation* f = e.Equations().Add("F: 2");
        QVERIFY(f->Build());
        QVERIFY(y->Build()); // calls the equation at position 1
        // Removing F moves nothing in Y's compiled code, which still calls position 1. G takes
        // that place, so naming the callee builds G and meets the label K.
        delete f;
        e.Equations().Add("G: K"); // now at position 1, never built
        // Installed after F and Y are built, so it first matters while the tree is filled; labels
        // other than K pass unchanged.
        e.OnAcceptLabel = [](TEquation*, const std::string& label, TLabelType, int32_t&) {
            if (label == "K")
                throw std::runtime_error("Label K refused");
        };
        Viewer->SetEvaluator(&e);
        Viewer->show();
        // The box's text has a full stop that the exception's own text lacks.
        QCOMPARE(Dialogs->Errors, QStringList{"Label K refused."});
        QVERIFY(Viewer->isVisible());
        QCOMPARE(TopCaptions(Tree()), (QStringList{"Constants", "Operators", "Functions", "Variables", "Equations"}));
        QCOMPARE(Captions(Equations()), QStringList{"Y: 1+F"});
        // The number was added before the call whose name raised the error. The call, the operator
        // and the whole of G are absent.
        QCOMPARE(Captions(*Equations().child(0)), QStringList{"Real number: 1"});
        int expanded = 0, collapsed = 0;
        CountExpansion(*Tree().invisibleRootItem(), expanded, collapsed);
        QCOMPARE(expanded, 0);
    }

    void aDestroyedEvaluatorIsForgotten()
    {
        // A separate evaluator, so that it can be destroyed while the viewer still lives; the
        // viewer must then give back null and show an empty tree, without even the group nodes.
        auto evaluator = std::make_unique<TkvMathEvaluator>();
        Viewer->SetEvaluator(evaluator.get());
        evaluator.reset();
        QCOMPARE(Viewer->Evaluator(), nullptr);
        Viewer->show();
        QCOMPARE(Tree().topLevelItemCount(), 0);
        QVERIFY(Dialogs->Errors.isEmpty());
    }
};

} // namespace kv

// Supplies main with the application object that the widgets need and runs each private slot as a
// test, with init and cleanup around it.
QTEST_MAIN(kv::SimplifiedModelTest)
#include "SimplifiedModelTest.moc"
