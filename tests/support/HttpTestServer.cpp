/*
 * Runs a libmicrohttpd daemon and passes each request to one handler. handle() is called several
 * times per request: it first collects method, path, headers and arguments, then gathers the body,
 * and finally asks the handler and queues its answer through responseOf(). Between these calls the
 * request lives on the heap behind the connection's state pointer. Connections have their own
 * threads, so the handler can run on several at once.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace korvel::test {

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char may hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The names are lowered here and again in HttpTestRequest::header(), so lookups ignore case. A
// header sent twice keeps its last value.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* name, const char* value) {
    static_cast<HttpTestRequest*>(cls)->headers[lowerCase(name)] = value != nullptr ? value : "";
    return MHD_YES;
}

// Rebuilds the query one argument at a time: a=1 then b=2 gives "?a=1", then "?a=1&b=2". An
// argument without a value still gets its "=".
MHD_Result collectArgument(void* cls, MHD_ValueKind, const char* name, const char* value) {
    std::string& query = static_cast<HttpTestRequest*>(cls)->query;
    query += std::string(query.empty() ? "?" : "&") + name + "=" + (value != nullptr ? value : "");
    return MHD_YES;
}

using StreamReader = std::function<long(uint64_t, char*, size_t)>;

ssize_t readStream(void* cls, uint64_t position, char* buffer, size_t max) {
    const long n = (*static_cast<StreamReader*>(cls))(position, buffer, max);
    // The end mark is itself negative, so it must be tested before the general check: -1 ends the
    // body normally, -2 falls through to the error.
    if (n == HttpTestResponse::kStreamEnd) return MHD_CONTENT_READER_END_OF_STREAM;
    if (n < 0) return MHD_CONTENT_READER_END_WITH_ERROR;
    return static_cast<ssize_t>(n);
}

void freeStream(void* cls) {
    delete static_cast<StreamReader*>(cls);
}

MHD_Response* responseOf(HttpTestResponse& answer) {
    MHD_Response* response = nullptr;
    if (answer.stream) {
        const uint64_t size =
            answer.announcedSize == HttpTestResponse::kUnknownSize ? MHD_SIZE_UNKNOWN : answer.announcedSize;
        // The reader moves to the heap because the library pulls the body after handle() has
        // returned and the answer is gone; freeStream() deletes it together with the response.
        response = MHD_create_response_from_callback(size, 1024, &readStream,
                                                     new StreamReader(std::move(answer.stream)), &freeStream);
    } else {
        // The copy is needed because the body belongs to the answer, a local of handle() that dies
        // before the data is sent.
        response = MHD_create_response_from_buffer(answer.body.size(), answer.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    return response;
}

// A connection closed before its request completed leaves the request behind.
void dropRequest(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    // After a request that was answered the state is already null, and the delete does nothing.
    delete static_cast<HttpTestRequest*>(*state);
    *state = nullptr;
}

MHD_Result handle(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char* uploadData, size_t* uploadSize, void** state) {
    // The first call for a request brings no body; returning MHD_YES without a response asks the
    // library to go on.
    if (*state == nullptr) {
        auto request = std::make_unique<HttpTestRequest>();
        request->method = method;
        request->path = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, request.get());
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectArgument, request.get());
        *state = request.release();
        return MHD_YES;
    }
    auto* request = static_cast<HttpTestRequest*>(*state);
    // Setting the size to zero tells the library that the whole piece was taken; a later call with
    // size zero marks the end of the body.
    if (*uploadSize != 0) {
        request->body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    HttpTestResponse answer = (*static_cast<HttpTestServer::Handler*>(cls))(*request);
    // Deleted and cleared together, so that dropRequest() does not free the request a second time.
    delete request;
    *state = nullptr;
    MHD_Response* response = responseOf(answer);
    const MHD_Result result = MHD_queue_response(connection, answer.status, response);
    // Gives up only this function's reference; a queued response holds its own until it has been
    // sent.
    MHD_destroy_response(response);
    return result;
}

}  // namespace

std::string HttpTestRequest::header(std::string_view name) const {
    const auto found = headers.find(lowerCase(name));
    return found != headers.end() ? found->second : std::string();
}

HttpTestServer::HttpTestServer(Handler handler, const std::string& address)
    : handler_(std::move(handler)), address_(address) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which is read back once the daemon runs. An address
    // that does not parse leaves running() false and the port 0.
    socketAddress.sin_port = 0;
    if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1) return;
    // The daemon keeps the address of handler_, so the object has to stay in place while it runs.
    daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr, nullptr,
                               &handle, &handler_, MHD_OPTION_SOCK_ADDR, &socketAddress, MHD_OPTION_NOTIFY_COMPLETED,
                               &dropRequest, nullptr, MHD_OPTION_END);
    if (daemon_ != nullptr) port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
}

HttpTestServer::~HttpTestServer() {
    // Stopping comes before the members are destroyed, as the connection threads still use
    // handler_.
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
}

std::string HttpTestServer::url(const std::string& path) const {
    return "http://" + address_ + ":" + std::to_string(port_) + path;
}

}  // namespace korvel::test
