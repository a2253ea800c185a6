// korvel-inbox [--once]
// The message host of this machine: loads the rule clients registered in
// the registry store (their class ids under the SMS rules key, their
// libraries under the classes' keys), then hands every message file that
// arrives in the spool's arrival folder "<spool>/SMS/Inbox" to each client in
// turn until one handles it. With --once it hands over what is there and
// ends; otherwise it watches the folder until it is stopped (SIGINT, SIGTERM).
// Exit 0 when it ran, 1 when no rule client could be loaded or the folder
// cannot be watched, 2 on a usage error (--help and -h print the usage and
// exit 0).
#include "common/Com.h"
#include "common/ShellPlaces.h"
#include "platform/DeviceLocations.h"
#include "platform/linux/RegistryStore.h"
#include "platform/linux/Utf16Text.h"
#include "sms/MailRuleClient.h"
#include "usage/ToolUsage.h"

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace korvel::companions;
using korvel::platform::RegistryStore;

namespace {

using GetClassObject = HRESULT (*)(const Guid*, const Guid*, void**);

constexpr const char* kUsage =
    "usage: korvel-inbox [--once]\n"
    "Hands each message file arriving in <spool>/SMS/Inbox to the registered\n"
    "rule clients (korvel-autorun registers Korvel's), which pass location\n"
    "messages to the running program or keep them for its next start.\n"
    "  --once      hands over what is there and ends; otherwise it watches\n"
    "              the folder until stopped\n"
    "  --help, -h  prints this text\n";

volatile std::sig_atomic_t gStop = 0;

void onStop(int) {
    gStop = 1;
}

struct RuleClient {
    void* library = nullptr;
    IMailRuleClient* client = nullptr;
};

// The library file a registered class names (its default value, UTF-16).
std::string classLibrary(const RegistryStore& registry, const std::string& clsid) {
    const std::optional<std::string> value =
        registry.readString(std::string(kClassesRoot) + clsid + "\\InprocServer32", "");
    if (!value || value->size() % 2 != 0) return {};
    std::string name =
        korvel::platform::utf16ToUtf8(reinterpret_cast<const uint8_t*>(value->data()), value->size() / 2);
    name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
    // A bare file name in the companions' folder, nothing else.
    return name.empty() || name.find('/') != std::string::npos ? std::string() : companionLibrary(name);
}

std::vector<RuleClient> loadClients(MessageStore& store) {
    RegistryStore registry;
    std::vector<RuleClient> clients;
    for (const std::string& name : registry.valueNames(kSmsRulesKey)) {
        const std::optional<Guid> clsid = parseGuid(name);
        const std::optional<uint32_t> enabled = registry.readNumber(kSmsRulesKey, name);
        const std::string path = clsid ? classLibrary(registry, name) : std::string();
        if (!enabled || *enabled != 1 || path.empty()) continue;
        RuleClient rule;
        rule.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto get = rule.library ? reinterpret_cast<GetClassObject>(dlsym(rule.library, "DllGetClassObject")) : nullptr;
        IClassFactory* factory = nullptr;
        if (get == nullptr || !succeeded(get(&*clsid, &kIidClassFactory, reinterpret_cast<void**>(&factory)))) {
            std::fprintf(stderr, "korvel-inbox: cannot load the rule client %s from %s\n", name.c_str(), path.c_str());
            if (rule.library) dlclose(rule.library);
            continue;
        }
        const HRESULT created =
            factory->CreateInstance(nullptr, kIidMailRuleClient, reinterpret_cast<void**>(&rule.client));
        factory->Release();
        uint32_t access = 0;
        if (!succeeded(created) || !succeeded(rule.client->Initialize(&store, &access))) {
            if (rule.client) rule.client->Release();
            dlclose(rule.library);
            continue;
        }
        clients.push_back(rule);
    }
    return clients;
}

void handOver(std::vector<RuleClient>& clients, MessageStore& store, const std::string& folder,
              const std::string& name) {
    struct stat info {};
    if (name.empty() || name[0] == '.' || lstat((folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    for (RuleClient& rule : clients) {
        uint32_t event = 0, handled = kNotHandled;
        const HRESULT result = rule.client->ProcessMessage(
            &store, uint32_t(name.size()), reinterpret_cast<const uint8_t*>(name.data()), uint32_t(folder.size()),
            reinterpret_cast<const uint8_t*>(folder.data()), &event, &handled);
        if (!succeeded(result)) {
            std::fprintf(stderr, "korvel-inbox: %s stays in the inbox (0x%08X)\n", name.c_str(), unsigned(result));
            return;
        }
        if (handled != kNotHandled) return;
    }
}

void handOverWaiting(std::vector<RuleClient>& clients, MessageStore& store, const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) handOver(clients, store, folder, name);
}

int watch(std::vector<RuleClient>& clients, MessageStore& store, const std::string& folder) {
    const int notify = inotify_init1(IN_CLOEXEC);
    if (notify < 0 || inotify_add_watch(notify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        std::fprintf(stderr, "korvel-inbox: cannot watch %s: %s\n", folder.c_str(), std::strerror(errno));
        return 1;
    }
    // What arrived before the watch began.
    handOverWaiting(clients, store, folder);
    alignas(inotify_event) char buffer[8192];
    while (!gStop) {
        pollfd wait{notify, POLLIN, 0};
        if (poll(&wait, 1, 500) <= 0) continue;
        const ssize_t got = read(notify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) handOver(clients, store, folder, event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    close(notify);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace tools = korvel::tools;
    if (tools::asksForHelp(argc, argv)) return tools::printUsage(kUsage);
    if (const std::string unknown = tools::unknownOption(argc, argv, {{"--once"}}); !unknown.empty()) {
        return tools::usageError("korvel-inbox", unknown, kUsage);
    }
    // Only "--once" passes the check above; a word is no option of it.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") != 0) {
            return tools::usageError("korvel-inbox", "unknown argument " + std::string(argv[i]), kUsage);
        }
    }
    const bool once = argc > 1;
    MessageStore store{korvel::platform::runFolder()};
    std::vector<RuleClient> clients = loadClients(store);
    if (clients.empty()) {
        std::fputs("korvel-inbox: no rule client is registered\n", stderr);
        return 1;
    }
    const std::string folder = korvel::platform::spoolFolder() + "/SMS/Inbox";
    mkdir((korvel::platform::spoolFolder() + "/SMS").c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    std::signal(SIGINT, onStop);
    std::signal(SIGTERM, onStop);
    int code = 0;
    if (once) {
        handOverWaiting(clients, store, folder);
    } else {
        code = watch(clients, store, folder);
    }
    for (RuleClient& rule : clients) {
        rule.client->Release();
        auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(rule.library, "DllCanUnloadNow"));
        if (canUnload == nullptr || canUnload() == kOk) dlclose(rule.library);
    }
    return code;
}
