// The information dialog: its texts, its links clicked with the desktop's
// opener replaced by a recorder, and its modality.
#include "app/gui/LinkLabel.h"
#include "app/gui/TfmInfo.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QtTest>

namespace kv {

// Each test builds its own dialog on the stack, finds its widgets by object name through one
// lookup helper, and drives them with simulated mouse and key events. Where a link is to be
// opened, a lambda is handed to the dialog first and appends the address to a local list, so the
// checks compare plain strings and no mail program or browser starts. The modality test needs a
// second window and sends its clicks to that window's handle, since events sent straight to a
// widget would not show whether the window system blocks them.
class InfoDialogTest : public QObject {
    Q_OBJECT

private:
    template <class TWidget>
    static TWidget& Child(const TfmInfo& info, const char* name)
    {
        // Searches the whole tree below the dialog by type and object name together, so a widget
        // of another class under the same name counts as missing. A miss ends the test program
        // through qFatal, which is why callers use the reference without a check.
        auto* widget = info.findChild<TWidget*>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return *widget;
    }

private slots:
    void windowTextsAndSize()
    {
        TfmInfo info;
        info.show();
        QCOMPARE(info.windowTitle(), QStringLiteral("Information"));
        QCOMPARE(info.size(), QSize(252, 319));
        // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
        QCOMPARE(info.minimumSize(), info.maximumSize());
        QVERIFY(info.isModal());
        QCOMPARE(Child<QLabel>(info, "Label5").text(),
                 QStringLiteral("If you want to talk to us, just send an e-mail to:"));
        QCOMPARE(Child<QLabel>(info, "Label1").text(),
                 QStringLiteral("To get the newest releases and some free components, check our webpage:"));
        QCOMPARE(Child<QLabel>(info, "EMail").text(), QStringLiteral(KV_CONTACT_EMAIL));
        QCOMPARE(Child<QLabel>(info, "Label4").text(), QStringLiteral(KV_WEB_ADDRESS));
        QVERIFY(Child<QSvgWidget>(info, "Image1").renderer()->isValid());
        QCOMPARE(Child<QSvgWidget>(info, "Image1").size(), QSize(201, 41));
        QCOMPARE(Child<QLabel>(info, "Version").text(), QStringLiteral("Version " KV_VERSION));
    }

    // Besides the caption bar's button, a Close button ends the dialog, and
    // so do Enter and Esc.
    void aCloseButtonEndsTheDialog()
    {
        // Zero stands for a click on the button, the other two values for a key sent to the
        // dialog. A fresh dialog is built on each pass, because the one before has already been
        // closed.
        for (const int key : {0, int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            TfmInfo info;
            info.show();
            QVERIFY(QTest::qWaitForWindowExposed(&info));
            auto& buttons = Child<QDialogButtonBox>(info, "Buttons");
            QPushButton* close = buttons.button(QDialogButtonBox::Close);
            QVERIFY(close && close->isVisible());
            if (key == 0)
                close->click();
            else
                QTest::keyClick(&info, Qt::Key(key));
            QVERIFY2(!info.isVisible(), qPrintable(QString::number(key)));
            // The result is Rejected on each way out, Return included: the dialog has nothing to
            // accept, so a caller must not read Enter as a yes.
            QCOMPARE(info.result(), int(QDialog::Rejected));
        }
    }

    void linksAreBlueUnderlinedWithAHandCursor()
    {
        TfmInfo info;
        for (const char* name : {"EMail", "Label4"}) {
            const TLinkLabel& link = Child<TLinkLabel>(info, name);
            QCOMPARE(link.palette().color(QPalette::WindowText), QColor(0, 0, 255));
            QVERIFY(link.font().underline());
            QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
            QCOMPARE(link.font().pixelSize(), 11); // the rest of the font is the dialog's
        }
    }

    void clickOpensTheAddressAndTheDialogStaysOpen_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("e-mail") << "EMail" << QStringLiteral("mailto:" KV_CONTACT_EMAIL);
        QTest::newRow("web page") << "Label4" << QStringLiteral(KV_WEB_ADDRESS);
    }

    void clickOpensTheAddressAndTheDialogStaysOpen()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        TfmInfo info;
        QStringList addresses;
        // The recorder has to be set before the click, or the dialog's own opener would run.
        info.SetUrlOpener([&](const QString& address) { addresses << address; });
        info.show();
        TLinkLabel& label = Child<TLinkLabel>(info, link.toLatin1().constData());
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(addresses, QStringList{opened});
        QVERIFY(info.isVisible());
        QTest::mouseClick(&label, Qt::RightButton); // only the left button clicks a link
        QCOMPARE(addresses.size(), 1);
    }

    // Tab reaches each link, and Enter or Space opens it; the focus frame
    // shows only when the keyboard brought the focus.
    void theKeyboardReachesAndOpensTheLinks()
    {
        TfmInfo info;
        QStringList addresses;
        info.SetUrlOpener([&](const QString& address) { addresses << address; });
        info.show();
        QVERIFY(QTest::qWaitForWindowActive(&info));
        TLinkLabel& email = Child<TLinkLabel>(info, "EMail");
        TLinkLabel& web = Child<TLinkLabel>(info, "Label4");
        // Showing the dialog may already have put the focus on a link, so it is taken away before
        // the reference picture is grabbed. The later comparisons rest on that picture having no
        // focus frame.
        email.clearFocus();
        const QImage unfocused = email.grab().toImage();
        email.setFocus(Qt::MouseFocusReason);
        QCOMPARE(email.grab().toImage(), unfocused);
        email.clearFocus();

        QTest::keyClick(&info, Qt::Key_Tab);
        QTRY_VERIFY(email.hasFocus() || web.hasFocus());
        // The tab order between the two links is left open here: if Tab reached the web link
        // first, one more Tab has to arrive at the mail link.
        if (web.hasFocus())
            QTest::keyClick(&info, Qt::Key_Tab);
        QTRY_VERIFY(email.hasFocus());
        QVERIFY(email.grab().toImage() != unfocused);
        QTest::keyClick(&email, Qt::Key_Return);
        QTest::keyClick(&info, Qt::Key_Tab);
        QTRY_VERIFY(web.hasFocus());
        QTest::keyClick(&web, Qt::Key_Space);
        // Comparing the whole list also proves that each key opened its link once and that moving
        // the focus opened nothing.
        QCOMPARE(addresses, (QStringList{QStringLiteral("mailto:" KV_CONTACT_EMAIL), QStringLiteral(KV_WEB_ADDRESS)}));
        QVERIFY(info.isVisible());
    }

    void aPressThatLeavesTheLinkIsNoClick()
    {
        TfmInfo info;
        QStringList addresses;
        info.SetUrlOpener([&](const QString& address) { addresses << address; });
        info.show();
        TLinkLabel& label = Child<TLinkLabel>(info, "EMail");
        QTest::mousePress(&label, Qt::LeftButton);
        // The release lands 20 pixels beyond the label's bottom right corner but is still
        // delivered to the label, as happens when a user presses, drags away and lets go.
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(label.width() + 20, label.height() + 20));
        QVERIFY(addresses.isEmpty());
    }

    void theMainWindowTakesNoInputWhileItIsOpen()
    {
        QWidget main;
        main.resize(443, 498);
        auto* button = new QPushButton(QStringLiteral("Graphic"), &main);
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });
        // The click lambda uses the native window handle, which exists once the window has been
        // shown, so this must come before the first click.
        main.show();
        // Through the window system, where a modal window blocks the others.
        auto click = [&] { QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, button->geometry().center()); };
        click();
        QCOMPARE(clicks, 1);
        TfmInfo info(&main);
        info.show();
        click();
        QCOMPARE(clicks, 1);
        info.close();
        // The count goes to 2 and not 3: the click made while the dialog was open was dropped, not
        // held back and delivered later.
        click();
        QCOMPARE(clicks, 2);
    }
};

} // namespace kv

// Creates the QApplication and runs the private slots as tests. The moc file has to be included
// after it, because a Q_OBJECT class declared in a .cpp file gets its meta-object code that way.
QTEST_MAIN(kv::InfoDialogTest)
#include "InfoDialogTest.moc"
