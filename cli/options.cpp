#include "cli/options.h"

#include <algorithm>

namespace gw::cli {

namespace {

constexpr int maxDays = 365; // a birthday is never further away

bool allDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<int> readDays(std::string_view text)
{
    if (!allDigits(text))
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
        if (value > maxDays)
            return maxDays;
    }
    return static_cast<int>(value);
}

Request error(std::string text)
{
    Request r;
    r.action = Action::Error;
    r.error = std::move(text);
    return r;
}

} // namespace

Request parseArguments(const std::vector<std::string_view> &arguments)
{
    Request request;
    bool upcoming = false;
    bool format = false;
    std::string_view other; // the first argument that is not ours
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (arg == "--help" || arg == "-h") {
            request.action = Action::Help;
            return request;
        }
        if (arg == "--version") {
            request.action = Action::Version;
            return request;
        }
        if (arg == "--upcoming" || arg.starts_with("--upcoming=")) {
            upcoming = true;
            std::string_view value;
            if (arg.size() > 10)
                value = arg.substr(11);
            else if (i + 1 < arguments.size() && allDigits(arguments[i + 1]))
                value = arguments[++i];
            else
                continue;
            request.days = readDays(value);
            if (!request.days)
                return error("--upcoming takes a number of days, not \"" + std::string(value) + "\"");
            continue;
        }
        if (arg == "--format" || arg.starts_with("--format=")) {
            std::string_view value;
            if (arg.size() > 8)
                value = arg.substr(9);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            if (value != "tsv")
                return error("--format knows only tsv, not \"" + std::string(value) + "\"");
            format = true;
            request.tsv = true;
            continue;
        }
        if (other.empty())
            other = arg;
    }
    if (format && !upcoming)
        return error("--format=tsv goes with --upcoming");
    if (upcoming && !other.empty())
        return error("--upcoming does not go with \"" + std::string(other) + "\"");
    request.action = upcoming ? Action::Upcoming : Action::StartWindow;
    return request;
}

std::string helpText()
{
    std::string text = "Usage: gladwick [OPTION]...\n"
                       "A personal birthday calendar. Without options it opens the birthday list.\n\n";
    std::size_t width = 0;
    std::vector<std::string> names;
    for (const OptionRow &o : optionTable) {
        std::string name(o.name);
        if (!o.value.empty())
            name += o.valueOptional ? " [" + std::string(o.value) + "]" : "=" + std::string(o.value);
        width = std::max(width, name.size());
        names.push_back(std::move(name));
    }
    // Help texts wrapped at 79 columns, continued under their first word.
    const std::size_t indent = width + 4;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string line = "  " + names[i] + std::string(width - names[i].size() + 2, ' ');
        std::string_view help = optionTable[i].help;
        while (!help.empty()) {
            std::size_t cut = help.size();
            if (line.size() + help.size() > 79) {
                cut = help.rfind(' ', 79 - line.size());
                if (cut == std::string_view::npos || cut == 0)
                    cut = help.find(' ');
            }
            line += help.substr(0, cut);
            help = cut < help.size() ? help.substr(cut + 1) : std::string_view();
            text += line + "\n";
            line = std::string(indent, ' ');
        }
    }
    text += "\nQt's own options (-platform, -style, -session, ...) go to the window as given.\n"
            "Exit status: 0 when all went well, 1 on an error, told in one line on stderr.\n";
    return text;
}

std::string versionText()
{
    return "gladwick " GLADWICK_VERSION "\n";
}

} // namespace gw::cli
