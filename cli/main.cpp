// The installed `gladwick` command: answers --help, --version and --upcoming
// without loading Qt, and becomes the window program beside it for the rest.
#include "cli/options.h"
#include "cli/upcoming.h"
#include "core/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int failWith(const std::string &line)
{
    std::fprintf(stderr, "gladwick: %s\n", line.c_str());
    return 1;
}

int startWindow(const std::string &folder, int argc, char **argv)
{
    const std::string program = folder + "/Gladwick";
    std::vector<char *> arguments(argv, argv + argc);
    arguments[0] = const_cast<char *>(program.c_str());
    arguments.push_back(nullptr);
    ::execv(program.c_str(), arguments.data());
    return failWith("cannot start " + program + ": " + std::strerror(errno));
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const gw::cli::Request request = gw::cli::parseArguments(arguments);
    switch (request.action) {
    case gw::cli::Action::Help:
        std::fputs(gw::cli::helpText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case gw::cli::Action::Version:
        std::fputs(gw::cli::versionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case gw::cli::Action::Error:
        return failWith(request.error + ". See gladwick --help.");
    case gw::cli::Action::Upcoming: {
        gw::cli::UpcomingRun run;
        run.env = gw::processEnvironment();
        run.programFolder = gw::ownProgramFolder();
        run.today = gw::today();
        run.days = request.days;
        run.tsv = request.tsv;
        const gw::cli::UpcomingResult result = gw::cli::runUpcoming(run);
        if (result.exitCode != 0)
            return failWith(result.error);
        // One write of its own: stdio would first ask what standard output is and buffer it.
        return gw::writeAll(STDOUT_FILENO, result.out)
                   ? 0
                   : failWith(std::string("cannot write: ") + std::strerror(errno));
    }
    case gw::cli::Action::StartWindow:
        break;
    }
    const std::string folder = gw::ownProgramFolder();
    if (folder.empty())
        return failWith("cannot find its own folder");
    return startWindow(folder, argc, argv);
}
