#pragma once
// The checker's main window: header with banner, progress, result box, the
// version labels and change list that a found version adds, and the About window.

#include "checkerdesktop.h"
#include "checkertext.h"
#include "versioncheck.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <atomic>
#include <thread>

class QFrame;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace gw::revscout {

// Stored texts are UTF-8 bytes; widgets get them converted here.
QString fromBytes(std::string_view bytes);

struct CheckerFonts {
    QFont productName;   // font 0: product strip, About captions
    QFont headerVersion; // font 1
    QFont aboutHeading;  // font 2
    QFont frameCaption;  // font 3
    QFont gui;           // the default for every control without a font of its own
};

// The four fonts in their order; failedFont is the number of the first that
// cannot be created, or -1.
struct FontsResult {
    CheckerFonts fonts;
    int failedFont = -1;
};
FontsResult createCheckerFonts();

QPixmap loadBanner();

// A label with its own text and background colours, placed at its fixed geometry.
QLabel *makeColouredLabel(QWidget *parent, const char *name, const QString &text, const QRect &at,
                          const QColor &ink, const QColor &back);

class BannerLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

inline constexpr const char *checkerTitle = "Corv Revscout v.1.02";

class CheckerWindow : public QWidget, public CheckReporter {
    Q_OBJECT
public:
    CheckerWindow(CheckerSession &session, CheckerDesktop &desktop, const CheckerFonts &fonts,
                  const QPixmap &banner);
    ~CheckerWindow() override;

    void showStep(int phase, int percent) override;
    void showStop(int code) override;
    void showNewVersion();
    void layoutCheckerWindow();

    bool isTopmost() const;
    void setTopmost(bool topmost);

    // The action button: starts the check while it shows line 45, opens the
    // download address otherwise. The check runs on a thread of its own, so the
    // window stays responsive; checkFinished tells its end.
    void pressAction();
    bool checkRunning() const { return worker_.joinable(); }
    void openAbout();

    // The About window while it is open (tests look at it).
    QWidget *aboutWindow() const { return about_; }

    QLabel *headerBand = nullptr;
    BannerLabel *banner = nullptr;
    QLabel *productStrip = nullptr;
    QLabel *headerVersion = nullptr;
    QPushButton *actionButton = nullptr;
    QPushButton *closeButton = nullptr;
    QFrame *panelFrame = nullptr;
    QGroupBox *progressFrame = nullptr;
    QGroupBox *messageFrame = nullptr;
    QTextEdit *resultBox = nullptr;
    QProgressBar *progressBar = nullptr;
    QPushButton *helpButton = nullptr;
    QLabel *installedVersion = nullptr; // exist after showNewVersion
    QLabel *publishedVersion = nullptr;
    QGroupBox *changeListFrame = nullptr; // exist with a change list
    QTextEdit *changeListBox = nullptr;

Q_SIGNALS:
    void checkFinished(bool found);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString line(CheckerText t) const;
    QString lines(std::initializer_list<CheckerText> texts) const;
    void setActionCaption(CheckerText caption);
    void layoutAt(int w, int h);
    void finishCheck(bool found);
    void stopCheck();

    CheckerSession &session_;
    CheckerDesktop &desktop_;
    CheckerFonts fonts_;
    std::string actionCaption_;
    QWidget *about_ = nullptr;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
};

} // namespace gw::revscout
