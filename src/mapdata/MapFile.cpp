/*
 * Opens one map file, checks its header and section chain, and then finds and reads sections on
 * request. open() takes a page owner id, and parseHeader() works through the header in file order,
 * since most steps start where the one before left the reader. A refusal goes through reject(),
 * which closes the map but leaves the texts read so far. Section lookups share walkSections(),
 * which has a reader of its own over the common file_; whole-section and whole-file reads open a
 * separate File on path_ instead.
 */
#include "mapdata/MapFile.h"

#include "core/Publications.h"
#include "mapdata/NameDictionary.h"
#include "mapdata/NameTable.h"

#include "core/io/XmlElementWalk.h"
#include "core/text/TextFold.h"
#include "datafile/PageCache.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace korvel {

namespace {

constexpr size_t kHeaderTextBound = 512;
// Bytes read per step of verifyChecksum(), which looks at cancel and reports progress once per
// block.
constexpr uint32_t kChecksumBlock = 4096;

// Kept as static arrays because ChecksumProgress stores only a pointer to the status, which has to
// stay valid after the check has returned.
const char kChecking[] = "Checking...";
const char kDamaged[] = "Map file may be damaged!";
const char kFailed[] = "Failed!";
const char kInterrupted[] = "Interrupted!";
const char kOk[] = "Map file is ok!";
const char kUnreadable[] = "Map file cannot be read!";

std::string versionText(uint16_t major, uint16_t minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace

// info_ exists from the start, so info() can be called on a map that was never opened.
MapFile::MapFile() : info_(std::make_unique<MapInfo>()) {}

// Closing has to happen here, while file_ and the name objects still exist; the base class
// destructor runs after they are gone.
MapFile::~MapFile() {
    close();
}

// Run by open() and not by close(), because reject() closes the map too and the texts and country
// lists read until then have to outlast that.
void MapFile::resetHeader() {
    sizeDiffers_ = false;
    unreadable_ = false;
    versionMajor_ = versionMinor_ = kNoVersion;
    drawGrid_ = &grids_[0];
    grids_[0] = grids_[1] = GridDescriptor();
    countries_.clear();
    neighbourCountries_.clear();
    speedsInMph_ = trafficSide_ = false;
    addressFlags_ = 0;
    origins_[0] = origins_[1] = MapOrigin();
    origins_[1].reserved = 100;
    poiPhotoSectionOffset_ = 0xFFFFFFFF;
    poiPhotoSectionLength_ = 0;
    registryFlags = 0;
    groupNameBound = 0;
    description_.clear();
    isoCode_.clear();
    packageCode_.clear();
    releaseText_.clear();
    reservedText_.clear();
    countryCodeText_.clear();
    countryCodeTextMade_ = false;
    laneSectionOffset_ = laneSectionLength_ = laneHeaderValue1_ = laneHeaderValue2_ = 0;
    laneHeaderByte1_ = laneHeaderByte2_ = 0;
    // Replaces the object, so a reference taken from info() before this call is no longer valid.
    info_ = std::make_unique<MapInfo>();
}

// Called by the destructor, open() and reject(), so it has to work on a map that is already closed
// or only half opened; fileId_ tells whether there is an owner id to give back. The parsed header
// fields are left as they are.
void MapFile::close() {
    // Give our own page back before the purge so that no stale reference
    // to a slot outlives the map.
    detach();
    {
        std::lock_guard<std::mutex> names(namesLock_);
        dictionary_.reset();
        nameTable_.reset();
    }
    if (fileId_ >= 0) {
        {
            // The pages go before the id does: whichever map gets this id next must not find pages
            // of this one under it.
            std::lock_guard<std::mutex> guard(PageCache::lock());
            if (PageCache* cache = published().pageCache) {
                cache->purgeOwner(fileId_);
            }
        }
        PageCache::releaseFileId(this);
        fileId_ = -1;
    }
    file_.close();
    path_.clear();
    fileName_.clear();
}

// Returns false in every case, so a check can end with "return reject(...)". Only the version is
// withdrawn besides closing; sizeDiffers_ and unreadable_ keep what the caller set.
bool MapFile::reject(const std::string& reason) {
    lastError_ = reason;
    close();
    versionMajor_ = versionMinor_ = kNoVersion;
    return false;
}

bool MapFile::open(const std::string& path) {
    close();
    resetHeader();
    lastError_.clear();
    path_ = path;
    if (!file_.openRandom(path)) {
        unreadable_ = true;
        return reject("cannot open " + path + ": " + file_.openError());
    }
    fileId_ = PageCache::acquireFileId(this);
    if (fileId_ < 0) {
        return reject("too many map files are open");
    }
    reopen(&file_, fileId_, 0);
    return parseHeader();
}

bool MapFile::parseHeader() {
    rewind();
    const uint16_t magic = readUint16();
    if (failed()) {
        return reject(MapReader::lastError());
    }
    if (magic != kMapMagic) {
        return reject("not a map file (no map magic)");
    }
    headerWord_ = readUint16();
    directoryOffset_ = readUint32();
    fileSize_ = readUint32();
    if (failed()) {
        return reject(MapReader::lastError());
    }
    const uint64_t realSize = file_.size();
    skip(4);  // the whole-file checksum
    versionMajor_ = readMbUint16();
    versionMinor_ = readMbUint16();
    if (failed()) {
        return reject(MapReader::lastError());
    }
    // 2.3 is the oldest version accepted: 2.2 and 1.9 are refused, 3.0 passes.
    if (versionMajor_ < 2 || (versionMajor_ == 2 && versionMinor_ < 3)) {
        return reject("map version " + versionText(versionMajor_, versionMinor_) + " is older than 2.3");
    }
    for (GridDescriptor& grid : grids_) {
        grid.minX = readMbInt32();
        grid.minY = readMbInt32();
        grid.maxX = readMbInt32();
        grid.maxY = readMbInt32();
        grid.cellWidth = readMbUint32();
        grid.cellHeight = readMbUint32();
        grid.rows = readMbUint32();
        grid.columns = readMbUint32();
        grid.indexOffset = readUint32();
    }
    // The digest covers the bytes from here to the end of the country lists, so this has to be
    // taken right after the grid fields.
    signedStart_ = tell();
    if (!readHeaderTexts() || !readCountryLists()) {
        return false;
    }
    if (realSize != fileSize_) {
        // Cut short or grown: nothing past the header is trusted, but its
        // names stay for the list of installed maps.
        sizeDiffers_ = true;
        return reject("stored file size " + std::to_string(fileSize_) + " differs from the real size " +
                      std::to_string(realSize));
    }
    const uint32_t digestOffset = tell();
    if (!verifySignature(digestOffset)) {
        return false;
    }
    // The digest lies between the country lists and the fields below. verifySignature() reads it
    // from the file directly, so the reader still has to be moved past it.
    seek(digestOffset + kMapDigestLength);
    trafficSide_ = readMbUint16() != 0;
    addressFlags_ = readMbUint16();
    for (MapOrigin& origin : origins_) {
        origin.y = readMbInt32();
        origin.x = readMbInt32();
        origin.reserved = readMbUint32();
    }
    speedsInMph_ = readMbInt32() != 0;
    if (failed()) {
        return reject(MapReader::lastError());
    }
    if (!grids_[0].isValid()) {
        return reject("overview grid descriptor is not valid");
    }
    if (!grids_[1].isValid()) {
        return reject("detail grid descriptor is not valid");
    }
    // Visits every section once, so that damage anywhere in the chain refuses the map here. Later
    // lookups such as findSection() do not look at the result of the walk.
    if (!walkSections([](const MapSection&) { return true; })) {
        return reject("section chain is damaged");
    }
    readExtraHeader();
    if (failed()) {
        return reject(MapReader::lastError());
    }
    return true;
}

bool MapFile::readHeaderTexts() {
    // This is the order in the file, which differs from the order of the fields in the class. Maps
    // without the reserved text end after the fourth.
    std::string* texts[] = {&description_, &packageCode_, &releaseText_, &isoCode_, &reservedText_};
    const size_t count = mapHasReservedText(versionMajor_, versionMinor_) ? 5 : 4;
    char buffer[kHeaderTextBound];
    for (size_t i = 0; i < count; ++i) {
        readString(buffer, sizeof buffer);
        *texts[i] = buffer;
        if (failed()) {
            return reject(MapReader::lastError());
        }
        if (tell() > kMapHeaderLimit) {
            return reject("header texts run beyond byte " + std::to_string(kMapHeaderLimit));
        }
    }
    return true;
}

// Two lists of 16-bit codes ended by 0; the first entry of the first list is
// taken even when it is 0 (the base map).
bool MapFile::readCountryLists() {
    // The codes 0, 49, 0, 33, 0 give countries {0, 49} and neighbours {33}: the first 0 is kept
    // because the list is still empty, the later ones end a list. After success the first list
    // therefore has at least one entry, while the neighbours may be empty.
    align(kCountryListAlignment);
    std::vector<uint16_t>* lists[] = {&countries_, &neighbourCountries_};
    for (std::vector<uint16_t>* list : lists) {
        for (;;) {
            const uint16_t code = readUint16();
            if (failed()) {
                return reject(MapReader::lastError());
            }
            if (tell() > kMapHeaderLimit) {
                return reject("country lists run beyond byte " + std::to_string(kMapHeaderLimit));
            }
            if (code == 0 && !(list == &countries_ && list->empty())) {
                break;
            }
            list->push_back(code);
        }
    }
    return true;
}

// The header never reaches beyond its first 512 bytes.
bool MapFile::verifySignature(uint32_t digestOffset) {
    const uint32_t span = digestOffset - signedStart_;
    if (span > kMapMaxSignedSpan) {
        return reject("signed header span of " + std::to_string(span) + " bytes exceeds " +
                      std::to_string(kMapMaxSignedSpan));
    }
    // Has to come before the comparison below, which reads the stored digest at digestOffset
    // inside the header buffer.
    if (digestOffset + kMapDigestLength > kMapHeaderLimit) {
        return reject("header digest ends beyond byte " + std::to_string(kMapHeaderLimit));
    }
    uint8_t header[kMapHeaderLimit];
    int64_t got = -1;
    {
        // file_ has one position, shared with the readers that work through the page cache, so the
        // seek and the read must stay together under the cache lock.
        std::lock_guard<std::mutex> guard(PageCache::lock());
        if (file_.seekTo(0) >= 0) {
            got = file_.read(header, sizeof header);
        }
    }
    if (got != static_cast<int64_t>(sizeof header)) {
        return reject("file is shorter than its " + std::to_string(kMapHeaderLimit) + "-byte header");
    }
    uint8_t digest[kMapDigestLength];
    mapHeaderDigest(header, signedStart_, digestOffset, digest);
    if (std::memcmp(digest, header + digestOffset, kMapDigestLength) != 0) {
        return reject("header signature does not match");
    }
    return true;
}

// Steps from one section header to the next, starting at directoryOffset_. True means that the
// chain ended properly or that visit stopped it, so a caller that needs to know which has to note
// it in visit. A closed map answers false without a visit.
bool MapFile::walkSections(const std::function<bool(const MapSection&)>& visit) const {
    if (fileId_ < 0) {
        return false;
    }
    // A local reader leaves the position of the map's own reader alone, which parseHeader() relies
    // on and which lets this method be const.
    MapReader reader(&file_, fileId_, 0);
    uint64_t position = directoryOffset_;
    while (position < fileSize_) {
        reader.seek(static_cast<uint32_t>(position));
        MapSection section;
        section.id = reader.readMbUint32();
        section.length = reader.readMbUint32();
        if (reader.failed()) {
            return false;
        }
        const uint64_t body = alignUp(reader.tell(), kSectionAlignment);
        // Added in 64 bits, so a huge length cannot wrap round. In a file of 700 bytes, a body at
        // 600 may be 100 long but not 101.
        if (body + section.length > fileSize_) {
            return false;
        }
        section.offset = static_cast<uint32_t>(body);
        if (!visit(section)) {
            return true;
        }
        // The next header follows the body directly; only bodies are aligned. The position grows
        // with each step, even for an empty section, so the walk ends.
        position = body + section.length;
    }
    return true;
}

// Zero can stand for "absent" because a body lies behind its own header and so never starts at 0.
// A missing section also stores length 0. When several sections share an id, the first one wins.
uint32_t MapFile::findSection(uint32_t id, uint32_t* length) const {
    MapSection found{id, 0, 0};
    walkSections([&](const MapSection& section) {
        if (section.id != id) {
            return true;
        }
        found = section;
        return false;
    });
    if (length != nullptr) {
        *length = found.length;
    }
    return found.offset;
}

std::vector<MapSection> MapFile::listSections() const {
    std::vector<MapSection> sections;
    walkSections([&](const MapSection& section) {
        sections.push_back(section);
        return true;
    });
    return sections;
}

uint32_t MapFile::findPoiPhotoSection() {
    // 0xFFFFFFFF means not found so far; only a hit replaces it, and resetHeader() puts it back
    // for the next file.
    if (poiPhotoSectionOffset_ == 0xFFFFFFFF) {
        uint32_t offset = findSection(kSectionPoiPhotos, &poiPhotoSectionLength_);
        if (offset != 0) {
            poiPhotoSectionOffset_ = offset;
        }
    }
    return poiPhotoSectionOffset_;
}

// Gives the caller a File with a position of its own, so reading it does not disturb file_. The
// stream is not limited to the section: the caller has to stop at the length that findSection()
// reports.
bool MapFile::openSectionStream(uint32_t id, File& file) const {
    const uint32_t offset = findSection(id, nullptr);
    if (offset == 0) {
        return false;
    }
    file.close();
    return file.openRandom(path_) && file.seekTo(offset) >= 0;
}

bool MapFile::openSectionStreamAt(uint32_t a, uint32_t b, File& file) const {
    // The pair (1, 2) becomes id 0x10102. A b of 256 or more would run into the ids of the next a.
    return openSectionStream(0x10000 + a * 256 + b, file);
}

bool MapFile::readInfoHeader(const std::string& path, MapInfoHeader& header) {
    File file;
    // The 20 bytes hold the same fields in the same order as the start of parseHeader(); the four
    // skipped below are the directory offset.
    if (!file.openRandom(path) || file.size() < 20) {
        return false;
    }
    uint8_t fixed[20];
    if (file.read(fixed, sizeof fixed) != static_cast<int64_t>(sizeof fixed)) {
        return false;
    }
    MapReader reader;
    reader.initOnMemory(fixed, sizeof fixed);
    if (reader.readUint16() != kMapMagic) {
        return false;
    }
    header.headerWord = reader.readUint16();
    reader.skip(4);
    header.fileSize = reader.readUint32();
    header.checksum = reader.readUint32();
    header.versionMajor = reader.readMbUint16();
    header.versionMinor = reader.readMbUint16();
    return !reader.failed();
}

void MapFile::readExtraHeader() {
    if (versionMajor_ < 2 || versionMinor_ < 17) {
        return;
    }
    laneSectionOffset_ = findSection(kSectionLanes, &laneSectionLength_);
    // Ten bytes are two 32-bit values and two single bytes. A shorter section keeps its offset and
    // length, but the values stay 0.
    if (laneSectionOffset_ == 0 || laneSectionLength_ < 10) {
        return;
    }
    seek(laneSectionOffset_);
    laneHeaderValue1_ = readUint32();
    laneHeaderValue2_ = readUint32();
    laneHeaderByte1_ = readByte();
    laneHeaderByte2_ = readByte();
}

void MapFile::readInfoXml() {
    uint32_t length = 0;
    const uint32_t offset = findSection(kSectionMapInfo, &length);
    if (offset == 0) {
        return;
    }
    File file;
    std::string text(length, '\0');
    if (!file.openRandom(path_) || file.seekTo(offset) < 0 ||
        file.read(text.data(), length) != static_cast<int64_t>(length)) {
        return;
    }
    // Set before the walk and taken back if the walk fails. Elements stored before the failure
    // stay in info_, so present has to be asked first.
    info_->present = true;
    if (!walkXmlElements(text, [this](const std::string& element, const std::string& value, bool characterData) {
            readInfoElement(element, value, characterData);
        })) {
        info_->present = false;
    }
}

// Called by the walk in readInfoXml() for each piece it reports. Two elements count only as
// character data, the other four only otherwise; unknown names are passed over.
void MapFile::readInfoElement(const std::string& element, const std::string& text, bool characterData) {
    if (characterData) {
        if (foldedEquals(element, "about")) {
            info_->aboutText = text;
        } else if (foldedEquals(element, "poiinfo")) {
            info_->poiInfoText = text;
        }
        return;
    }
    if (foldedEquals(element, "emergencypoi")) {
        // Anything but "0" counts as true, an empty text included.
        info_->emergencyPois = text != "0";
    } else if (foldedEquals(element, "disclaimer")) {
        info_->disclaimer = text != "0";
    } else if (foldedEquals(element, "logocolors")) {
        // Fewer than three numbers set only the leading colours: "10,20" changes red and green and
        // leaves blue as it was.
        std::sscanf(text.c_str(), "%d,%d,%d", &info_->logoRed, &info_->logoGreen, &info_->logoBlue);
    } else if (foldedEquals(element, "logoname")) {
        info_->logoName = text;
    }
}

// Marks in the caller's table the categories this map lists. It only adds to the table, so entries
// made before the call, or before a failed read, remain.
void MapFile::collectIdList(PoiCategoryTable& table) {
    uint32_t length = 0;
    const uint32_t offset = findSection(kSectionPoiCategories, &length);
    if (offset == 0) {
        return;
    }
    MapReader reader(&file_, fileId_, offset);
    const uint16_t count = reader.readMbUint16();
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t category = reader.readMbUint16();
        const uint16_t group = reader.readMbUint16();
        const uint16_t kind = reader.readMbUint16();
        // Tested before the entry is used, so one that is cut off or crosses the section's end
        // changes nothing.
        if (reader.failed() || reader.tell() > length) {
            return;
        }
        // Entries beyond the table (category or group) are read over.
        if (category >= PoiCategoryTable::kCategories || group >= PoiCategoryTable::kGroups) {
            continue;
        }
        PoiCategoryTable::Category& record = table.categories[category];
        // Replaces the low four bits by those of kind, sets 0x40 and keeps the rest: flags 0x0103
        // with kind 0x25 become 0x0145.
        record.flags = static_cast<uint16_t>((record.flags & ~0xF) | (kind & 0xF) | 0x40);
        record.group = group;
        table.groupUsed[group] = 1;
    }
}

// The CRC runs over the file without the stored checksum itself: first the bytes before it, then
// everything after it. The separate File keeps this long read away from file_ and its lock.
bool MapFile::verifyChecksum(ChecksumProgress& progress, const std::atomic<bool>& cancel) const {
    // Hides the reader's tell() within this method; here it means telling the observer.
    auto tell = [&] {
        if (progress.observer) progress.observer(progress);
    };
    // The status is stored before done, so a thread that sees done set also sees the final status.
    auto finish = [&](const char* status, bool result) {
        progress.status = status;
        progress.done = true;
        tell();
        return result;
    };
    File file;
    if (!file.openRandom(path_)) {
        return finish(kUnreadable, false);
    }
    progress.status = kChecking;
    tell();
    uint8_t block[kChecksumBlock];
    // The size test also keeps the unsigned subtraction for total from wrapping below zero.
    if (fileSize_ < kMapChecksumEnd || file.read(block, kMapChecksumOffset) != kMapChecksumOffset) {
        return finish(kDamaged, false);
    }
    uLong crc = crc32(0, block, kMapChecksumOffset);
    const uint64_t total = fileSize_ - kMapChecksumEnd;
    uint64_t remaining = total;
    bool readFailed = file.seekTo(kMapChecksumEnd) < 0;
    // With nothing after the checksum the loop is skipped, and with it the division by total.
    while (!readFailed && remaining > 0 && !cancel) {
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(remaining, kChecksumBlock));
        if (file.read(block, want) != static_cast<int64_t>(want)) {
            readFailed = true;
            break;
        }
        crc = crc32(crc, block, want);
        remaining -= want;
        // Whole percents, as the division is done in integers: for 10000 bytes the blocks report
        // 40, 81 and 100.
        progress.percent = static_cast<float>(((total - remaining) * 100) / total);
        tell();
    }
    // Cancel is asked again here, so a request during the last block still counts, and it takes
    // precedence over a read error.
    if (readFailed || cancel) {
        return finish(cancel ? kInterrupted : kFailed, false);
    }
    progress.percent = 100;
    uint8_t stored[4];
    if (file.seekTo(kMapChecksumOffset) < 0 || file.read(stored, 4) != 4) {
        return finish(kFailed, false);
    }
    // Stored lowest byte first: 78 56 34 12 is 0x12345678, whatever the byte order of the machine.
    const uint32_t storedCrc = static_cast<uint32_t>(stored[0]) | static_cast<uint32_t>(stored[1]) << 8 |
                               static_cast<uint32_t>(stored[2]) << 16 | static_cast<uint32_t>(stored[3]) << 24;
    const bool ok = storedCrc == static_cast<uint32_t>(crc);
    return finish(ok ? kOk : kDamaged, ok);
}

// Made from path_ on first use and kept until close() clears both: "maps/a.map" gives "a.map".
// Either kind of slash separates.
const std::string& MapFile::getFileName() {
    if (fileName_.empty()) {
        const size_t slash = path_.find_last_of("/\\");
        fileName_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    }
    return fileName_;
}

uint16_t MapFile::getFirstCountry() const {
    return countries_.empty() ? 65535 : countries_.front();
}

// The flag is needed because an empty text is a valid result, so emptiness cannot show whether the
// text was made.
const std::string& MapFile::countryCodeText() {
    if (!countryCodeTextMade_) {
        const uint16_t code = getFirstCountry();
        // Code 49 gives "49"; the base map's 0 and the 65535 for "no country" leave the text
        // empty.
        if (code >= 1 && code <= 9999) {
            countryCodeText_ = std::to_string(code);
        }
        countryCodeTextMade_ = true;
    }
    return countryCodeText_;
}

}  // namespace korvel
