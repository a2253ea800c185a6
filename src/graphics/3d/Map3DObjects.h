// The map's 3D layer: loads the 3D-object section (0x4000) of each open map
// into the landmark renderer's model store, one landmark per object record,
// and keeps per map file what the map information screen shows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvel {

struct Map3DSectionInfo {
    bool loaded = false;      // the section's models were registered
    bool versionOk = false;   // the header has version 8
    std::string name;         // the set name
    std::string versionText;  // "<version> - <label>", as far as read
    uint32_t objectCount = 0;
};

class Map3DObjects {
public:
    static constexpr uint32_t kSectionId = 0x4000;
    static constexpr uint16_t kMagic = 0xC0CA;
    static constexpr uint32_t kVersion = 8;
    static constexpr uint32_t kHeaderSize = 134;
    static constexpr uint32_t kRecordSize = 64;
    static constexpr int32_t kDefaultFar = 180000;

    // Mode flags of one render.
    static constexpr uint8_t kPick = 1;
    static constexpr uint8_t kPickBoxes = 2;
    static constexpr uint8_t kPickModels = 4;
    static constexpr uint8_t kCachedFrame = 8;
    static constexpr uint8_t kRebuildCache = 16;
    static constexpr uint8_t kSelectedOnly = 32;

    Map3DObjects() = default;
    ~Map3DObjects();
    Map3DObjects(const Map3DObjects&) = delete;
    Map3DObjects& operator=(const Map3DObjects&) = delete;

    // Start-up and shutdown of the landmark renderer: the model store (whose
    // unload hook frees the landmarks) and the GL context. False when no GL
    // context can be made; the store is installed all the same.
    static bool init3DRenderer();
    // The store part of the start-up alone (tools without GL).
    static void installModelStore();
    static void shutdown3DRenderer();

    // 1 when the section at sectionOffset of the map file was loaded.
    int loadSection(const std::string& mapPath, uint32_t sectionOffset);
    void clear();

    bool hasSection(const std::string& path) const { return sections_.count(path) != 0; }
    bool isLoaded(const std::string& path) const;
    bool isVersionOk(const std::string& path) const;
    uint32_t objectCount(const std::string& path) const;
    std::string setName(const std::string& path) const;
    std::string versionText(const std::string& path) const;

    void setMode(uint8_t flags);
    uint8_t mode() const { return mode_; }
    int32_t far() const { return far_; }
    float modelScale() const { return modelScale_; }
    int32_t maxHeight() const { return maxHeight_; }

private:
    const Map3DSectionInfo* find(const std::string& path) const;

    float modelScale_ = 1.0f;
    int32_t maxHeight_ = 0;
    std::map<std::string, Map3DSectionInfo> sections_;
    uint8_t mode_ = 0;
    int32_t far_ = kDefaultFar;
};

}  // namespace korvel
