#pragma once
// The checker's About window: fixed texts, the maker's lines, and two buttons.

#include <QDialog>

class QLabel;
class QPushButton;

namespace gw::revscout {

class CheckerDesktop;
struct CheckerFonts;

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // topmost: the property handed over from the main window while this one is open.
    AboutWindow(const CheckerFonts &fonts, CheckerDesktop &desktop, bool topmost);

    QPushButton *websiteButton = nullptr;
    QPushButton *closeButton = nullptr;

    // It reacts only to its two buttons: neither Escape nor the window manager closes it.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CheckerDesktop &desktop_;
};

// The maker's three lines: author, "Email:" and "Website:".
QString makerLines();
QString makerWebsite();

} // namespace gw::revscout
