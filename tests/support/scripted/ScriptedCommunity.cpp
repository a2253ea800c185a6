// A community service for the program's script runs (see ScriptedService.h):
// it answers like the real service would for one account and one published
// category; a category the program publishes is kept, listed after the
// first one and handed out as the second.
//
// Usage: korvel_scripted_community PROFILE CATEGORY.kml -- PROGRAM ARGS...
// The category file is the KML a download answers; its first "<Folder"
// gets the service's id and publisher.
#include "support/ScriptedService.h"

#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kServerId = "901";
constexpr const char* kPublisherId = "77";
constexpr const char* kPublisherName = "Landesmuseum";
constexpr const char* kAccountId = "4711";
constexpr const char* kLastUpdate = "1700000000";
constexpr const char* kPublishedId = "902";
// A temporary publication lasts a day.
constexpr time_t kTemporarySeconds = 86400;

// What the program published: the category's KML as the service hands it out.
struct Published {
    std::string kml;
    std::string name;
};

// The value of attribute `name` in the first tag of `text` that holds it.
std::string attribute(const std::string& text, const std::string& name) {
    const size_t at = text.find(" " + name + "=\"");
    if (at == std::string::npos) {
        return {};
    }
    const size_t start = at + name.size() + 3;
    return text.substr(start, text.find('"', start) - start);
}

// The service's ties of the published category and its favourites:
// "bc" and "bf" entries "local,server,lastUpdate;".
std::string publishAnswer(const std::string& body, bool temporary) {
    std::string placemarks;
    uint32_t serverId = 9000;
    for (size_t at = body.find("<Placemark"); at != std::string::npos; at = body.find("<Placemark", at + 1)) {
        placemarks += attribute(body.substr(at), "fid") + "," + std::to_string(++serverId) + "," + kLastUpdate + ";";
    }
    const time_t expiry = temporary ? time(nullptr) + kTemporarySeconds : 0;
    return "<sr><cs>1,1," + std::to_string(expiry) + ",0</cs><bc>" + attribute(body, "cid") + "," + kPublishedId + "," +
           kLastUpdate + ";</bc><bf>" + placemarks + "</bf></sr>";
}

// The published body without the request's wrapper, as a download of it.
Published publishedBody(std::string body) {
    const size_t wrapper = body.find("<cr>");
    const size_t wrapperEnd = body.find("</cr>");
    if (wrapper != std::string::npos && wrapperEnd != std::string::npos) {
        body.erase(wrapper, wrapperEnd + 5 - wrapper);
    }
    const size_t name = body.find("<name>");
    Published published;
    if (name != std::string::npos) {
        published.name = body.substr(name + 6, body.find("</name>", name) - name - 6);
    }
    const size_t folderSid = body.find(" sid=\"0\"", body.find("<Folder"));
    if (folderSid != std::string::npos) {
        body.erase(folderSid, 8);
    }
    published.kml = std::move(body);
    return published;
}

// The category as the service hands it out: with its id and publisher.
std::string publishedCategory(std::string kml, const char* serverId) {
    const size_t folder = kml.find("<Folder");
    if (folder != std::string::npos) {
        kml.insert(folder + 7, std::string(" sid=\"") + serverId + "\" publisherId=\"" + kPublisherId +
                                   "\" publisherName=\"" + kPublisherName + "\" lastUpdate=\"" + kLastUpdate + "\"");
    }
    return kml;
}

std::string listEntry(const char* serverId, const std::string& nameParts, const std::string& icon) {
    return std::string("<Folder sid=\"") + serverId + "\" icon=\"" + icon + "\" lastUpdate=\"" + kLastUpdate + "\">" +
           nameParts + "<Publisher><name>" + kPublisherName + "</name><id>" + kPublisherId +
           "</id></Publisher><items>6</items><downloads>12</downloads><votes>3</votes><rating>4.5</rating>"
           "<totalSize>2048</totalSize></Folder>";
}

std::string listAnswer(const Published& published) {
    std::string entries = listEntry(kServerId, "<name>Museums of</name><name>Liechtenstein</name>", "museum");
    if (!published.kml.empty()) {
        entries += listEntry(kPublishedId, "<name>" + published.name + "</name>", "castle");
    }
    return "<?xml version=\"1.0\"?><sr><dcl><page>1,1</page>" + entries + "</dcl></sr>";
}

std::string answerFor(const std::string& path, const std::string& body, const std::string& category,
                      Published& published) {
    if (path == "/community/check/") {
        // Every nickname is new here.
        return "<sr><ck><pbxs>0</pbxs></ck></sr>";
    }
    if (path == "/community/create/") {
        return std::string("<sr><ct><pb>1,0,") + kAccountId + "</pb></ct></sr>";
    }
    if (path == "/community/list/") {
        return listAnswer(published);
    }
    if (path == "/community/get/" && body.find(std::string("<id>") + kServerId + "</id>") != std::string::npos) {
        return category;
    }
    if (path == "/community/get/" && body.find(std::string("<id>") + kPublishedId + "</id>") != std::string::npos &&
        !published.kml.empty()) {
        return publishedCategory(published.kml, kPublishedId);
    }
    if (path == "/community/publish/") {
        published = publishedBody(body);
        return publishAnswer(body, body.find("<pc temp=\"1\">") != std::string::npos);
    }
    if (path == "/community/validate/") {
        return "<sr><vc>1</vc></sr>";
    }
    if (path == "/community/vote/") {
        return "<sr><vt>1</vt></sr>";
    }
    return {};
}

}  // namespace

constexpr const char* kUsage = "usage: korvel_scripted_community PROFILE CATEGORY.kml -- PROGRAM ARGS...\n";

int main(int argc, char** argv) {
    if (korvel::test::answersHelp(argc, argv, kUsage)) return 0;
    if (argc < 5 || std::string(argv[3]) != "--") {
        return korvel::test::usageFault(kUsage);
    }
    const std::string category = publishedCategory(korvel::test::readWholeFile(argv[2]), kServerId);
    // The server answers on its own threads; what was published is shared.
    std::mutex publishedLock;
    Published published;
    return korvel::test::runScriptedService(argv[1], std::vector<char*>(argv + 4, argv + argc),
                                            [&](const korvel::test::HttpTestRequest& request) {
                                                std::lock_guard<std::mutex> lock(publishedLock);
                                                return answerFor(request.path, request.body, category, published);
                                            });
}
