// Where the keyboard focus goes in the main window, and Esc reaching a running
// plot from the focused editor: needs a real window system, so this runs under
// a virtual X server.
#include "Activation.h"
#include "MainWindowFixture.h"

#include "app/gui/ErrorBox.h"
#include "app/gui/MainWindow.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

class MainWindowFocusTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir Folder;
    QStringList Boxes;

    static QWidget* Editor(TForm1& form) { return form.findChild<QPlainTextEdit*>(QStringLiteral("Editor")); }

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        QDir::setCurrent(Folder.path()); // no Default.mat here
        SetErrorBoxPresenter([this](const std::string& text) { Boxes << QString::fromStdString(text); });
    }

    void theEditorHasTheFocusAndTakesItBackOnNew()
    {
        TForm1 form;
        form.SetDialogs(std::make_unique<TScriptedDialogs>());
        form.show();
        ClickInto(form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(QApplication::focusWidget(), Editor(form));

        auto* field = form.findChild<QLineEdit*>(QStringLiteral("edXEnd"));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        form.New1Click();
        QTRY_COMPARE(QApplication::focusWidget(), Editor(form));
        QCOMPARE(Boxes, QStringList());
    }

    void escapeInTheEditorCancelsARunningPlot()
    {
        TForm1 form;
        auto dialogs = std::make_unique<TScriptedDialogs>();
        dialogs->SaveChanges = {TFormDialogs::TAnswer::No};
        form.SetDialogs(std::move(dialogs));
        form.show();
        ClickInto(form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* editor = static_cast<QPlainTextEdit*>(Editor(form));
        editor->setPlainText(QStringLiteral("X: Sin(C)\nY: Cos(C)\nRed: 255"));
        form.findChild<QLineEdit*>(QStringLiteral("edCounterResolution"))->setText(QStringLiteral("50000000"));
        form.btGraphicClick();
        QVERIFY(form.PlotRunning());
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form.PlotRunning(), 10000);
        QCOMPARE(Boxes, QStringList());
    }
};

QTEST_MAIN(MainWindowFocusTest)
#include "MainWindowFocusTest.moc"
