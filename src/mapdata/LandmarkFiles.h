// The application's index of 3D landmark models ("*.lnd" files) by file
// name. The map overlay asks it for a model by name; models are owned by the
// index and destroyed by the graphics code's own deleter.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvel {

class LandmarkModel;

class LandmarkFiles {
public:
    // The graphics code that creates a model also supplies how it is destroyed.
    using ModelPtr = std::unique_ptr<LandmarkModel, void (*)(LandmarkModel*)>;

    LandmarkFiles() = default;
    ~LandmarkFiles();
    LandmarkFiles(const LandmarkFiles&) = delete;
    LandmarkFiles& operator=(const LandmarkFiles&) = delete;

    // Empties the index, keeps the folder and lists its "*.lnd" files; no model
    // is loaded here. 0 for an absent path (nothing changes), else 1.
    int setFolder(const char* path);
    // The model stored under exactly this name, or null.
    LandmarkModel* find(std::string_view name) const;
    // Destroys every stored model and forgets every name.
    void clear();

    const std::optional<std::string>& folder() const { return folder_; }

private:
    std::optional<std::string> folder_;
    std::unordered_map<std::string, ModelPtr> models_;
};

}  // namespace korvel
