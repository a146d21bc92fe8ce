#include "desktop/startuptrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>

namespace gw {

namespace {

// Started while the program is loaded, before main.
const QElapsedTimer loaded = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
}();

bool enabled()
{
    static const bool on = std::getenv("GLADWICK_STARTUP_TRACE") != nullptr;
    return on;
}

class FirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !exposed_) {
            exposed_ = true;
            startupStep("first expose");
        } else if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() && !painted_) {
            painted_ = true;
            startupStep("first paint requested");
            // Runs once the whole window is painted and handed to the display.
            QTimer::singleShot(0, [] { startupStep("first paint done"); });
            if (std::strcmp(std::getenv("GLADWICK_STARTUP_TRACE"), "exit") == 0)
                QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        if (exposed_ && painted_)
            deleteLater();
        return false;
    }

private:
    bool exposed_ = false;
    bool painted_ = false;
};

} // namespace

void startupStep(const char *name)
{
    if (!enabled())
        return;
    // The main thread's CPU time and page faults beside the wall time: a step
    // that waits, or that the helper threads slow down, shows it.
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    std::fprintf(stderr, "startup %8.2f ms  cpu %8.2f ms  flt %6ld %s\n",
                 static_cast<double>(loaded.nsecsElapsed()) / 1e6,
                 static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6,
                 use.ru_minflt, name);
}

void traceFirstPaint()
{
    if (enabled() && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new FirstPaint(QCoreApplication::instance()));
}

} // namespace gw
