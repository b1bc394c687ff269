// Where the keyboard focus goes in the main window, and Esc and the close
// button reaching a running plot whatever has the focus, its progress showing
// or not: needs a real window system, so this runs under a virtual X server.
#include "Activation.h"
#include "MainWindowFixture.h"

#include "app/gui/MainWindow.h"
#include "app/gui/PlotRunner.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

// Asks the X server for the number of a name and waits for the answer. The 0 lets the server
// create a name it does not know yet; without a reply the result is XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb hands the reply over to the caller, who frees it; free accepts the null of a failed
    // request.
    std::free(reply);
    return atom;
}

// What a window manager sends when the user presses a window's close button.
void PressCloseButton(QWidget& window)
{
    // The native interface exists only on Qt's X11 platform, so this helper needs an X server,
    // virtual or real.
    xcb_connection_t* connection = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 says that the data are five 32-bit values, which is why data32 is filled below.
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = Atom(connection, "WM_PROTOCOLS");
    // By the window manager protocol the window is asked to close and decides itself. That lets
    // the form cancel its plot and put its question first.
    event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, which is this application.
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // xcb collects requests in a buffer; the flush sends the event now.
    xcb_flush(connection);
}

} // namespace

// The tests make a form each and keep a reference to its scripted dialogs. The form owns the
// dialogs, so that reference holds only as long as the form.
class MainWindowFocusTest : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests here and removed with the test object.
    QTemporaryDir Folder;

    // Returned as a plain widget for comparing with the focus widget; callers that need the text
    // cast it back.
    static QWidget* Editor(TForm1& form) { return form.findChild<QPlainTextEdit*>(QStringLiteral("Editor")); }

    // Whose focus the user leaves where before the Esc or the close: the
    // editor, a field, or nothing in the window.
    static void FocusOn(TForm1& form, const QString& what)
    {
        // Any word other than "nothing" and "editor" is taken as the object name of a line edit,
        // such as edXEnd.
        if (what == QLatin1String("nothing")) {
            if (QApplication::focusWidget())
                QApplication::focusWidget()->clearFocus();
            return;
        }
        QWidget* widget = what == QLatin1String("editor") ? Editor(form) : form.findChild<QLineEdit*>(what);
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

    // A long plot, its progress shown when asked, then a click back on the
    // main window: the window is active, the plot still runs.
    static void StartLongPlotAndClickBack(TForm1& form, bool progressShown)
    {
        form.show();
        ClickInto(form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        static_cast<QPlainTextEdit*>(Editor(form))->setPlainText(QStringLiteral("X: Sin(C)\nY: Cos(C)\nRed: 255"));
        // Fifty million points keep the plot running through the waits and focus changes that
        // follow, so that there is still something to cancel.
        form.findChild<QLineEdit*>(QStringLiteral("edCounterResolution"))->setText(QStringLiteral("50000000"));
        form.findChild<QPushButton*>(QStringLiteral("btGraphic"))->click();
        QVERIFY(form.PlotRunning());
        if (progressShown) {
            const TPlotRunner& runner = *form.findChild<TPlotRunner*>();
            // The runner has no progress dialog until it is due, so both its existence and its
            // visibility are awaited.
            QTRY_VERIFY_WITH_TIMEOUT(runner.ProgressDialog() && runner.ProgressDialog()->isVisible(), 10000);
            // Leaves the dialog time to become the active window before the click takes the
            // activation back.
            QTest::qWait(200);
        }
        ClickInto(form);
        QTRY_COMPARE(QGuiApplication::focusWindow(), form.windowHandle());
        // Without a running plot the Esc or the close that follows would prove nothing.
        QVERIFY(form.PlotRunning());
    }

    // Three places for the focus, each with the progress shown and not yet shown, make six rows
    // such as "editor, progress shown".
    static void AddFocusAndProgressRows()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("progressShown");
        for (const char* focus : {"editor", "edXEnd", "nothing"})
            for (const bool shown : {false, true})
                QTest::addRow("%s, progress %s", focus, shown ? "shown" : "not yet shown")
                    << QString::fromLatin1(focus) << shown;
    }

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
        // Nothing was changed yet, so New asks no question and the editor has the focus again at
        // once.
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
        // The key is sent straight to the editor widget; the next test sends it to the window
        // instead and leaves the routing to Qt.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form.PlotRunning(), 10000);
        QCOMPARE(asked.Errors, QStringList());
    }

    void escapeAfterAClickOnTheWindowCancelsThePlot_data() { AddFocusAndProgressRows(); }

    // The key goes where the window system sends it: to the active window.
    void escapeAfterAClickOnTheWindowCancelsThePlot()
    {
        QFETCH(QString, focus);
        QFETCH(bool, progressShown);
        auto dialogs = std::make_unique<TScriptedDialogs>();
        dialogs->SaveChanges = {TFormDialogs::TAnswer::No};
        const TScriptedDialogs& asked = *dialogs;
        TForm1 form(std::move(dialogs));
        StartLongPlotAndClickBack(form, progressShown);
        FocusOn(form, focus);
        QTest::keyClick(form.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!form.PlotRunning(), 10000);
        QCOMPARE(asked.Errors, QStringList());
    }

    void theCloseButtonCancelsThePlotAsksAndCloses_data() { AddFocusAndProgressRows(); }

    void theCloseButtonCancelsThePlotAsksAndCloses()
    {
        QFETCH(QString, focus);
        QFETCH(bool, progressShown);
        auto dialogs = std::make_unique<TScriptedDialogs>();
        dialogs->SaveChanges = {TFormDialogs::TAnswer::No};
        const TScriptedDialogs& asked = *dialogs;
        TForm1 form(std::move(dialogs));
        StartLongPlotAndClickBack(form, progressShown);
        FocusOn(form, focus);
        PressCloseButton(form);
        // The window hides only after the plot was cancelled and the question answered, so this
        // one wait covers the whole sequence.
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 10000);
        QVERIFY(!form.PlotRunning());
        // Exactly one question: the cancelled plot must not lead to a second one or to an error
        // box.
        QCOMPARE(asked.Asked, std::vector<std::string>{"save changes"});
        QCOMPARE(asked.Errors, QStringList());
    }
};

} // namespace kv

QTEST_MAIN(kv::MainWindowFocusTest)
#include "MainWindowFocusTest.moc"
