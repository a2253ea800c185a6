// The folders, file paths and identity texts of the running program: where
// the user's data and the installed data live, where maps are searched, and
// the texts that name this program and its device to online services.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// The program's version text.
inline constexpr const char* kAppVersion = "10.1.15";
inline constexpr int kAppVersionMajor = 10;
inline constexpr int kAppVersionMinor = 1;
inline constexpr int kAppVersionPatch = 15;

// Paths are cut to this many bytes (the device's path limit).
inline constexpr std::size_t kMaxPathLength = 259;

// Customisation entries read by the environment.
inline constexpr uint32_t kCustomAppName = 3;
inline constexpr uint32_t kCustomModel = 4;
inline constexpr uint32_t kCustomSearchFolder = 5;

// The six texts that identify the program and its device.
struct IdentityTexts {
    virtual ~IdentityTexts() = default;
    std::string model;
    std::string deviceId;
    std::string applicationName;
    std::string secondApplicationName;
    std::string version;
    std::string secondDeviceText;
};

// Every text is a copy; an empty text stands for an absent one.
class AppEnvironment {
public:
    static constexpr int kSearchFolders = 4;
    // Device model whose default map folder is the second search folder.
    static constexpr int kModelPreferringSecondFolder = 40;

    virtual ~AppEnvironment() = default;

    // When customisation entry 5 is a text, it becomes the second search
    // folder. (A template: the table's reader sits above this library.)
    template <class Customisation>
    void takeCustomFolder(const Customisation& customisation) {
        std::string folder;
        if (customisation.getCustomString(kCustomSearchFolder, folder)) {
            setSearchFolder(1, folder);
        }
    }
    // The first search folder that holds the file, skipping absent ones;
    // defaultFolder() when none does or no name is given.
    virtual const std::string& findFile(std::string_view name) const;
    // The first search folder, or the second on a device of model 40 when it is set.
    virtual const std::string& defaultFolder() const;

    // The root folder, its "fonts" folder and its "maps" folder (the first search folder).
    void setRootFolder(std::string_view folder);
    // The database path; when not empty, the demo database path is the same followed by "Demo".
    void setDatabasePath(std::string_view path);
    // Stores the folder and creates it when missing.
    void setItinerariesFolder(std::string_view path);
    // The identity texts in order; the version is always the program's own.
    void setIdentity(std::string_view model, std::string_view deviceId, std::string_view applicationName,
                     std::string_view secondApplicationName, std::string_view secondDeviceText);
    bool dataFolderExists() const;

    // True when the path exists at the end; creates each missing folder on the
    // way, one "/"-separated component at a time, stopping at the first failure.
    static bool createPath(std::string_view path);

    // The device profile's model code (set by the platform layer).
    void setDeviceModelCode(int code) { deviceModelCode_ = code; }

    const std::string& searchFolder(int i) const { return searchFolders_[static_cast<std::size_t>(i)]; }
    void setSearchFolder(int i, std::string_view folder);
    const IdentityTexts& identity() const { return identity_; }

    std::string dataFolder;
    std::string rootFolder;
    std::string secondDataFolder;
    std::string fontsFolder;
    std::string databasePath;
    std::string speedCamFolder;
    std::string favouritesFolder;
    std::string itinerariesFolder;
    std::string applicationsFolder;
    std::string gamesFolder;
    std::string demoDatabasePath;
    std::string favouriteImagesFolder;
    std::string rasterFolder;
    std::string programFolder;
    std::string configurationFile;
    std::string firstCustomFolder;
    std::string secondCustomFolder;
    std::string registryDataPath;
    std::string startupDataFolder;
    std::string alertsPath;

private:
    std::array<std::string, kSearchFolders> searchFolders_;
    IdentityTexts identity_;
    int deviceModelCode_ = 0;
};

// "folder/name" cut to the path limit.
std::string joinPath(std::string_view folder, std::string_view name);

// Where the installed data is: the candidate folder when it holds
// "images.zbi"; otherwise the folder named after the application directly on
// the first storage card (in the device's order) that holds "images.zbi";
// else empty.
std::string findDataFolderOnCards(std::string_view candidate, std::string_view applicationName);

}  // namespace korvel
