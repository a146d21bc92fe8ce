#pragma once
// The About window: modal, closable only by its two buttons.

#include "core/language.h"
#include "gladwick/mainfonts.h"

#include <QDialog>

class QPushButton;

namespace gw {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    enum Result { Closed = 100, OpenWebsite = 101 };

    AboutWindow(const LanguageTable &language, QColor themeColour, const MainFonts &fonts,
                QWidget *parent = nullptr);

    QPushButton *closeButton() const { return closeButton_; }
    QPushButton *websiteButton() const { return websiteButton_; }

    // Neither Escape nor the window manager closes it.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *closeButton_ = nullptr;
    QPushButton *websiteButton_ = nullptr;
};

// The three contact lines of the About window.
QString aboutContactLines();

} // namespace gw
