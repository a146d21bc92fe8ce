#pragma once
// SIGTERM, SIGHUP and SIGINT turned into a Qt signal through a self-pipe
// and a QSocketNotifier. No signalfd: its blocked signal mask would be
// inherited by every program started from here.

#include <QObject>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

namespace gw {

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers for the given signals. Until setArmed(true) a
    // signal ends the process at once with exit code 0, writing nothing.
    explicit EndSignals(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    ~EndSignals() override;

    // Armed: a signal reaches received() in the event loop instead.
    static void setArmed(bool armed);
    // An armed signal has arrived (for loops that do not run the event loop).
    static bool pending();
    bool installed() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace gw
