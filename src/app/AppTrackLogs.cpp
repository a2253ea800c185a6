/*
 * Sends the track data recorded since the last accepted upload and shows its progress. upload()
 * first makes sure that a service is configured and no transfer is running, then stops the
 * recorder, collects the data, connects the uploader to a progress channel and posts. From the
 * stop onwards each path posts kEventGpsLogUploaded or leaves that to the callbacks, because this
 * event starts the recorder again.
 */
#include "app/AppTrackLogs.h"

#include "app/AppPlatform.h"
#include "app/AppUiThread.h"
#include "app/AppWings.h"
#include "community/CommunityClient.h"
#include "content/ServiceAddress.h"
#include "core/config/AppEnvironment.h"
#include "core/events/AppEvents.h"
#include "core/text/LanguageTable.h"
#include "platform/PlatformProfile.h"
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
    DialogStack* stack = screens_.dialogStack.get();
    GpsLogRecorder* recorder = navigation_.gpsLog.get();
    if (stack == nullptr || recorder == nullptr) {
        return;
    }
    const platform::PlatformProfile* profile = program_.deviceProfile();
    const ServiceBase base =
        readServiceBase(profile != nullptr ? profile->text(CommunityClient::kServiceAddressKey) : std::string());
    if (!base.online()) {
        showMessagePane(*stack, kOfflineText);
        return;
    }
    // The channel of a finished upload stays in the wing, so its done flag decides and not its
    // mere presence.
    if (navigation_.trackLogProgress && !navigation_.trackLogProgress->read().done) {
        // One upload at a time; the one running has its pane.
        return;
    }
    // The returns above leave the recorder running; any return added below has to post the event.
    recorder->stop();
    GpsLogChunkList& chunks = recorder->uploadChunks();
    // A negative stored time is raised to 0, so -1 collects from the very beginning.
    const uint32_t total = chunks.collect(environment_.dataFolder, std::max(0, getSettingInt(kUploadTimeSetting)));
    if (total == 0) {
        ui_.postAppEvent(kEventGpsLogUploaded, 0);
        showMessagePane(*stack, kNothingNewText);
        return;
    }
    if (!navigation_.trackLogHttp) {
        navigation_.trackLogHttp = std::make_unique<HttpClient>();
    }
    // The last upload has ended: its uploader is done with the client.
    navigation_.trackLogUploader =
        std::make_unique<GpsLogUploader>(navigation_.trackLogHttp.get(), base.address, chunks);
    GpsLogUploader* uploader = navigation_.trackLogUploader.get();
    auto channel = ProgressChannel::create();
    navigation_.trackLogProgress = channel;
    // The uploader's callbacks run on the HTTP client's thread, after its
    // display shows the outcome.
    auto finish = [this, uploader, channel](bool taken) {
        // The text is read before setDone, because done allows the next upload to replace this
        // uploader. Until then the wing keeps it alive for the bare pointer captured here.
        channel->setText(uploader->progress().text);
        channel->setDone();
        std::fprintf(stderr, "tracklog: upload %s\n", taken ? "taken" : "failed");
        ui_.postAppEvent(kEventGpsLogUploaded, taken ? 1 : 0);
    };
    // The callbacks capture by value, since upload() may have returned and its locals be gone when
    // they run. They are set before post(), which may set them off from the other thread at once.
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
            if (!channel->read().done && navigation_.trackLogHttp) {
                navigation_.trackLogHttp->cancel(false, false);
            }
        },
        title.c_str(), channel, false));
    std::fprintf(stderr, "tracklog: %u bytes to send\n", total);
    // A result of 0 is taken as a transfer that never began. The pane is already up, so it shows
    // the offline text itself, and done lets a later upload pass the check above.
    if (uploader->post(total) == 0) {
        channel->setText(presentString(kOfflineText, kTextTable));
        channel->setDone();
        ui_.postAppEvent(kEventGpsLogUploaded, 0);
    }
}

}  // namespace korvel
