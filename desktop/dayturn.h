#pragma once
// When the local day may have turned under an open window: at local
// midnight, when the system clock is set, after a resume from suspend and
// when the time zone changes. One timer to the next midnight, a timerfd that
// the kernel also ends when the clock is set; logind's PrepareForSleep and
// timedated's zone change come over the system bus, when asked for. Nothing
// wakes the program in between.

#include "core/files.h"

#include <QObject>
#include <ctime>
#include <memory>

class QSocketNotifier;

namespace gw {

// The first local midnight after `now` (the next day's first second where
// a zone skips midnight).
std::time_t nextLocalMidnight(std::time_t now);

class DayTurnWatch : public QObject {
    Q_OBJECT
public:
    explicit DayTurnWatch(QObject *parent = nullptr);
    ~DayTurnWatch() override;

    // Resumes (logind) and zone changes (timedated) on the system bus; only
    // where one is there. Tests never ask.
    void watchSystemBus();

Q_SIGNALS:
    // The time zone is read anew before this is sent.
    void dayMayHaveTurned();

private Q_SLOTS:
    void prepareForSleep(bool sleeping);
    void timeDateChanged();

private:
    void arm();
    void timerFired();
    void turned();

    FileDescriptor timer_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace gw
