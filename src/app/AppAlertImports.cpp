// The speed-camera imports the user starts: the files of the import list
// once the map screen's question is answered Yes, or one file chosen in the
// settings. The import runs on the map view's drawing thread behind a
// progress pane whose Cancel stops it; the pane's end lets the map draw
// the new cameras.
#include "app/AppMapScreen.h"
#include "app/AppWings.h"
#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "screens/map/MapDialog.h"
#include "ui/panes/ProgressPane.h"

#include <cstdio>

namespace korvel {

namespace {

constexpr int kImportTitle = 218;
constexpr int kTextTable = 6;

}  // namespace

bool AppMapScreen::startAlertImport(AlertImportProgress request) {
    MapDialog* screen = mapDialog();
    DialogStack* stack = ports_.screens.dialogStack.get();
    AlertsDB* store = ports_.stores.alerts.get();
    if (screen == nullptr || stack == nullptr || store == nullptr) {
        return false;
    }
    MapView& view = screen->mapView();
    auto channel = ProgressChannel::create();
    const std::string title = presentString(kImportTitle, kTextTable);
    stack->show(new ProgressPane(
        *stack,
        [screen, &view, channel](UIDialog*, int) {
            // Closed before the end: the job stops at its next record.
            if (!channel->read().done) {
                view.stopJobs();
            }
            screen->onAlertImportAnswer(MapDialog::kImportEnded);
        },
        title.c_str(), channel, false));
    // A frame being drawn gives way to the import.
    view.abortAndWait();
    const bool queued = view.requestCallbackJob([store, channel, request](const std::atomic<bool>& abort) {
        AlertImportProgress progress = request;
        store->importFiles(progress, &abort);
        std::fprintf(stderr, "alerts: %d imported, %d skipped, %zu alerts of country %u loaded\n", progress.imported,
                     progress.skipped, store->loadedCount(), unsigned(store->currentCountry()));
        if (progress.messageText != 0) {
            // A file that could not be read says where the reading stopped,
            // one read to its end how many rows it left out.
            const std::string text = presentString(progress.messageText, kTextTable);
            channel->setText(progress.errorPosition >= 0 ? safeFormat(text, {progress.errorPosition})
                             : progress.messageText == kImportDoneWithRefusals ? safeFormat(text, {progress.skipped})
                                                                               : text);
        }
        channel->setValue(100);
        channel->setDone();
    });
    if (!queued) {
        channel->setText(presentString(kImportIncomplete, kTextTable));
        channel->setDone();
    }
    return queued;
}

}  // namespace korvel
