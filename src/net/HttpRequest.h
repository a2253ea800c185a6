// One request waiting in the client's queue, and the options of a download
// (a GET handed to the listener uses only followRedirects).
#pragma once

#include <string>

#include "net/HttpListener.h"

namespace korvel {

struct HttpDownloadOptions {
    bool followRedirects = false;
    // Ask for the headers only, to learn the Content-Length; no file is written.
    bool headersOnly = false;
    // Continue a partial file where it ends.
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
