#include "desktop/endsignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace gw {

namespace {

int pipeEnds[2] = {-1, -1};
std::atomic<bool> armed{false};
std::atomic<bool> arrived{false};

void onSignal(int number)
{
    if (!armed.load()) {
        ::_exit(0);
    }
    arrived = true;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(std::initializer_list<int> signalNumbers, QObject *parent) : QObject(parent)
{
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &EndSignals::drain);
    for (const int number : signalNumbers) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

EndSignals::~EndSignals()
{
    // The handlers stay; unarmed they end the process as a default handler would.
    armed = false;
}

void EndSignals::setArmed(bool on)
{
    armed = on;
}

bool EndSignals::pending()
{
    return arrived.load();
}

void EndSignals::drain()
{
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT received(bytes[i]);
    }
}

} // namespace gw
