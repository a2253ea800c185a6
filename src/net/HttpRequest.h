// One request waiting in the client's queue, and the options of a download
// (a GET handed to the listener uses only followRedirects).
#pragma once

#include <cstdint>
#include <string>

#include "net/HttpListener.h"

namespace korvel {

// What a download into a file is. Each kind is bounded by the largest file
// it can be: a server that sends without end fails the download at that
// size, and its file goes, rather than filling the disk.
enum class DownloadKind {
    Feed,     // a favourites or traffic feed
    List,     // an update list or a catalogue
    Image,    // a picture of a store's product
    Content,  // a map, a voice, a program update
};
int64_t downloadLimit(DownloadKind kind);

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
    // Bounds the file's size (downloadLimit).
    DownloadKind kind = DownloadKind::List;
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
