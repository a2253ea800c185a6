/*
 * Drives the SMS library from outside, through its four exported functions and the interfaces they
 * hand out. A message is a file in the arrival folder; process() passes its name and folder to a
 * rule client and collects the result, the event and the handled value. A ShellServer in the
 * store's run folder plays the running program, and its answer decides whether a message is
 * deleted or moved to the Korvel subfolder. The remaining tests follow the reference counts that
 * decide about unloading and the library's registry entries.
 */
#include "CompanionFixture.h"
#include "common/ShellPlaces.h"
#include "platform/DeviceLocations.h"
#include "platform/linux/RegistryStore.h"
#include "platform/linux/ShellSocket.h"
#include "sms/MailRuleClient.h"
#include "support/TempDir.h"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace korvel::companions {
namespace {

using test::fileBytes;
namespace fs = std::filesystem;

using GetClassObject = HRESULT (*)(const Guid*, const Guid*, void**);
using NoArguments = HRESULT (*)();

constexpr Guid kOtherClass{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
const char kLocation[] = "<kv><location lat=\"47 8.382000\" lon=\"9 31.416000\" description=\"Schloss Vaduz\"/></kv>";

class SmsRuleClientTest : public test::DeviceFixture {
protected:
    void SetUp() override {
        getClassObject = reinterpret_cast<GetClassObject>(symbol(kSmsLibrary, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<NoArguments>(symbol(kSmsLibrary, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<NoArguments>(symbol(kSmsLibrary, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<NoArguments>(symbol(kSmsLibrary, "DllUnregisterServer"));
        // A fatal failure in SetUp keeps the test body from running, so no test calls through a
        // null pointer.
        ASSERT_TRUE(getClassObject && canUnloadNow && registerServer && unregisterServer);
        arrival = platform::spoolFolder() + "/SMS/Inbox";
        fs::create_directories(arrival);
        store.runFolder = platform::runFolder();
    }

    // The caller owns the client's one reference and must release it. The factory's count drops to
    // 0 here although the client lives on, so a client does not hold its factory. EXPECT is used
    // because ASSERT needs a function that returns void.
    IMailRuleClient* makeClient() {
        IClassFactory* factory = nullptr;
        EXPECT_EQ(getClassObject(&kClsidKorvelSms, &kIidClassFactory, reinterpret_cast<void**>(&factory)), kOk);
        IMailRuleClient* client = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, kIidMailRuleClient, reinterpret_cast<void**>(&client)), kOk);
        EXPECT_EQ(factory->Release(), 0u);
        return client;
    }

    void arrive(const std::string& name, const std::string& from, const std::string& text) {
        std::ofstream(arrival + "/" + name, std::ios::binary) << "From: " << from << "\nTime: 1765700000\n\n" << text;
    }

    struct Outcome {
        HRESULT result = kFail;
        uint32_t event = 0, handled = 99;
    };
    // Both texts go over as a byte count and a pointer; the counts leave out the ending zero.
    Outcome process(IMailRuleClient* client, const std::string& name) {
        Outcome outcome;
        outcome.result = client->ProcessMessage(
            &store, uint32_t(name.size()), reinterpret_cast<const uint8_t*>(name.data()), uint32_t(arrival.size()),
            reinterpret_cast<const uint8_t*>(arrival.data()), &outcome.event, &outcome.handled);
        return outcome;
    }

    // The program's socket, answering copied data with `answer`.
    void startProgram(int32_t answer) {
        std::string error;
        fs::create_directories(store.runFolder);
        ASSERT_TRUE(server.start(
            store.runFolder,
            [this, answer](const platform::ShellFrame& frame) {
                // The test thread waits inside ProcessMessage for this answer, so the handler runs
                // on another thread and fills seen under the lock.
                std::lock_guard<std::mutex> lock(seenMutex);
                seen.push_back(frame);
                return answer;
            },
            error))
            << error;
    }

    GetClassObject getClassObject = nullptr;
    NoArguments canUnloadNow = nullptr, registerServer = nullptr, unregisterServer = nullptr;
    std::string arrival;
    MessageStore store;
    platform::ShellServer server;
    std::mutex seenMutex;
    std::vector<platform::ShellFrame> seen;
};

TEST_F(SmsRuleClientTest, ClassObjectsAndReferenceCounts) {
    // A recognisable pointer that is not null: a refused class leaves it as it was, while the
    // refused interface further down sets it to null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(&kOtherClass, &kIidClassFactory, &object), kClassNotAvailable);
    EXPECT_EQ(object, reinterpret_cast<void*>(1));
    EXPECT_EQ(canUnloadNow(), kOk);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(&kClsidKorvelSms, &kIidClassFactory, reinterpret_cast<void**>(&factory)), kOk);
    EXPECT_EQ(factory->AddRef(), 2u);
    EXPECT_EQ(factory->Release(), 1u);
    EXPECT_EQ(factory->QueryInterface(kIidMailRuleClient, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->QueryInterface(kIidUnknown, nullptr), kInvalidArgument);
    // The factory itself is passed as the outer object, which is enough to have the request
    // refused as aggregation.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), kIidMailRuleClient, &object),
              kNoAggregation);

    // A lock, or a live rule client, keeps the library loaded.
    EXPECT_EQ(factory->LockServer(true), kOk);
    EXPECT_EQ(canUnloadNow(), kFalse);
    EXPECT_EQ(factory->LockServer(false), kOk);
    // The factory still has a reference here, yet the library may be unloaded: a factory alone
    // does not count, only a lock or a client does.
    EXPECT_EQ(canUnloadNow(), kOk);
    IMailRuleClient* client = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, kIidMailRuleClient, reinterpret_cast<void**>(&client)), kOk);
    EXPECT_EQ(factory->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), kFalse);
    uint32_t access = 0;
    EXPECT_EQ(client->Initialize(&store, &access), kOk);
    EXPECT_EQ(access, kAccessWrite);
    EXPECT_EQ(client->Release(), 0u);
    EXPECT_EQ(canUnloadNow(), kOk);
}

TEST_F(SmsRuleClientTest, OtherMessagesAreLeftToTheInbox) {
    IMailRuleClient* client = makeClient();
    arrive("1.msg", "+41791234567", "Dinner at <KV> eight");
    const Outcome outcome = process(client, "1.msg");
    EXPECT_EQ(outcome.result, kOk);
    EXPECT_EQ(outcome.handled, kNotHandled);
    EXPECT_TRUE(fs::exists(arrival + "/1.msg"));
    // Missing, damaged or out-of-folder entries keep everything as it was.
    std::ofstream(arrival + "/2.msg") << "no header line\n";
    EXPECT_EQ(process(client, "2.msg").result, kNotFound);
    EXPECT_EQ(process(client, "missing.msg").result, kNotFound);
    // This path leads to the existing 1.msg, so the refusal comes from the form of the name and
    // not from a missing file.
    EXPECT_EQ(process(client, "../Inbox/1.msg").result, kInvalidArgument);
    EXPECT_TRUE(fs::exists(arrival + "/2.msg"));
    // A huge file (sparse: no disk is used) and a pipe are refused before a
    // byte is read; read whole, the one would take all memory, the other
    // would wait for a writer for ever.
    arrive("3.msg", "+41791234567", kLocation);
    // The text is the same location a client accepts elsewhere, so it is the size of 4294967296
    // bytes that speaks against it. The cast matters, as shifting a 32-bit int by 32 is undefined.
    fs::resize_file(arrival + "/3.msg", uintmax_t(1) << 32);
    EXPECT_EQ(process(client, "3.msg").result, kNotFound);
    EXPECT_TRUE(fs::exists(arrival + "/3.msg"));
    // ASSERT, because without the pipe the next call would also return kNotFound, but for a
    // missing file.
    ASSERT_EQ(mkfifo((arrival + "/4.msg").c_str(), 0600), 0);
    EXPECT_EQ(process(client, "4.msg").result, kNotFound);
    client->Release();
}

TEST_F(SmsRuleClientTest, RunningProgramTakesTheMessage) {
    startProgram(1);
    IMailRuleClient* client = makeClient();
    arrive("1.msg", "", std::string("Here: ") + kLocation);
    const Outcome outcome = process(client, "1.msg");
    EXPECT_EQ(outcome.result, kOk);
    EXPECT_EQ(outcome.handled, kHandledDontContinue);
    EXPECT_EQ(outcome.event, kEventObjectDeleted);
    EXPECT_FALSE(fs::exists(arrival + "/1.msg"));
    EXPECT_FALSE(fs::exists(arrival + "/Korvel"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, platform::ShellFrameType::CopyData);
    EXPECT_EQ(seen[0].text, std::string("Here: ") + kLocation);
    // An empty sender still leads the payload as one zero character.
    const std::string bytes = platform::encodeShellFrame(seen[0]);
    ASSERT_GT(bytes.size(), platform::kShellHeaderBytes + 2);
    // Characters take two bytes each, low byte first: these four bytes are the zero character that
    // ends the empty sender and then the H of "Here". The size check before it keeps substr()
    // inside the text.
    EXPECT_EQ(bytes.substr(platform::kShellHeaderBytes, 4), std::string("\0\0H\0", 4));
    client->Release();
}

TEST_F(SmsRuleClientTest, MessagesWaitWhenTheProgramDoesNotTakeThem) {
    struct Case {
        const char* name;
        bool running;
    } cases[] = {{"stopped", false}, {"answering no", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.running) startProgram(0);
        IMailRuleClient* client = makeClient();
        // Two messages of one name: the second waits beside the first.
        for (int i = 0; i < 2; ++i) {
            // In the second round the name is free again in the arrival folder but taken in
            // Korvel. Two files there at the end show that neither message replaced the other.
            arrive("1.msg", "Anna <+41791234567>", kLocation);
            const Outcome outcome = process(client, "1.msg");
            EXPECT_EQ(outcome.result, kOk);
            // The message counts as handled although no program took it; the event is what tells a
            // moved message from a delivered and deleted one.
            EXPECT_EQ(outcome.handled, kHandledDontContinue);
            EXPECT_EQ(outcome.event, kEventObjectMoved);
        }
        EXPECT_FALSE(fs::exists(arrival + "/1.msg"));
        EXPECT_EQ(std::distance(fs::directory_iterator(arrival + "/Korvel"), fs::directory_iterator()), 2);
        EXPECT_NE(fileBytes(arrival + "/Korvel/1.msg").find(kLocation), std::string::npos);
        client->Release();
        // Each case expects exactly two waiting files, so the folder must go before the next
        // round.
        fs::remove_all(arrival + "/Korvel");
        server.stop();
    }
}

TEST_F(SmsRuleClientTest, RegistrationIsWrittenOnceAndRemoved) {
    platform::RegistryStore registry;
    const std::string classKey = std::string(kClassesRoot) + kClsidKorvelSmsText + "\\InprocServer32";
    EXPECT_EQ(unregisterServer(), kFail);
    ASSERT_EQ(registerServer(), kOk);
    // Maps each file name of the registry folder to its contents. Comparing two such maps finds a
    // file that the second registration added, removed or changed.
    std::map<std::string, std::string> once;
    for (const auto& file : fs::directory_iterator(registry.folder())) {
        once[file.path().filename().string()] = fileBytes(file.path());
    }
    ASSERT_EQ(registerServer(), kOk);
    std::map<std::string, std::string> twice;
    for (const auto& file : fs::directory_iterator(registry.folder())) {
        twice[file.path().filename().string()] = fileBytes(file.path());
    }
    EXPECT_EQ(once, twice);
    EXPECT_EQ(registry.readNumber(kSmsRulesKey, kClsidKorvelSmsText), 1u);
    // The 15 characters at two bytes each and a two-byte ending zero make 32. The length has to be
    // given, because the literal would otherwise end at its first zero, after the "l".
    EXPECT_EQ(registry.readString(classKey, ""), std::string("l\0i\0b\0k\0o\0r\0v\0e\0l\0s\0m\0s\0.\0s\0o\0\0\0", 32));

    EXPECT_EQ(unregisterServer(), kOk);
    EXPECT_FALSE(registry.keyExists(classKey));
    EXPECT_FALSE(registry.read(kSmsRulesKey, kClsidKorvelSmsText));
    EXPECT_EQ(unregisterServer(), kFail);
}

}  // namespace
}  // namespace korvel::companions
