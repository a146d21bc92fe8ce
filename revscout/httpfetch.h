#pragma once
// Fetching one address into a temporary file with libcurl. The request is
// exactly: "GET /<path> HTTP/1.1", "Accept: */*", "Host: <host>[:port]",
// "Connection: close". A reply is taken when its status line holds "200" or
// "302"; redirections are not followed.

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
    // A larger body is a failed fetch: a broken or hostile server cannot fill the disk.
    std::int64_t maxBodyBytes = 1024 * 1024;
};

// The parts of an address "scheme://host[:port]/path"; nothing when it has no host
// or an unusable port. Only "https" (any case) means TLS; every other scheme is plain HTTP.
struct HttpAddress {
    bool tls = false;
    std::string host;
    int port = 80;
    std::string path; // after the "/" that follows the host; may hold a query

    std::string hostHeader() const; // host, with ":port" unless it is the scheme's default
};
std::optional<HttpAddress> parseHttpAddress(std::string_view address);

// The text after the last "/" or "\"; a double quote at the very start of the
// address is skipped and a later one ends the part.
std::string addressFilePart(std::string_view address);

// $TMPDIR, else /tmp.
std::filesystem::path temporaryFolder();

// Initialises the network layer once per process; false when it cannot be used.
bool initialiseNetwork();

struct FetchedFile {
    std::filesystem::path path; // empty when nothing was stored
    std::int64_t bytes = 0;     // body bytes written; 0 means failure
};

// Fetches the address into a new file in the temporary folder whose name holds
// the address's file part; the file is created exclusively, never through an
// existing file or link. A body without length or chunks ends with the
// connection or after one to two seconds without data. On failure (no
// connection, a refused status, an empty, too large or cut-off body, a
// time-out, an address without file part) nothing is left behind and bytes is 0.
FetchedFile fetchToTemporaryFile(std::string_view address, const FetchOptions &options);

} // namespace gw::revscout
