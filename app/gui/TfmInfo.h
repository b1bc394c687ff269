#pragma once

#include <QDialog>

#include <functional>

class QVBoxLayout;

namespace kv {
class TLinkLabel;

// The application's about box: the logo with the version, the maker's e-mail
// and web addresses as links, and a Close button. A click hands the address to the desktop's default
// program; nothing is reported when that fails, and the dialog stays open.
class TfmInfo : public QDialog {
    Q_OBJECT

public:
    // Opens an address with the desktop's default program. Tests replace it
    // with a recorder; an empty opener restores the desktop's.
    using TUrlOpener = std::function<void(const QString& address)>;

    explicit TfmInfo(QWidget* parent = nullptr);

    void SetUrlOpener(TUrlOpener opener);

    // The web link's click: opens the clicked label's caption unchanged.
    void Label3Click(const TLinkLabel& sender);
    // The e-mail link: opens "mailto:" followed by its caption.
    void EMailClick();

private:
    void SetUpWindow();
    void CreateLogo(QVBoxLayout& layout);
    void CreateInvitations(QVBoxLayout& layout);
    void CreateCloseButton(QVBoxLayout& layout);
    void AddBevel(QVBoxLayout& layout, const char* name);
    void AddInvitation(QVBoxLayout& layout, const char* name, const QString& text);
    TLinkLabel* AddLink(QVBoxLayout& layout, const char* name, const QString& address);
    void Open(const QString& address) const;

    TUrlOpener FOpener;
    TLinkLabel* EMail = nullptr;
};

} // namespace kv
