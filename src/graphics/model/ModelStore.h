// Where the entries (models and textures) of the registered model archives
// lie, and in-memory streams over them on demand. Each entry carries one
// word of user data (the 3D layer keeps its landmark there).
#pragma once

#include "core/io/File.h"
#include "graphics/model/ModelStream.h"
#include "graphics/util/IdMap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvel {

// An archive: the file and the offset of its directory. Once registered the
// store owns the file.
struct ModelSource {
    File* file = nullptr;
    uint32_t base = 0;
};

class ModelStore {
public:
    using UnloadHook = std::function<void(uintptr_t userData)>;

    static constexpr uint32_t kDirectoryEntrySize = 12;

    virtual ~ModelStore() = default;

    // Registers an archive with count directory entries, replacing the same
    // archive registered before. On failure the file is closed and deleted.
    bool addSource(const ModelSource* source, uint16_t count);
    // null removes every source.
    void removeSource(const ModelSource* source);
    // The entry's stream, opened when openNow; null for an unknown id or an
    // entry that does not open.
    std::unique_ptr<ModelStream> openModel(uint32_t id, bool openNow);
    bool setUserData(uint32_t id, uintptr_t word);
    uintptr_t userData(uint32_t id) const;
    void setUnloadHook(UnloadHook hook) { hook_ = std::move(hook); }
    std::size_t entryCount() const { return entries_.size(); }
    std::size_t sourceCount() const { return sources_.size(); }

protected:
    struct Entry {
        uint32_t offset = 0;
        uint32_t size = 0;
        const ModelSource* source = nullptr;
        uintptr_t userData = 0;
    };

    virtual bool registerSource(const ModelSource& source, uint16_t count) = 0;
    virtual std::unique_ptr<ModelStream> openEntry(const ModelSource& source, uint32_t offset, uint32_t size) = 0;
    virtual bool sameSource(const ModelSource& a, const ModelSource& b) const = 0;
    virtual void releaseEntry(Entry& entry) = 0;
    virtual void releaseSource(ModelSource& source) = 0;

    // For registerSource: adds the record, and one entry per id (the first wins).
    ModelSource& appendSource(const ModelSource& source);
    void insertEntry(uint32_t id, const Entry& entry) { entries_.emplace(id, entry); }
    // Subclass destructors call this while their overrides still exist.
    void removeAll() { removeSource(nullptr); }

private:
    void unload(Entry& entry);
    // Drops the source's entries; its file is closed and deleted only when
    // releaseFile (a re-registration hands the same file in again).
    void removeOne(const ModelSource& source, bool releaseFile);

    IdMap<uint32_t, Entry> entries_;
    std::vector<std::unique_ptr<ModelSource>> sources_;
    UnloadHook hook_;
};

// Archives held in files.
class ModelFileStore : public ModelStore {
public:
    ~ModelFileStore() override;

protected:
    bool registerSource(const ModelSource& source, uint16_t count) override;
    std::unique_ptr<ModelStream> openEntry(const ModelSource& source, uint32_t offset, uint32_t size) override;
    bool sameSource(const ModelSource& a, const ModelSource& b) const override;
    void releaseEntry(Entry&) override {}
    void releaseSource(ModelSource& source) override;
};

}  // namespace korvel
