#include "desktop/dayturn.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace gw {

std::time_t nextLocalMidnight(std::time_t now)
{
    std::tm local{};
    if (!localtime_r(&now, &local))
        return now + 24 * 60 * 60;
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    return midnight > now ? midnight : now + 24 * 60 * 60;
}

DayTurnWatch::DayTurnWatch(QObject *parent) : QObject(parent)
{
    timer_.reset(::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK));
    if (!timer_)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(timer_.get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &DayTurnWatch::timerFired);
    arm();
}

DayTurnWatch::~DayTurnWatch() = default;

void DayTurnWatch::arm()
{
    if (!timer_)
        return;
    // The zone as it is now: glibc reads it anew only when asked.
    ::tzset();
    itimerspec when{};
    when.it_value.tv_sec = nextLocalMidnight(std::time(nullptr));
    ::timerfd_settime(timer_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr);
}

void DayTurnWatch::timerFired()
{
    // Midnight came, or the clock was set (the read then fails with ECANCELED).
    std::uint64_t expirations = 0;
    if (::read(timer_.get(), &expirations, sizeof expirations) < 0 && errno == EAGAIN)
        return;
    turned();
}

void DayTurnWatch::turned()
{
    arm();
    Q_EMIT dayMayHaveTurned();
}

void DayTurnWatch::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        turned();
}

void DayTurnWatch::timeDateChanged()
{
    turned();
}

void DayTurnWatch::watchSystemBus()
{
    // Connecting where no system bus runs would only wait and warn.
    const bool named = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    if (!named && !QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket")))
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                SLOT(prepareForSleep(bool)));
    bus.connect(QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                SLOT(timeDateChanged()));
}

} // namespace gw
