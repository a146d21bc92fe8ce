#pragma once
// The checker's only ways to the desktop outside its own windows: a message
// box and handing a web address to the browser. Tests use a recording fake.

#include <QString>
#include <QUrl>

#include <string_view>

class QWidget;

namespace gw::revscout {

class CheckerDesktop {
public:
    virtual ~CheckerDesktop() = default;
    virtual void message(const QString &title, const QString &text) = 0; // OK box, error icon
    virtual void openAddress(const QUrl &url) = 0;                       // the result says nothing
};

class QtCheckerDesktop final : public CheckerDesktop {
public:
    void message(const QString &title, const QString &text) override;
    void openAddress(const QUrl &url) override;
};

// The address as a web address, or an empty QUrl when it is anything but a
// valid http or https address with a host: addresses that come from the
// network never reach another kind of handler.
QUrl webAddress(std::string_view address);

// Hands a web address to the desktop; anything else is ignored silently.
void openWebAddress(CheckerDesktop &desktop, std::string_view address);

} // namespace gw::revscout
