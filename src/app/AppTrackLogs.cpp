#include "app/AppTrackLogs.h"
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

void AppTrackLogs::upload() {
    DialogStack* stack = app_.dialogStack();
    GpsLogRecorder* recorder = app_.navigation().gpsLog.get();
    if (stack == nullptr || recorder == nullptr) {
        return;
    }
    const platform::PlatformProfile* profile = app_.deviceProfile();
    const ServiceBase base =
        readServiceBase(profile != nullptr ? profile->text(CommunityClient::kServiceAddressKey) : std::string());
    if (!base.online()) {
        showMessagePane(*stack, kOfflineText);
        return;
    }
    if (app_.navigation().trackLogProgress && !app_.navigation().trackLogProgress->read().done) {
        // One upload at a time; the one running has its pane.
        return;
    }
    recorder->stop();
    GpsLogChunkList& chunks = recorder->uploadChunks();
    const uint32_t total =
        chunks.collect(app_.environment().dataFolder, std::max(0, getSettingInt(kUploadTimeSetting)));
    if (total == 0) {
        app_.postAppEvent(kEventGpsLogUploaded, 0);
        showMessagePane(*stack, kNothingNewText);
        return;
    }
    if (!app_.navigation().trackLogHttp) {
        app_.navigation().trackLogHttp = std::make_unique<HttpClient>();
    }
    // The last upload has ended: its uploader is done with the client.
    app_.navigation().trackLogUploader =
        std::make_unique<GpsLogUploader>(app_.navigation().trackLogHttp.get(), base.address, chunks);
    GpsLogUploader* uploader = app_.navigation().trackLogUploader.get();
    auto channel = ProgressChannel::create();
    app_.navigation().trackLogProgress = channel;
    // The uploader's callbacks run on the HTTP client's thread, after its
    // display shows the outcome.
    auto finish = [this, uploader, channel](bool taken) {
        channel->setText(uploader->progress().text);
        channel->setDone();
        std::fprintf(stderr, "tracklog: upload %s\n", taken ? "taken" : "failed");
        app_.postAppEvent(kEventGpsLogUploaded, taken ? 1 : 0);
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
            if (!channel->read().done && app_.navigation().trackLogHttp) {
                app_.navigation().trackLogHttp->cancel(false, false);
            }
        },
        title.c_str(), channel, false));
    std::fprintf(stderr, "tracklog: %u bytes to send\n", total);
    if (uploader->post(total) == 0) {
        channel->setText(presentString(kOfflineText, kTextTable));
        channel->setDone();
        app_.postAppEvent(kEventGpsLogUploaded, 0);
    }
}

}  // namespace korvel
