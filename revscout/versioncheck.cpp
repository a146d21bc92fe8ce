#include "versioncheck.h"

#include "core/textrules.h"

#include <thread>

namespace gw::revscout {

void CheckReporter::showStep(int, int) {}
void CheckReporter::showStop(int) {}

std::chrono::milliseconds stepPauseDuration(const CheckerSession &session)
{
    return session.automatic() ? session.pacing.automaticStep : session.pacing.interactiveStep;
}

void stepPause(const CheckerSession &session)
{
    const auto pause = stepPauseDuration(session);
    if (pause.count() > 0)
        std::this_thread::sleep_for(pause);
}

namespace {

// Reads a fetched file into its table and deletes it; false when it cannot be read.
template <std::size_t N>
bool takeFetchedFile(const CheckerSession &session, const FetchedFile &file, TextTable<N> &table)
{
    const Loaded<std::string> bytes = session.readFetched(file.path);
    if (!bytes) {
        removeFetchedFile(file);
        return false;
    }
    table = tableFromBytes<N>(*bytes);
    stepPause(session);
    removeFetchedFile(file);
    return true;
}

} // namespace

bool runCheck(CheckerSession &session, CheckReporter &reporter)
{
    auto step = [&](int phase, int percent) {
        reporter.showStep(phase, percent);
        stepPause(session);
    };
    auto stop = [&](int code) {
        reporter.showStop(code);
        return false;
    };

    step(0, 0);
    if (!initialiseNetwork())
        return stop(stopNetwork);

    step(1, 20);
    const Loaded<FetchedFile> versionFile =
        fetchToTemporaryFile(session.local[local::versionFileAddress], session.fetch);
    if (!versionFile)
        return stop(stopVersionFetch);

    step(2, 40);
    if (!takeFetchedFile(session, *versionFile, session.published))
        return stop(stopVersionRead);

    step(3, 60);
    const std::string &publishedVersion = session.published[published::version];
    if (!isValidPublishedVersion(publishedVersion))
        return stop(stopVersionInvalid);

    step(4, 80);
    if (!(readNumber(session.local[local::installedVersion]) < readNumber(publishedVersion)))
        return stop(stopUpToDate);

    if (!session.hasChangeList())
        return true;

    step(5, 90);
    const Loaded<FetchedFile> changeFile =
        fetchToTemporaryFile(session.published[published::changeListAddress], session.fetch);
    if (!changeFile)
        return stop(stopChangeListFetch);

    step(6, 95);
    if (!takeFetchedFile(session, *changeFile, session.changes))
        return stop(stopChangeListRead);
    return true;
}

} // namespace gw::revscout
