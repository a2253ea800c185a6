// A real HTTP server on 127.0.0.1 for the suites (one thread per
// connection): every request, its body read in full, goes to the handler,
// and the handler's answer goes back, whole or streamed in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace korvel::test {

struct HttpTestRequest {
    std::string method;
    std::string path;   // as the server decoded it
    std::string query;  // "?name=value&..." as the server decoded it, "" when none
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case

    // The header's value, "" when the request has none.
    std::string header(std::string_view name) const;
};

struct HttpTestResponse {
    // What a stream reader answers instead of a count.
    static constexpr long kStreamEnd = -1;
    static constexpr long kStreamError = -2;
    static constexpr uint64_t kUnknownSize = UINT64_MAX;

    unsigned status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body comes from here instead: up to `max` bytes at
    // `position`, answering their count, kStreamEnd or kStreamError. The
    // announced size is sent as the length (none when unknown: chunked).
    std::function<long(uint64_t position, char* buffer, size_t max)> stream;
    uint64_t announcedSize = kUnknownSize;
};

class HttpTestServer {
public:
    using Handler = std::function<HttpTestResponse(const HttpTestRequest&)>;

    // Listens on 127.0.0.1, or on the given IPv4 address of this machine.
    explicit HttpTestServer(Handler handler, const std::string& address = "127.0.0.1");
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool running() const { return daemon_ != nullptr; }
    uint16_t port() const { return port_; }
    // "http://ADDRESS:<port>" followed by the path.
    std::string url(const std::string& path) const;

private:
    Handler handler_;
    std::string address_;
    MHD_Daemon* daemon_ = nullptr;
    uint16_t port_ = 0;
};

}  // namespace korvel::test
