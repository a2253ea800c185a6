// A community service on 127.0.0.1 for the program's script runs: it puts
// its address into the device profile as the services' base address, runs
// the program, and answers it like the real service would for one account
// and one published category. Every request is written to stderr as
// "service: PATH BODY" (the body on one line), so that a run can check what
// was asked.
//
// Usage: korvel_scripted_community PROFILE CATEGORY.kml -- PROGRAM ARGS...
// The category file is the KML a download answers; its first "<Folder"
// gets the service's id and publisher.
#include "support/ScriptedService.h"
#include "support/TempDir.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kServerId = "901";
constexpr const char* kPublisherId = "77";
constexpr const char* kPublisherName = "Landesmuseum";
constexpr const char* kAccountId = "4711";
constexpr const char* kLastUpdate = "1700000000";

// The category as the service hands it out: with its id and publisher.
std::string publishedCategory(std::string kml) {
    const size_t folder = kml.find("<Folder");
    if (folder != std::string::npos) {
        kml.insert(folder + 7, std::string(" sid=\"") + kServerId + "\" publisherId=\"" + kPublisherId +
                                   "\" publisherName=\"" + kPublisherName + "\" lastUpdate=\"" + kLastUpdate + "\"");
    }
    return kml;
}

std::string listAnswer() {
    return std::string("<?xml version=\"1.0\"?><sr><dcl><page>1,1</page><Folder sid=\"") + kServerId +
           "\" icon=\"museum\" lastUpdate=\"" + kLastUpdate +
           "\"><name>Museums of</name><name>Liechtenstein</name>"
           "<Publisher><name>" +
           kPublisherName + "</name><id>" + kPublisherId +
           "</id></Publisher><items>6</items><downloads>12</downloads><votes>3</votes><rating>4.5</rating>"
           "<totalSize>2048</totalSize></Folder></dcl></sr>";
}

std::string answerFor(const std::string& path, const std::string& body, const std::string& category) {
    if (path == "/community/check/") {
        // Every nickname is new here.
        return "<sr><ck><pbxs>0</pbxs></ck></sr>";
    }
    if (path == "/community/create/") {
        return std::string("<sr><ct><pb>1,0,") + kAccountId + "</pb></ct></sr>";
    }
    if (path == "/community/list/") {
        return listAnswer();
    }
    if (path == "/community/get/" && body.find(std::string("<id>") + kServerId + "</id>") != std::string::npos) {
        return category;
    }
    if (path == "/community/vote/") {
        return "<sr><vt>1</vt></sr>";
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::string(argv[3]) != "--") {
        std::cerr << "usage: korvel_scripted_community PROFILE CATEGORY.kml -- PROGRAM ARGS...\n";
        return 2;
    }
    const std::string category = publishedCategory(korvel::test::fileBytes(argv[2]));
    korvel::test::HttpTestServer server([&](const korvel::test::HttpTestRequest& request) {
        korvel::test::logServiceRequest(request);
        korvel::test::HttpTestResponse response;
        response.body = answerFor(request.path, request.body, category);
        if (response.body.empty()) {
            response.status = 404;
        }
        return response;
    });
    if (!server.running() || !korvel::test::addServiceAddress(argv[1], server.url(""))) {
        std::cerr << "the service did not start\n";
        return 2;
    }
    return korvel::test::runScriptedProgram(std::vector<char*>(argv + 4, argv + argc));
}
