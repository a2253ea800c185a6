// The account menu's track-log upload: what the recorder wrote since the
// last upload the log service took is sent in one request behind a
// progress pane. The recorder stops for it, and event 88 restarts it, moving
// the time of the last upload when the service took this one.
#include "app/Application.h"
#include "community/CommunityClient.h"
#include "content/ServiceAddress.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "ui/DialogHelpers.h"
#include "ui/panes/ProgressPane.h"

#include <algorithm>
#include <cstdio>

namespace korvel {

namespace {

constexpr int kTextTable = 6;
constexpr int kSendingText = 623;
constexpr int kNothingNewText = 621;
constexpr int kOfflineText = 590;
constexpr const char* kUploadTimeSetting = "GpsLogLastTimestamp";

}  // namespace

void Application::uploadTrackLogs() {
    DialogStack* stack = dialogStack();
    GpsLogRecorder* recorder = navigation.gpsLog.get();
    if (stack == nullptr || recorder == nullptr) {
        return;
    }
    const platform::PlatformProfile* profile = deviceProfile();
    const ServiceBase base =
        readServiceBase(profile != nullptr ? profile->text(CommunityClient::kServiceAddressKey) : std::string());
    if (!base.online()) {
        showMessagePane(*stack, kOfflineText);
        return;
    }
    if (navigation.trackLogProgress && !navigation.trackLogProgress->read().done) {
        // One upload at a time; the one running has its pane.
        return;
    }
    recorder->stop();
    GpsLogChunkList& chunks = recorder->uploadChunks();
    const uint32_t total = chunks.collect(environment.dataFolder, std::max(0, getSettingInt(kUploadTimeSetting)));
    if (total == 0) {
        postAppEvent(kEventGpsLogUploaded, 0);
        showMessagePane(*stack, kNothingNewText);
        return;
    }
    if (!navigation.trackLogHttp) {
        navigation.trackLogHttp = std::make_unique<HttpClient>();
    }
    // The last upload has ended: its uploader is done with the client.
    navigation.trackLogUploader = std::make_unique<GpsLogUploader>(navigation.trackLogHttp.get(), base.address, chunks);
    GpsLogUploader* uploader = navigation.trackLogUploader.get();
    auto channel = ProgressChannel::create();
    navigation.trackLogProgress = channel;
    // The uploader's callbacks run on the HTTP client's thread, after its
    // display shows the outcome.
    auto finish = [this, uploader, channel](bool taken) {
        channel->setText(uploader->progress().text);
        channel->setDone();
        std::fprintf(stderr, "tracklog: upload %s\n", taken ? "taken" : "failed");
        postAppEvent(kEventGpsLogUploaded, taken ? 1 : 0);
    };
    uploader->setCompletion([finish, channel] {
        channel->setValue(100);
        finish(true);
    });
    uploader->setError([finish](int) { finish(false); });
    uploader->setProgress([channel](int percent) { channel->setValue(float(percent)); });
    const std::string title = presentString(kSendingText, kTextTable);
    stack->show(new ProgressPane(
        *stack,
        [this, channel](UIDialog*, int) {
            // Closed before its end, the transfer is cancelled; its failure
            // then restarts the recorder.
            if (!channel->read().done && navigation.trackLogHttp) {
                navigation.trackLogHttp->cancel(false, false);
            }
        },
        title.c_str(), channel, false));
    std::fprintf(stderr, "tracklog: %u bytes to send\n", total);
    if (uploader->post(total) == 0) {
        channel->setText(presentString(kOfflineText, kTextTable));
        channel->setDone();
        postAppEvent(kEventGpsLogUploaded, 0);
    }
}

}  // namespace korvel
