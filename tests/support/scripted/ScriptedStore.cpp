// The content store's services on 127.0.0.1 for the program's script runs:
// the catalogue (a "Voices" category and a map product, each with its page
// and icon, the page's details taking a while, and an "Offers" category whose answer breaks off), the product list and
// the voice list of the update service, and the voice archives themselves. The voices are the card's own: the service
// reads them from the card copy the run starts from, then takes the German voice off that card, so that the run can
// fetch it again. Every request is written to stderr as "service: PATH BODY".
//
// Usage: korvel_scripted_store PROFILE IMAGES [--bare | --damaged | --hostile | --updates] -- PROGRAM ARGS...
// PROFILE is the device profile in the installed data folder; IMAGES holds
// the icons by size ("IMAGES/48/earth2"). With --bare every voice and the
// images archive are taken off the card: a card whose data is still to come.
// With --damaged the images archive is cut to half its size: a card that the
// program update repairs from the update list, which names the card's own
// images archive, English voice and version marker. The voice list's flags
// are served in every icon size ("/flags/<size>/<flag>.png"). With --hostile
// the voice list places the German voice among the maps ("%r/maps/EVIL.map").
// With --updates the product list also offers a later release of the card's
// map (KORVEL_SERVICE_MAP) and the card's speed-camera list of Liechtenstein
// with one camera more, at Im Pardiel 33 in Schaan (a list of a later date).
#include "alerts/AlertsDB.h"
#include "core/text/Base64.h"
#include "datafile/ArchiveInfo.h"
#include "datafile/ZbiArchive.h"
#include "mapdata/MapFile.h"
#include "support/ScriptedService.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kDetailsDelay{2000};

// A voice of the card as the lists name it.
struct ListedVoice {
    const char* file;
    const char* name;
    const char* flag;
    uint32_t product;
    const char* productName;
    bool taken;  // taken off the card before the run
    std::string attributes;
    std::string bytes;
};

std::string base64(const std::string& text) {
    return korvel::base64Encode(text.data(), text.size());
}

// "version", "size" and "crc32" of the archive as the update service
// writes them; empty when the archive cannot be read.
std::string archiveAttributes(const std::string& path) {
    korvel::ZbiArchive archive;
    if (!archive.open(path)) {
        return {};
    }
    std::unique_ptr<korvel::ArchiveInfo> info;
    archive.readInfo(info, false);
    archive.close();
    if (!info) {
        return {};
    }
    char text[128];
    std::snprintf(text, sizeof text, " version='%u.%u' size='%u' crc32='%08X'", unsigned(info->versionMajor),
                  unsigned(info->versionMinor), unsigned(info->archiveSize), unsigned(info->storedChecksum));
    return text;
}

class StoreService {
public:
    // The voice list places the German voice among the maps.
    bool hostile = false;
    // The product list offers a map release and a speed-camera list.
    bool updates = false;

    StoreService(std::string dataFolder, std::string images)
        : dataFolder_(std::move(dataFolder)), images_(std::move(images)) {}

    // Reads the program's files and the voices, then takes the German voice
    // (bare: every voice, and the images) off the card; damaged: cuts the
    // images archive.
    bool prepare(bool bare, bool damaged) {
        for (ProgramFile& file : programFiles_) {
            const std::string path = dataFolder_ + "/" + file.path;
            file.bytes = korvel::test::fileBytes(path);
            file.attributes =
                file.archive ? archiveAttributes(path) : " size='" + std::to_string(file.bytes.size()) + "'";
            if (file.bytes.empty() || file.attributes.empty()) {
                std::cerr << "cannot read " << path << "\n";
                return false;
            }
        }
        for (ListedVoice& voice : voices_) {
            const std::string path = dataFolder_ + "/voices/" + voice.file;
            voice.attributes = archiveAttributes(path);
            voice.bytes = korvel::test::fileBytes(path);
            if (voice.attributes.empty() || voice.bytes.empty()) {
                std::cerr << "cannot read " << path << "\n";
                return false;
            }
            if (voice.taken || bare) {
                fs::remove(path);
            }
        }
        if (bare) {
            fs::remove(dataFolder_ + "/images.zbi");
        }
        if (damaged) {
            fs::resize_file(dataFolder_ + "/images.zbi", programFiles_[0].bytes.size() / 2);
        }
        return !updates || (prepareMap() && prepareCameras());
    }

    // The answer's body; "" for none. Addresses of the lists are the ones the
    // request came to.
    std::string answer(const korvel::test::HttpTestRequest& request) {
        const std::string base = "http://" + request.header("host");
        std::string body;
        const std::string& path = request.path;
        if (path == "/otastore/category/") {
            body =
                "<basket><category id='3' icon_id='mobilephone1'><![CDATA[Voices]]></category>"
                "<category id='5' icon_id='wallet_open'><![CDATA[Offers]]></category>"
                "<product id='14' icon_id='earth2' channel=''><![CDATA[Liechtenstein map]]></product>"
                "</basket>";
        } else if (path == "/otastore/category/5") {
            // An answer that breaks off before its first element.
            body = "<basket><product id='40'";
        } else if (path == "/otastore/category/3") {
            body = "<basket>" + catalogueProduct(voices_[0]) + catalogueProduct(voices_[1]) + "</basket>";
        } else if (path.rfind("/otastore/product/", 0) == 0 && path.find("/icon") != std::string::npos) {
            return icon(path.find("/14/") != std::string::npos ? "earth2" : "mobilephone1", request.query);
        } else if (path.rfind("/otastore/product/", 0) == 0) {
            // The details take their time, so the page is seen while it waits.
            std::this_thread::sleep_for(kDetailsDelay);
            body = productPage(path.substr(18));
        } else if (path.rfind("/otastore/icon/", 0) == 0) {
            return icon(path.substr(15), request.query);
        } else if (path == "/updates/" && request.query.find("skip_base=") == std::string::npos) {
            body = updateList(base);
        } else if (path == "/updates/" || path == "/updates/product/") {
            body = productList(base);
        } else if (path == "/updates/voices/") {
            body = voiceList(base);
        } else if (path.rfind("/flags/", 0) == 0) {
            return flag(path.substr(7));
        } else if (path.rfind("/files/program/", 0) == 0) {
            for (const ProgramFile& file : programFiles_) {
                if (path.substr(15) == file.path) {
                    body = file.bytes;
                }
            }
        } else if (path == "/files" && request.query.find("map=LIE") != std::string::npos) {
            body = map_.bytes;
        } else if (path == "/files" && request.query.find("country_code=123") != std::string::npos) {
            body = cameras_.bytes;
        } else if (path.rfind("/files/voices/", 0) == 0) {
            for (const ListedVoice& voice : voices_) {
                if (path.substr(14) == voice.file) {
                    body = voice.bytes;
                }
            }
        }
        return body;
    }

private:
    static std::string catalogueProduct(const ListedVoice& voice) {
        return "<product id='" + std::to_string(voice.product) + "' icon_id='mobilephone1' channel=''><![CDATA[" +
               voice.productName + "]]></product>";
    }

    std::string productPage(const std::string& id) const {
        std::string name = "Liechtenstein map";
        std::string icon = "earth2";
        std::string description = "The roads, places and points of interest of Liechtenstein from OpenStreetMap.";
        for (const ListedVoice& voice : voices_) {
            if (id == std::to_string(voice.product)) {
                name = voice.productName;
                icon = "mobilephone1";
                description = std::string("Spoken guidance: ") + voice.name +
                              ", with the interface texts of its "
                              "language.";
            }
        }
        if (id != "14" && icon == "earth2") {
            return {};
        }
        return "<basket><product-detail id='" + id + "'><product id='" + id + "' icon_id='" + icon +
               "' channel=''><product-name><![CDATA[" + name + "]]></product-name><![CDATA[" + description +
               "]]></product></product-detail></basket>";
    }

    // The icon of that name in the asked resolution.
    std::string icon(const std::string& name, const std::string& query) const {
        const size_t at = query.find("resolution=");
        const std::string size = at == std::string::npos ? "" : query.substr(at + 11);
        const fs::path file = fs::path(images_) / size / name;
        return name.find('/') == std::string::npos && fs::is_regular_file(file) ? korvel::test::fileBytes(file)
                                                                                : std::string();
    }

    // A language flag of the voice list, asked as "<size>/<code>.png" and
    // kept as "<code>/<size>.png".
    static std::string flag(const std::string& sizeAndName) {
        const fs::path asked(sizeAndName);
        const fs::path file = fs::path(KORVEL_SERVICE_FLAGS) / asked.stem() / (asked.parent_path().string() + ".png");
        return sizeAndName.find("..") == std::string::npos && fs::is_regular_file(file) ? korvel::test::fileBytes(file)
                                                                                        : std::string();
    }

    std::string productList(const std::string& base) const {
        std::string list = "<products baseurl='" + base64(base + "/files") + "'>";
        for (const ListedVoice& voice : voices_) {
            list += "<voice srvpath='/voices/" + std::string(voice.file) + "'" + voice.attributes + " product_id='" +
                    std::to_string(voice.product) + "' product_name='" + voice.productName + "'>%r/voices/" +
                    voice.file + "</voice>";
        }
        if (updates) {
            list += "<map" + map_.attributes +
                    " map='LIE' provider='OSM' region='EUR' date='20140115' product_id='14' "
                    "product_name='Liechtenstein map'>%r/maps/</map>";
            list += "<alert" + cameras_.attributes +
                    " country_code='123' product_id='20' product_name='Speed cameras'>%r/alerts_db/alerts.123</alert>";
        }
        return list + "</products>";
    }

    // The later release of the card's map, as the update service lists it.
    bool prepareMap() {
        korvel::MapInfoHeader header;
        if (!korvel::MapFile::readInfoHeader(KORVEL_SERVICE_MAP, header)) {
            std::cerr << "cannot read " << KORVEL_SERVICE_MAP << "\n";
            return false;
        }
        map_.bytes = korvel::test::fileBytes(KORVEL_SERVICE_MAP);
        char text[128];
        std::snprintf(text, sizeof text, " version='%u.%u' size='%zu' crc32='%08X'", unsigned(header.versionMajor),
                      unsigned(header.versionMinor), map_.bytes.size(), unsigned(header.checksum));
        map_.attributes = text;
        return true;
    }

    // The card's camera list with a camera more, made a day later.
    bool prepareCameras() {
        const std::string path = work_.file("alerts.123");
        fs::copy_file(dataFolder_ + "/alerts_db/alerts.123", path);
        korvel::DBManager db;
        bool created = false;
        korvel::AlertImportRecord camera;
        camera.lat = kNewCamera[0];
        camera.lon = kNewCamera[1];
        camera.speed = 50;
        camera.range = 200;
        camera.type = "fixed";
        camera.countryCode = 123;
        int count = 0;
        int date = 0;
        if (db.open(path, created) != 0 || korvel::AlertsDB::insertAlert(db, camera) != 0 ||
            db.directQuery("UPDATE info SET creation_date = creation_date + 86400;") != 0 ||
            db.queryInt(count, "SELECT COUNT(1) FROM alerts;") != 0 ||
            db.queryInt(date, "SELECT creation_date FROM info;") != 0) {
            std::cerr << "cannot write " << path << "\n";
            return false;
        }
        db.close();
        cameras_.bytes = korvel::test::fileBytes(path);
        cameras_.attributes = " version='" + std::to_string(korvel::AlertsDB::kSchemaVersion) + "' size='" +
                              std::to_string(cameras_.bytes.size()) + "' record_count='" + std::to_string(count) +
                              "' creation_date='" + std::to_string(date) + "'";
        return true;
    }

    // The program update's list: every file of the program, the images and
    // the English voice essential.
    std::string updateList(const std::string& base) const {
        std::string list = "<updates baseurl='" + base64(base + "/files/program/") + "'>";
        for (const ProgramFile& file : programFiles_) {
            list += "<file srvpath='" + file.path + "'" + file.attributes + (file.archive ? " essential='true'" : "") +
                    ">%r/" + file.path + "</file>";
        }
        return list + "</updates>";
    }

    std::string voiceList(const std::string& base) const {
        std::string list =
            "<basket><voices baseurl='" + base64(base + "/files") + "' flagsurl='" + base64(base + "/flags/") + "'/>";
        for (const ListedVoice& voice : voices_) {
            const std::string place =
                hostile && voice.flag == std::string("de") ? "maps/EVIL.map" : "voices/" + std::string(voice.file);
            list += "<voice" + voice.attributes + " code='" + voice.flag + "' name='" + voice.name +
                    "' srvpath='/voices/" + voice.file + "' flag='" + voice.flag + ".png'>%r/" + place + "</voice>";
        }
        return list + "</basket>";
    }

    // A file of the program's update list, by its path in the data folder.
    struct ProgramFile {
        std::string path;
        bool archive;
        std::string attributes;
        std::string bytes;
    };

    // A file of the product list beside the voices: its attributes and bytes.
    struct ListedFile {
        std::string attributes;
        std::string bytes;
    };
    // Where the new camera stands (latitude, longitude).
    static constexpr double kNewCamera[2] = {47.16640, 9.50502};

    std::string dataFolder_;
    std::string images_;
    korvel::test::TempDir work_;
    ListedFile map_;
    ListedFile cameras_;
    std::vector<ProgramFile> programFiles_{
        {"images.zbi", true, {}, {}},
        {"voices/VoxaEN.zbi", true, {}, {}},
        {"setup/setup.vn", false, {}, {}},
    };
    std::vector<ListedVoice> voices_{
        {"VoxaDE.zbi", "Deutsch (Voxa)", "de", 12, "German voice", true, {}, {}},
        {"VoxaEN.zbi", "English (Voxa)", "en", 13, "English voice", false, {}, {}},
    };
};

}  // namespace

constexpr const char* kUsage =
    "usage: korvel_scripted_store PROFILE IMAGES [--bare | --damaged | --hostile | --updates] -- "
    "PROGRAM ARGS...\n";

int main(int argc, char** argv) {
    if (korvel::test::answersHelp(argc, argv, kUsage)) return 0;
    const std::string option = argc > 3 ? argv[3] : "";
    const bool bare = option == "--bare";
    const bool damaged = option == "--damaged";
    const bool hostile = option == "--hostile";
    const bool updates = option == "--updates";
    const int program = bare || damaged || hostile || updates ? 5 : 4;
    if (argc < program + 1 || std::string(argv[program - 1]) != "--") {
        return korvel::test::usageFault(kUsage);
    }
    StoreService service(fs::path(argv[1]).parent_path().string(), argv[2]);
    service.hostile = hostile;
    service.updates = updates;
    if (!service.prepare(bare, damaged)) {
        return 2;
    }
    return korvel::test::runScriptedService(
        argv[1], std::vector<char*>(argv + program, argv + argc),
        [&](const korvel::test::HttpTestRequest& request) { return service.answer(request); });
}
