#pragma once
// Fetching one address into a temporary file with libcurl. The request is
// exactly: "GET /<path> HTTP/1.1", "Accept: */*", "Host: <host>[:port]",
// "Connection: close", the path's bytes as the address gives them. A reply is
// taken when its status line holds "200" or "302"; redirections are not followed.

#include "core/files.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gw::revscout {

struct FetchOptions {
    // How long connecting, sending and each wait for reply data may take.
    std::chrono::milliseconds timeout{10000};
    // The whole fetch from the request on, whatever arrives: a server that
    // drips a byte now and then cannot hold the checker.
    std::chrono::milliseconds deadline{30000};
    // Set from another thread to end the fetch early (as a failure).
    const std::atomic<bool> *cancel = nullptr;
    // A larger body is a failed fetch: a broken or hostile server cannot fill the disk.
    std::int64_t maxBodyBytes = 1024 * 1024;
};

// The parts of an address "scheme://[user@]host[:port]/path"; nothing when it has
// no host or an unusable port. Only "https" (any case) means TLS; every other
// scheme is plain HTTP.
struct HttpAddress {
    bool tls = false;
    std::string userPart; // before an "@": part of the Host line, never sent as credentials
    std::string host;     // what is connected to
    int port = 80;
    std::string path; // after the "/" that follows the host, as written; may hold a query

    // The host as the address writes it (with "user@"), with ":port" unless it is
    // the scheme's default.
    std::string hostHeader() const;
};
std::optional<HttpAddress> parseHttpAddress(std::string_view address);

// The text after the last "/" or "\"; a double quote at the very start of the
// address is skipped and a later one ends the part.
std::string addressFilePart(std::string_view address);

// $TMPDIR, else /tmp.
std::filesystem::path temporaryFolder();

// Initialises the network layer once per process; false when it cannot be used.
bool initialiseNetwork();

// Does a proxy from the environment (http_proxy, https_proxy, all_proxy, no_proxy,
// as libcurl reads them) apply to the address?
bool proxyApplies(const HttpAddress &address);

struct FetchedFile {
    std::filesystem::path path;
    std::int64_t bytes = 0; // body bytes written, at least 1
};

// Removes a fetched file once it has been read.
void removeFetchedFile(const FetchedFile &file);

// The temporary file of the fetch under way or not yet removed (empty text when none).
const char *fetchInProgressPath();

// SIGTERM, SIGINT and SIGHUP remove the temporary file of a fetch under way,
// then end the process as the signal would.
void removeFetchedFileOnSignals();

// Fetches the address into a new file in the temporary folder whose name holds
// the address's file part; the file is created exclusively, never through an
// existing file or link. A body without length or chunks ends with the
// connection or after one to two seconds without data. On failure (no
// connection, a refused status, an empty, too large or cut-off body, a
// time-out, the deadline, an address without file part) nothing is left behind
// and the status is Failed.
Loaded<FetchedFile> fetchToTemporaryFile(std::string_view address, const FetchOptions &options);

} // namespace gw::revscout
