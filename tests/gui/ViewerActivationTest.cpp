// Losing activation closes the viewer: needs a real window system, so this
// runs under a virtual X server.
#include "Activation.h"
#include "ScriptedDialogs.h"
#include "ViewerFixture.h"

#include "app/gui/TfmSimplifiedModel.h"

#include <QtTest>

namespace kv {

class ViewerActivationTest : public QObject {
    Q_OBJECT

private slots:
    // A tool window beside the editor: the user works in the main window
    // with the viewer open.
    void clickingIntoTheMainWindowKeepsTheViewer()
    {
        TViewerModel model;
        model.Rebuild({"Y: 2*C"});
        QWidget main;
        main.resize(443, 498);
        TScriptedDialogs dialogs;
        TfmSimplifiedModel viewer(dialogs, &main);
        viewer.SetEvaluator(&model.Evaluator);
        main.show();
        ClickInto(main);
        QVERIFY(QTest::qWaitForWindowActive(&main));

        for (int opening = 1; opening <= 2; ++opening) {
            viewer.show();
            QVERIFY2(QTest::qWaitForWindowActive(&viewer), "the viewer comes forward when shown");
            ClickInto(main);
            QTRY_VERIFY(main.isActiveWindow());
            QVERIFY(viewer.isVisible());
            viewer.close();
        }
    }
};

} // namespace kv

QTEST_MAIN(kv::ViewerActivationTest)
#include "ViewerActivationTest.moc"
