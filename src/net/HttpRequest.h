// One request waiting in the client's queue, and the options of a download
// (a GET handed to the listener uses only followRedirects).
#pragma once

#include <string>

#include "net/HttpListener.h"

namespace korvel {

// A download is written under its path with this suffix and takes its own
// name only once whole, so that no reader takes a partial file for a whole one.
constexpr const char* kPartialFileSuffix = ".part";

struct HttpDownloadOptions {
    bool followRedirects = false;
    // Ask for the headers only, to learn the Content-Length; no file is written.
    bool headersOnly = false;
    // Continue the partial file of an earlier attempt where it ends, and keep
    // this attempt's partial file when it fails (unless its bytes were refused).
    bool resume = false;
    // Report success with onFileSaved (path and checksum) instead of onFileCompleted.
    bool reportPath = false;
    // Let the requester check the file as it arrives (onFileCheckpoint).
    bool checkpoints = false;
};

struct HttpRequest {
    enum Kind : int { kDownload = 0, kHeadersOnly = 1, kStream = 2 };

    Kind kind = kDownload;
    std::string url;
    std::string path;
    HttpRequester requester;
    HttpDownloadOptions options;
};

}  // namespace korvel
