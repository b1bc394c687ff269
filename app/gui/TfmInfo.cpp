/*
 * Builds a modal dialog of fixed size from top to bottom in one layout: logo and version, two
 * invitations with a link each, and a Close button. The constructor sets the window's flags and
 * font first, adds the rows next, and fixes the size once the rows can be measured. A click on
 * either link takes the address from that link's caption and ends in Open, which gives it to the
 * opener that was set or, without one, to the desktop.
 */
#include "app/gui/TfmInfo.h"

#include "app/gui/FormDefaults.h"
#include "app/gui/GuiResources.h"
#include "app/gui/LinkLabel.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFrame>
#include <QLabel>
#include <QSvgWidget>
#include <QUrl>

#include <algorithm>
#include <QVBoxLayout>

namespace kv {

// The maker's addresses are build settings (KV_CONTACT_EMAIL, KV_WEB_ADDRESS).
#ifndef KV_CONTACT_EMAIL
#error "KV_CONTACT_EMAIL must be defined by the build"
#endif
#ifndef KV_WEB_ADDRESS
#error "KV_WEB_ADDRESS must be defined by the build"
#endif
#ifndef KV_VERSION
#error "KV_VERSION must be defined by the build"
#endif

namespace {

// The design's client size; taller where the contents need it.
constexpr int DesignWidth = 252;
constexpr int DesignHeight = 319;

void OpenWithDesktop(const QString& address)
{
    // Like a shell's open verb, the text may lack a scheme; a failure is not reported.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

} // namespace

TfmInfo::TfmInfo(QWidget* parent) : QDialog(parent)
{
    // Comes before CreateLogo, which loads its picture from a resource path.
    InitGuiResources();
    // The font must be set before the rows are made: they inherit it, and AddInvitation measures
    // its text as soon as the label exists.
    SetUpWindow();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 12);
    layout->setSpacing(4);
    CreateLogo(*layout);
    CreateInvitations(*layout);
    CreateCloseButton(*layout);
    // The size hint counts only once the rows are in the layout. Contents that need 340 pixels
    // give a height of 340, those that need 300 keep 319. The width stays 252, which less the two
    // side margins of 9 leaves 234 for the widest rows of 233.
    setFixedSize(DesignWidth, std::max(DesignHeight, sizeHint().height()));
    // Centring depends on the size, so it follows the line that fixes it.
    CentreOnScreen(*this);
}

void TfmInfo::SetUpWindow()
{
    setObjectName(QStringLiteral("fmInfo"));
    setWindowTitle(QStringLiteral("Information"));
    // This replaces the window's flags as a whole. With the customize hint the platform's default
    // caption buttons are dropped, so the title and the close button have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(FormFont());
}

void TfmInfo::CreateLogo(QVBoxLayout& layout)
{
    // The frame's default look: white fill, black outline.
    auto* shape = new QFrame(this);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setFixedSize(233, 57);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    shape->setPalette(white);
    // A child widget does not paint its own background by default, so without this the palette's
    // white would not show.
    shape->setAutoFillBackground(true);
    auto* image = new QSvgWidget(QStringLiteral(":/kvMath/logo.svg"), shape);
    image->setObjectName(QStringLiteral("Image1"));
    // The frame has no layout, so the picture is centred by hand: (233 - 201) / 2 = 16 from the
    // left and (57 - 41) / 2 = 8 from the top.
    image->setGeometry((233 - 201) / 2, (57 - 41) / 2, 201, 41); // stretched to its box
    layout.addWidget(shape, 0, Qt::AlignHCenter);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(KV_VERSION)), this);
    version->setObjectName(QStringLiteral("Version"));
    version->setAlignment(Qt::AlignCenter);
    layout.addWidget(version);
}

void TfmInfo::CreateInvitations(QVBoxLayout& layout)
{
    layout.addSpacing(6);
    AddBevel(layout, "Bevel1");
    // The stretches in this method share the height that the design leaves over. When the contents
    // need more than the design height, the stretches shrink to nothing and the rows close up.
    layout.addStretch();
    AddInvitation(layout, "Label5", QStringLiteral("If you want to talk to us, just send an e-mail to:"));
    EMail = AddLink(layout, "EMail", QStringLiteral(KV_CONTACT_EMAIL));
    connect(EMail, &TLinkLabel::Clicked, this, &TfmInfo::EMailClick);
    layout.addStretch();
    AddBevel(layout, "Bevel2");
    layout.addStretch();
    AddInvitation(layout, "Label1",
                  QStringLiteral("To get the newest releases and some free components, check our webpage:"));
    TLinkLabel* const label4 = AddLink(layout, "Label4", QStringLiteral(KV_WEB_ADDRESS));
    // The handler needs to know which label was clicked, so the lambda passes it on. With the
    // dialog as context, the connection ends when the dialog does.
    connect(label4, &TLinkLabel::Clicked, this, [this, label4] { Label3Click(*label4); });
    layout.addStretch();
}

// Besides the caption bar's close button, one that Enter and Esc press too.
void TfmInfo::CreateCloseButton(QVBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    // The Close button has the reject role, so the box emits rejected for it and not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout.addSpacing(6);
    layout.addWidget(buttons, 0, Qt::AlignHCenter);
}

void TfmInfo::AddBevel(QVBoxLayout& layout, const char* name)
{
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setFixedWidth(233);
    layout.addWidget(bevel, 0, Qt::AlignHCenter);
}

void TfmInfo::AddInvitation(QVBoxLayout& layout, const char* name, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFixedWidth(177);
    // The height of a wrapped label depends on its width, so it is worked out for the same 177
    // pixels that were just fixed. A change to one number needs the other changed too, or lines
    // may be cut off.
    label->setFixedHeight(label->heightForWidth(177)); // all its lines, whatever the font
    layout.addWidget(label, 0, Qt::AlignHCenter);
}

TLinkLabel* TfmInfo::AddLink(QVBoxLayout& layout, const char* name, const QString& address)
{
    auto* link = new TLinkLabel(address, this);
    link->setObjectName(QLatin1String(name));
    link->setAlignment(Qt::AlignCenter);
    link->setTextFormat(Qt::PlainText); // an address is shown as it is, never as markup
    layout.addWidget(link, 0, Qt::AlignHCenter);
    return link;
}

void TfmInfo::SetUrlOpener(TUrlOpener opener) { FOpener = std::move(opener); }

void TfmInfo::Label3Click(const TLinkLabel& sender) { Open(sender.text()); }

void TfmInfo::EMailClick() { Open(QStringLiteral("mailto:") + EMail->text()); }

// Both links pass through here, so an opener that is set takes the place of the desktop for web
// and mail addresses alike. An empty one tests false and falls through to the desktop.
void TfmInfo::Open(const QString& address) const
{
    if (FOpener)
        FOpener(address);
    else
        OpenWithDesktop(address);
}

} // namespace kv
