#include "core/xdgfolders.h"

#include "core/files.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace gw {

EnvironmentLookup processEnvironment()
{
    return [](const char *name) -> const char * { return std::getenv(name); };
}

std::string cleanPath(const std::string &path)
{
    if (path.empty())
        return {};
    const bool absolute = path.front() == '/';
    std::vector<std::string_view> parts;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A leading ".." stays, as QDir::cleanPath keeps it.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        out += parts[i];
    }
    return out.empty() ? std::string(".") : out;
}

namespace {

std::string variable(const EnvironmentLookup &env, const char *name)
{
    const char *value = env(name);
    return value ? std::string(value) : std::string();
}

// The folder that holds user-dirs.dirs: XDG_CONFIG_HOME as it is (even when
// relative), else home + "/.config", as the desktop's resolver reads it.
std::string userDirsFolder(const EnvironmentLookup &env)
{
    const std::string xdg = variable(env, "XDG_CONFIG_HOME");
    return xdg.empty() ? homeFolder(env) + "/.config" : xdg;
}

// Lines like XDG_DOCUMENTS_DIR="$HOME/Documents"; the last one counts.
std::string documentsEntry(const std::string &bytes, const std::string &home)
{
    static constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    std::string result;
    bool found = false;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        start = end + 1;
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.starts_with(key))
            continue;
        std::string_view value = line.substr(key.size());
        if (value.size() > 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Only "$HOME/..." and absolute paths, as the XDG rule has it: anything
        // else ("~/Docs", "${HOME}/Docs", "Docs") would name a folder relative
        // to wherever the program runs. Those mean the home folder.
        std::string path = home;
        if (value == "$HOME" || value.starts_with("$HOME/"))
            path = home + std::string(value.substr(5));
        else if (value.starts_with('/'))
            path = std::string(value);
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        result = std::move(path);
        found = true;
    }
    return found ? result : std::string();
}

} // namespace

std::string homeFolder(const EnvironmentLookup &env)
{
    const std::string home = variable(env, "HOME");
    return home.empty() ? std::string("/") : cleanPath(home);
}

std::string settingsBaseFolder(const EnvironmentLookup &env)
{
    const std::string xdg = variable(env, "XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/')
        return cleanPath(xdg);
    return cleanPath(homeFolder(env) + "/.config");
}

std::string documentsFolder(const EnvironmentLookup &env)
{
    const std::string home = homeFolder(env);
    std::string path;
    if (const auto bytes = readFileBytes(userDirsFolder(env) + "/user-dirs.dirs"))
        path = documentsEntry(*bytes, home);
    if (path.empty())
        path = home + "/Documents";
    if (path.back() != '/')
        path += '/';
    return path;
}

} // namespace gw
