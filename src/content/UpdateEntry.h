// One file of an update run: where it comes from, where it goes, what the
// list says of it and what the check found on the card.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

enum class UpdateKind : uint32_t { File = 1, Voice = 2, Map = 3, AlertList = 4 };

// A release of a file, "major.minor"; 0.0 when unknown.
struct FileVersion {
    uint16_t majorNumber = 0;
    uint16_t minorNumber = 0;
    bool operator==(const FileVersion&) const = default;
    // Reads "%hu.%hu"; false, leaving `out` alone, when the text is not two
    // numbers.
    static bool parse(const std::string& text, FileVersion& out);
};

struct UpdateEntry {
    static constexpr uint16_t kNoCountry = 65535;

    UpdateKind kind = UpdateKind::File;
    uint32_t sequence = 0;
    std::string address;
    std::string localPath;
    std::string name;
    bool folderEntry = false;
    bool essential = false;
    bool exists = false;
    bool listed = false;
    bool updateOnly = false;
    bool needsDownload = false;
    bool downloaded = false;
    bool transferring = false;
    bool verifyPending = false;
    bool giveUp = false;
    // Failed verifications and failed transfers of this run.
    uint16_t retries = 0;
    std::string version;
    // The release the checked file's header names (archives and maps); 0.0
    // when the check read none.
    FileVersion checkedVersion;
    std::string checksum;
    // 2: the local file could not be opened.
    uint32_t errorKind = 0;
    int32_t errorCode = 0;
    std::string productName;
    uint32_t productId = 0;
    bool resume = false;
    uint64_t size = 0;
    uint64_t localSize = 0;
    uint64_t replaced = 0;
    uint64_t toDownload = 0;
    uint32_t transferChecksum = 0;
    // Maps: provider, region, map, date.
    std::string provider;
    std::string region;
    std::string map;
    std::string date;
    // Voices: language code, display name, flag image address and file patterns.
    std::string code;
    std::string voiceName;
    std::string flagAddress;
    std::string flagFile;
    // Alert lists.
    uint32_t creationDate = 0;
    uint32_t recordCount = 0;
    uint16_t countryCode = kNoCountry;
    // Set by the store and voice lists: the user wants this file.
    bool selected = false;
    bool localeMatched = false;

    // The bytes the download adds and the bytes of the local file it frees.
    void computeSizes();
    // The version marker is always fetched, so that a run that changed
    // anything leaves the marker of its release behind.
    void markVersionMarker();
};

}  // namespace korvel
