#include "desktop/pacing.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace gw {

void Pacing::pause(int ms) const
{
    if (!enabled || ms <= 0)
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // Only paint and timer events: a pause must not let the user act early.
    QEventLoop loop;
    // Precise: a coarse timer may end a pause of seconds by 5 % early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace gw
