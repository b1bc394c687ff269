// Where the keyboard focus goes in the main window, and Esc reaching a running
// plot from the focused editor: needs a real window system, so this runs under
// a virtual X server.
#include "Activation.h"
#include "MainWindowFixture.h"

#include "app/gui/MainWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class MainWindowFocusTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir Folder;

    static QWidget* Editor(TForm1& form) { return form.findChild<QPlainTextEdit*>(QStringLiteral("Editor")); }

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        QDir::setCurrent(Folder.path()); // no Default.mat here
    }

    void theEditorHasTheFocusAndTakesItBackOnNew()
    {
        auto dialogs = std::make_unique<TScriptedDialogs>();
        const TScriptedDialogs& asked = *dialogs;
        TForm1 form(std::move(dialogs));
        form.show();
        ClickInto(form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(QApplication::focusWidget(), Editor(form));

        auto* field = form.findChild<QLineEdit*>(QStringLiteral("edXEnd"));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        form.findChild<QAction*>(QStringLiteral("New1"))->trigger();
        QTRY_COMPARE(QApplication::focusWidget(), Editor(form));
        QCOMPARE(asked.Errors, QStringList());
    }

    void escapeInTheEditorCancelsARunningPlot()
    {
        auto dialogs = std::make_unique<TScriptedDialogs>();
        dialogs->SaveChanges = {TFormDialogs::TAnswer::No};
        const TScriptedDialogs& asked = *dialogs;
        TForm1 form(std::move(dialogs));
        form.show();
        ClickInto(form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* editor = static_cast<QPlainTextEdit*>(Editor(form));
        editor->setPlainText(QStringLiteral("X: Sin(C)\nY: Cos(C)\nRed: 255"));
        form.findChild<QLineEdit*>(QStringLiteral("edCounterResolution"))->setText(QStringLiteral("50000000"));
        form.findChild<QPushButton*>(QStringLiteral("btGraphic"))->click();
        QVERIFY(form.PlotRunning());
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form.PlotRunning(), 10000);
        QCOMPARE(asked.Errors, QStringList());
    }
};

QTEST_MAIN(MainWindowFocusTest)
#include "MainWindowFocusTest.moc"
