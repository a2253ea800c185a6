/*
 * Maps entry ids to a place in a registered archive and builds streams from that on demand. The
 * base class keeps the records and entries and decides the order of teardown, while the subclass
 * reads directories, compares archives and frees files. Entries point at their source record, so
 * they are always unloaded before that record is released or erased.
 */
#include "graphics/model/ModelStore.h"

#include <algorithm>

namespace korvel {

bool ModelStore::addSource(const ModelSource* source, uint16_t count) {
    if (!source || !source->file) {
        return false;
    }
    // Keeps the file open, because the caller may be registering the same File again and it is
    // about to be read.
    removeOne(*source, false);
    if (!registerSource(*source, count)) {
        // Finds the record only because registerSource appends it before its first step that can
        // fail; this is what closes the file.
        removeSource(source);
        return false;
    }
    return true;
}

ModelSource& ModelStore::appendSource(const ModelSource& source) {
    // Each record has its own allocation, so the pointers held by entries stay valid when the
    // vector grows.
    sources_.push_back(std::make_unique<ModelSource>(source));
    return *sources_.back();
}

// The hook sees the user word before the entry is released. It runs in the middle of a walk over
// entries_, so it should not add or remove sources.
void ModelStore::unload(Entry& entry) {
    if (hook_) {
        hook_(entry.userData);
    }
    releaseEntry(entry);
}

void ModelStore::removeSource(const ModelSource* source) {
    if (!source) {
        for (auto& [id, entry] : entries_) {
            unload(entry);
        }
        entries_.clear();
        for (auto& record : sources_) {
            releaseSource(*record);
        }
        sources_.clear();
        return;
    }
    removeOne(*source, true);
}

void ModelStore::removeOne(const ModelSource& source, bool releaseFile) {
    auto found =
        std::find_if(sources_.begin(), sources_.end(), [&](const auto& record) { return sameSource(source, *record); });
    if (found == sources_.end()) {
        return;
    }
    // The argument may be a caller's copy that merely compares equal, while entries hold the
    // address of the stored record, so that address is what they are matched against.
    const ModelSource* record = found->get();
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source == record) {
            unload(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    if (releaseFile) {
        releaseSource(**found);
    }
    sources_.erase(found);
}

std::unique_ptr<ModelStream> ModelStore::openModel(uint32_t id, bool openNow) {
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        return nullptr;
    }
    auto stream = openEntry(*it->second.source, it->second.offset, it->second.size);
    if (stream && openNow && !stream->open()) {
        return nullptr;
    }
    return stream;
}

bool ModelStore::setUserData(uint32_t id, uintptr_t word) {
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        return false;
    }
    it->second.userData = word;
    return true;
}

// Gives 0 for an unknown id as well as for an entry whose word was never set.
uintptr_t ModelStore::userData(uint32_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? 0 : it->second.userData;
}

ModelFileStore::~ModelFileStore() {
    removeAll();
}

bool ModelFileStore::registerSource(const ModelSource& source, uint16_t count) {
    const ModelSource& record = appendSource(source);
    // Cannot overflow: the largest count, 65535, gives 786420 bytes.
    const uint32_t bytes = uint32_t(count) * kDirectoryEntrySize;
    std::vector<uint8_t> directory(bytes);
    if (record.file->seekTo(record.base) != int64_t(record.base) ||
        (bytes > 0 && record.file->read(directory.data(), bytes) != int64_t(bytes))) {
        return false;
    }
    // Assembles little-endian words byte by byte, so the result does not depend on the host's byte
    // order.
    auto word = [&](std::size_t at) {
        return uint32_t(directory[at]) | (uint32_t(directory[at + 1]) << 8) | (uint32_t(directory[at + 2]) << 16) |
               (uint32_t(directory[at + 3]) << 24);
    };
    // Each 12-byte record holds id, offset and size; record 2 starts at byte 24, with its offset
    // at 28 and its size at 32. Entries are added only after the whole directory was read, so a
    // failed read leaves none behind.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = i * kDirectoryEntrySize;
        insertEntry(word(at), Entry{word(at + 4), word(at + 8), &record, 0});
    }
    return true;
}

std::unique_ptr<ModelStream> ModelFileStore::openEntry(const ModelSource& source, uint32_t offset, uint32_t size) {
    // The entry must lie within 32-bit offsets of the file.
    const uint64_t start = uint64_t(source.base) + offset;
    if (start > UINT32_MAX) {
        return nullptr;
    }
    auto stream = std::make_unique<ModelMemoryStream>();
    stream->setSource(source.file, uint32_t(start), size);
    return stream;
}

// The base counts too, so two archives inside one file are separate sources.
bool ModelFileStore::sameSource(const ModelSource& a, const ModelSource& b) const {
    return a.file == b.file && a.base == b.base;
}

void ModelFileStore::releaseSource(ModelSource& source) {
    if (source.file) {
        source.file->close();
        delete source.file;
        // Cleared so that a second release of the same record does nothing.
        source.file = nullptr;
    }
}

}  // namespace korvel
