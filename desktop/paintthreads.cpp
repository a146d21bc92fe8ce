#include "desktop/paintthreads.h"

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace gw {

void startPaintThreads()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->start([pool] {
        // What the widest fill of the main window's first paint (the list
        // header's lines) uses at once.
        constexpr int wanted = 4;
        // Each task waits for the others, so that each has a thread of its
        // own. tryStart takes only a thread that runs the task at once, so
        // the wait is short; the deadline keeps it so under any scheduling.
        auto arrived = std::make_shared<std::atomic<int>>(1);
        auto launched = std::make_shared<std::atomic<int>>(1);
        const auto waitForAll = [arrived, launched] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            while (arrived->load() < launched->load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        };
        for (int i = 1; i < wanted; ++i) {
            launched->fetch_add(1);
            const bool started = pool->tryStart([arrived, waitForAll] {
                arrived->fetch_add(1);
                waitForAll();
            });
            if (!started) {
                launched->fetch_sub(1);
                break;
            }
        }
        waitForAll();
    });
}

} // namespace gw
