#include "httpfetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace gw::revscout {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::optional<int> parsePort(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

bool startsIgnoringCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && equalsIgnoringCase(text.substr(0, start.size()), start);
}

bool containsIgnoringCase(std::string_view text, std::string_view part)
{
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (equalsIgnoringCase(text.substr(i, part.size()), part))
            return true;
    return false;
}

using Clock = std::chrono::steady_clock;

// Silence that ends a body without length or chunks. libcurl looks in about
// once a second while nothing arrives, so the body ends one to two seconds
// after its last data: some servers keep the connection open after such a body.
constexpr std::chrono::milliseconds lengthlessBodySilence{1000};

// State shared by the transfer's callbacks.
struct Transfer {
    int fd = -1;
    std::int64_t bytes = 0;
    std::int64_t maxBytes = 0;
    bool accepted = false;
    bool tooLarge = false;
    bool writeFailed = false;
    bool interim = false;        // the current status line is a 1xx reply
    bool framed = false;         // the current reply has a length or chunks
    bool lengthlessBody = false; // headers done; the body runs to the end of the connection
    bool endedBySilence = false;
    std::chrono::milliseconds timeout{};
    const std::atomic<bool> *cancel = nullptr;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastSent = 0;
};

std::size_t onHeader(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const std::string_view line(data, size * count);
    t->lastActivity = Clock::now();
    // Interim replies have status lines of their own; the last one counts.
    if (line.starts_with("HTTP/")) {
        t->accepted =
            line.find("200") != std::string_view::npos || line.find("302") != std::string_view::npos;
        const std::size_t code = line.find(' ');
        t->interim = code != std::string_view::npos && code + 1 < line.size() && line[code + 1] == '1';
        t->framed = false;
        t->lengthlessBody = false;
    } else if (startsIgnoringCase(line, "content-length:") ||
               (startsIgnoringCase(line, "transfer-encoding:") && containsIgnoringCase(line, "chunked"))) {
        t->framed = true;
    } else if ((line == "\r\n" || line == "\n") && !t->interim) {
        t->lengthlessBody = !t->framed;
    }
    return size * count;
}

std::size_t onBody(char *data, std::size_t size, std::size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const std::size_t length = size * count;
    t->lastActivity = Clock::now();
    if (!t->accepted)
        return 0;
    if (t->bytes + static_cast<std::int64_t>(length) > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(t->fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            t->writeFailed = true;
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    t->bytes += static_cast<std::int64_t>(length);
    return length;
}

// Ends the transfer when the server has been silent for longer than the time-out,
// or ends a body without length or chunks after a short silence.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->cancel && t->cancel->load())
        return 1;
    const Clock::time_point now = Clock::now();
    if (sent != t->lastSent) {
        t->lastSent = sent;
        t->lastActivity = now;
    }
    if (t->lengthlessBody) {
        t->endedBySilence = now - t->lastActivity >= lengthlessBodySilence;
        return t->endedBySilence ? 1 : 0;
    }
    return now - t->lastActivity > t->timeout ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// Runs the request; the body goes to fd. Returns the bytes written, 0 on failure.
std::int64_t fetchInto(const HttpAddress &address, int fd, const FetchOptions &options)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return 0;

    // An empty "Host:" first removes libcurl's own Host line, so the lines go
    // out in the order of this list.
    curl_slist *raw = nullptr;
    for (const std::string &line : {std::string("Host:"), std::string("Accept: */*"),
                                    "Host: " + address.hostHeader(), std::string("Connection: close")}) {
        curl_slist *next = curl_slist_append(raw, line.c_str());
        if (!next) {
            curl_slist_free_all(raw);
            return 0;
        }
        raw = next;
    }
    std::unique_ptr<curl_slist, SlistDeleter> headers(raw);

    // Credentials are never taken from the address: only host and port go into the URL.
    const std::string origin =
        std::string(address.tls ? "https://" : "http://") + address.host + ":" + std::to_string(address.port);
    // Without a proxy the request line carries the path's bytes exactly as written
    // (blanks, "#", bytes above 127 included); a proxy needs an absolute target,
    // which libcurl builds from the URL as before.
    const bool proxied = proxyApplies(address);
    const std::string url = proxied ? origin + "/" + address.path : origin + "/";
    const std::string target = "/" + address.path;

    Transfer t;
    t.fd = fd;
    t.maxBytes = options.maxBodyBytes;
    t.timeout = options.timeout;
    t.cancel = options.cancel;

    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    if (!proxied) {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_REQUEST_TARGET, target.c_str());
    }
    curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.deadline.count()));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    // A proxy's reply to CONNECT is not the server's reply.
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);

    t.lastActivity = Clock::now();
    const CURLcode result = curl_easy_perform(c);
    const bool ended = result == CURLE_OK || (result == CURLE_ABORTED_BY_CALLBACK && t.endedBySilence);
    if (!ended || !t.accepted || t.tooLarge || t.writeFailed)
        return 0;
    return t.bytes;
}

} // namespace

std::string HttpAddress::hostHeader() const
{
    const int defaultPort = tls ? 443 : 80;
    const std::string written = userPart.empty() ? host : userPart + "@" + host;
    return port == defaultPort ? written : written + ":" + std::to_string(port);
}

namespace {

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// libcurl's reading of no_proxy: "*", or host names and domains separated by
// commas (or blanks); a leading "." is optional; case does not matter.
bool hostExempt(std::string_view host, std::string_view list)
{
    if (host.starts_with('[') && host.ends_with(']'))
        host = host.substr(1, host.size() - 2);
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find_first_of(", ", pos);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view entry = list.substr(pos, end - pos);
        pos = end + 1;
        if (entry == "*")
            return true;
        while (entry.starts_with('.'))
            entry.remove_prefix(1);
        if (entry.empty())
            continue;
        if (equalsIgnoringCase(host, entry))
            return true;
        if (host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
            equalsIgnoringCase(host.substr(host.size() - entry.size()), entry))
            return true;
    }
    return false;
}

} // namespace

bool proxyApplies(const HttpAddress &address)
{
    // libcurl reads http_proxy only in lower case (a CGI program's HTTP_PROXY is the client's header).
    std::string proxy = address.tls ? environment("https_proxy") : environment("http_proxy");
    if (proxy.empty() && address.tls)
        proxy = environment("HTTPS_PROXY");
    if (proxy.empty())
        proxy = environment("all_proxy");
    if (proxy.empty())
        proxy = environment("ALL_PROXY");
    if (proxy.empty())
        return false;
    std::string exempt = environment("no_proxy");
    if (exempt.empty())
        exempt = environment("NO_PROXY");
    return !hostExempt(address.host, exempt);
}

std::optional<HttpAddress> parseHttpAddress(std::string_view address)
{
    HttpAddress result;
    std::string_view rest = address;
    if (const std::size_t sep = address.find("://"); sep != std::string_view::npos) {
        result.tls = equalsIgnoringCase(address.substr(0, sep), "https");
        rest = address.substr(sep + 3);
    }
    result.port = result.tls ? 443 : 80;

    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos)
        result.path = std::string(rest.substr(slash + 1));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        result.userPart = std::string(authority.substr(0, at));
        authority.remove_prefix(at + 1);
    }

    std::string_view portText;
    bool hasPort = false;
    if (authority.starts_with('[')) { // IPv6 literal
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        result.host = std::string(authority.substr(0, close + 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return std::nullopt;
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.find(':');
        result.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
    }
    if (result.host.empty())
        return std::nullopt;
    if (hasPort) {
        const std::optional<int> port = parsePort(portText);
        if (!port)
            return std::nullopt;
        result.port = *port;
    }
    return result;
}

std::string addressFilePart(std::string_view address)
{
    if (address.starts_with('"'))
        address.remove_prefix(1);
    const std::size_t sep = address.find_last_of("/\\");
    std::string_view part = sep == std::string_view::npos ? address : address.substr(sep + 1);
    if (const std::size_t quote = part.find('"'); quote != std::string_view::npos)
        part = part.substr(0, quote);
    return std::string(part);
}

std::filesystem::path temporaryFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

bool initialiseNetwork()
{
    static const bool ready = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return false;
        std::atexit(&curl_global_cleanup);
        return true;
    }();
    return ready;
}

namespace {

// The temporary file of the fetch under way. A signal handler reads it, so it
// lives in a fixed buffer guarded by a lock-free flag.
char pendingPath[PATH_MAX];
std::atomic<bool> pendingSet{false};

void setPending(const char *path)
{
    pendingSet = false;
    const std::size_t n = std::min(std::strlen(path), sizeof pendingPath - 1);
    std::memcpy(pendingPath, path, n);
    pendingPath[n] = '\0';
    pendingSet = true;
}

void clearPending()
{
    pendingSet = false;
}

} // namespace

const char *fetchInProgressPath()
{
    return pendingSet ? pendingPath : "";
}

Loaded<FetchedFile> fetchToTemporaryFile(std::string_view address, const FetchOptions &options)
{
    const std::optional<HttpAddress> parsed = parseHttpAddress(address);
    const std::string filePart = addressFilePart(address);
    if (!parsed || filePart.empty() || !initialiseNetwork())
        return Status{StatusCode::Failed, std::string(address)};

    // mkostemp creates the file with O_EXCL, so an existing file or link is never followed.
    const std::string pattern = (temporaryFolder() / ("revscout-" + filePart + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd)
        return Status{StatusCode::Failed, std::string(address)};
    const std::filesystem::path path(name.data());
    setPending(name.data());

    std::int64_t bytes = fetchInto(*parsed, fd.get(), options);
    if (!fd.close())
        bytes = 0;
    if (bytes == 0) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        clearPending();
        return Status{StatusCode::Failed, std::string(address)};
    }
    // Still pending: the caller reads the file and then removes it.
    return FetchedFile{path, bytes};
}

void removeFetchedFile(const FetchedFile &file)
{
    std::error_code ignored;
    std::filesystem::remove(file.path, ignored);
    clearPending();
}

namespace {

void removePendingAndEnd(int signal)
{
    if (pendingSet)
        ::unlink(pendingPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void removeFetchedFileOnSignals()
{
    struct sigaction action {};
    action.sa_handler = removePendingAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace gw::revscout
