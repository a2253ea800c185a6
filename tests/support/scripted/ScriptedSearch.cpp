// An online search service for the program's script runs (see
// ScriptedService.h): two providers, one of them with a code name that must
// never reach a request path, and the castles of Liechtenstein for a query
// that names one.
//
// Usage: korvel_scripted_search PROFILE -- PROGRAM ARGS...
#include "support/ScriptedService.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kProviders =
    "<?xml version=\"1.0\"?><search_providers>"
    "<search_provider codename=\"castles\"><badge codename=\"c\"><name><![CDATA[Badge]]></name></badge>"
    "<name><![CDATA[Castle guide]]></name></search_provider>"
    "<search_provider codename=\"../admin\"><name><![CDATA[Hostile]]></name></search_provider>"
    "</search_providers>";

const char* const kCastles =
    "<?xml version=\"1.0\"?><results>"
    "<result><title><![CDATA[Burg Gutenberg]]></title><description><![CDATA[Hilltop castle above Balzers]]>"
    "</description><street_name><![CDATA[Burgweg, Balzers]]></street_name><category_name><![CDATA[Castle]]>"
    "</category_name><latitude><![CDATA[47.0637]]></latitude><longitude><![CDATA[9.4989]]></longitude></result>"
    "<result><title><![CDATA[Schloss Vaduz]]></title><url><![CDATA[https://www.vaduz.li]]></url>"
    "<latitude><![CDATA[47.1399]]></latitude><longitude><![CDATA[9.5240]]></longitude></result>"
    "<result><title><![CDATA[Nowhere]]></title></result>"
    "</results>";

std::string answerFor(const korvel::test::HttpTestRequest& request) {
    if (request.path == "/rovu/search/providers") {
        return kProviders;
    }
    if (request.path.rfind("/rovu/search/provider/", 0) == 0 && request.body.find("query=") != std::string::npos) {
        const bool castle = request.body.find("query=Burg") != std::string::npos ||
                            request.body.find("query=Schloss") != std::string::npos;
        return castle ? kCastles : "<results></results>";
    }
    return {};
}

}  // namespace

constexpr const char* kUsage = "usage: korvel_scripted_search PROFILE -- PROGRAM ARGS...\n";

int main(int argc, char** argv) {
    if (korvel::test::answersHelp(argc, argv, kUsage)) return 0;
    if (argc < 4 || std::string(argv[2]) != "--") {
        return korvel::test::usageFault(kUsage);
    }
    return korvel::test::runScriptedService(argv[1], std::vector<char*>(argv + 3, argv + argc), answerFor);
}
