/*
 * Runs one update as a state machine on top of the update engine, from the first question to the
 * applied result. Each static opener fixes a mode and flags; the first activation turns the mode
 * into a starting step and runs it, at once or after the connect question. From then on engine
 * reports arm further steps, and the tick runs them when due and redraws the status. Answers from
 * panes come back through handleCommand, which tells them apart by the remembered question. A run
 * ends in finish() or cancel(), or when the connection fails.
 */
#include "screens/store/UpdateDialog.h"

#include "content/OnlineContent.h"
#include "core/events/AppEvents.h"
#include "core/text/TextUtil.h"
#include "graphics/canvas/RasterCanvas.h"
#include "screens/ScreenId.h"
#include "screens/store/StorePanes.h"
#include "ui/DialogId.h"
#include "ui/DialogStack.h"
#include "ui/KeyCodes.h"

#include <cmath>
#include <cstring>

namespace korvel {

namespace {

constexpr int kCommandClose = -27;
// The base dialog's content state that hides its list area.
constexpr int kContentOnly = 10;

int64_t nowMicroseconds() {
    return TimeValue::now().totalMicroseconds();
}

}  // namespace

UpdateDialog* UpdateDialog::openProgramUpdate(const StoreContext& context, OnlineContent* content) {
    return new UpdateDialog(context, content, kModeProgram, kAskBeforeConnecting);
}

UpdateDialog* UpdateDialog::openStoreDownload(const StoreContext& context, OnlineContent* content) {
    return new UpdateDialog(context, content, kModeStore, kKeepStoreSelection);
}

UpdateDialog* UpdateDialog::openVoiceDownload(const StoreContext& context, OnlineContent* content) {
    return new UpdateDialog(context, content, kModeVoices, kKeepVoiceSelection);
}

// Without kAskBeforeConnecting the run starts on activation with no question, and the voice flag
// makes the constructor pass false as the first argument of reset().
UpdateDialog* UpdateDialog::openVoiceProgramUpdate(const StoreContext& context, OnlineContent* content) {
    return new UpdateDialog(context, content, kModeProgram, kKeepVoiceSelection);
}

UpdateDialog::UpdateDialog(const StoreContext& context, OnlineContent* content, int mode, int flags)
    : BaseDialog(nullptr),
      host_(context.host),
      stack_(context.stack),
      content_(content),
      manager_(content != nullptr ? content->updateManager() : nullptr),
      mode_(mode),
      flags_(flags),
      view_(context.stack) {
    dialogStyle = kContentOnly;
    addChild(&view_);
    // The view's callback is treated as the Soft1 key, so it raises the cancel question instead of
    // ending the run directly.
    view_.callback = [this](UIDialog*, int, DialogStack&) { handleCommand(ENKey_Soft1); };
    if (manager_ != nullptr) {
        // Stop, reset, then observe: the state is not reset under a running job, and the dialog
        // starts observing an engine already reset. A keep flag turns its argument to false: the
        // store run (flag 8) calls reset(true, false), the plain program update (flag 1)
        // reset(true, true).
        manager_->stop();
        manager_->reset((flags & kKeepVoiceSelection) == 0, (flags & kKeepStoreSelection) == 0);
        manager_->setObserver(this, mode == kModeProgram);
    }
    askBeforeConnecting_ = mode == kModeProgram && (flags & kAskBeforeConnecting) != 0;
    registerEvent(this);
}

UpdateDialog::~UpdateDialog() {
    unregisterEvent(this);
    if (manager_ != nullptr) {
        manager_->setDeleteDocuments(!finished_);
        manager_->stop();
        manager_->reset(true, true);
        if (!finished_) {
            manager_->cleanUp();
        }
    }
    // The view is a member, so it must leave the child list before its own destructor runs.
    removeChild(&view_);
}

void UpdateDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    BaseDialog::layout(rect, canvas);
    // The margin is 1.25 mm on the screen: at 6 pixels per mm that is 7.5, rounded to 8 pixels.
    const int margin = static_cast<int>(std::lround(1.25 * canvas.pixelsPerMm));
    view_.layout(Rect{rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin}, canvas);
}

void UpdateDialog::handlePointer(int kind, PointerEvent& event) {
    BaseDialog::handlePointer(kind, event);
    view_.handlePointer(kind, event);
}

void UpdateDialog::onShow() {
    BaseDialog::onShow();
    // The key keeps a pointer to its caption: the text lives in the dialog.
    cancelCaption_ = storeText(kTextCancel, "Cancel");
    view_.cancelKey.setCaption(cancelCaption_.c_str());
    const std::string status = manager_ != nullptr ? manager_->status().statusText : std::string();
    view_.topText.setText(status.empty() ? "Checking for updates..." : status.c_str());
}

// Starts the run on the first activation. Later activations, such as the return from a pane, find
// step_ already set and change nothing.
void UpdateDialog::setActive(bool active) {
    BaseDialog::setActive(active);
    if (!active || step_ != kStepNone) {
        return;
    }
    step_ = mode_ == kModeVoices ? kStepVoiceSelection : mode_ == kModeStore ? kStepStoreSelection : kStepListDownload;
    // step_ is set before the question is asked, so a Yes has nothing to choose and just calls
    // runStep().
    if (askBeforeConnecting_) {
        askBeforeConnecting_ = false;
        ask(kConnectQuestion, true, kTextConnect, "In order to install %s must connect to internet?%sProceed?",
            programName(host_));
        return;
    }
    runStep();
}

// Called from the engine's report methods. Passing kStepNone keeps the current step and arms the
// delay alone.
void UpdateDialog::armStep(int step) {
    if (step != kStepNone) {
        step_ = step;
    }
    // A second report restarts the delay.
    stepDue_ = nowMicroseconds() + kStepDelayMicroseconds;
    // Set last, because the tick tests this flag first: once it reads true, the step and its due
    // time are already stored.
    stepArmed_ = true;
}

void UpdateDialog::onListReady(const std::string& listFile, bool failed) {
    if (failed || manager_ == nullptr) {
        return;
    }
    manager_->log("*** Downloaded " + listFile + "\n");
    // Only a run that is waiting for the list moves on to parsing; in any other step the download
    // is just logged.
    if (step_ == kStepListDownload) {
        armStep(kStepListParse);
    }
}

// The code is ignored here; when the step runs, the outcome is read from the engine's status.
void UpdateDialog::onFinished(int32_t /*code*/) {
    armStep(kStepFinished);
}

void UpdateDialog::onConfirmDownload() {
    armStep(kStepConfirmation);
}

void UpdateDialog::onTick() {
    if (stepArmed_ && nowMicroseconds() >= stepDue_) {
        // Cleared before the step runs, so a report that arms another step meanwhile is not wiped
        // out.
        stepArmed_ = false;
        runDueStep();
    }
    if ((TimeValue::now() - lastRefresh_).totalMicroseconds() >= kRefreshMicroseconds) {
        refresh();
    }
}

// An engine error stops the sequence here: its text goes to the restart message and the armed step
// is not run.
void UpdateDialog::runDueStep() {
    const UpdateStatus status = manager_ != nullptr ? manager_->status() : UpdateStatus();
    if (status.errorCode == kUpdateOk) {
        runStep();
    } else {
        host_.showRestartMessage(status.errorText);
    }
}

// Performs the current step. Steps that start engine work fall out of the switch, while those that
// ask or finish return early. An engine that is absent or not ready leads to the restart message,
// with step_ unchanged.
void UpdateDialog::runStep() {
    if (manager_ == nullptr || !manager_->ready()) {
        // The restart message adds its own line where the text has "%s".
        std::string reason = storeText(kTextNotReady, "Not ready!%s");
        if (const size_t at = reason.find("%s"); at != std::string::npos) {
            reason.erase(at, 2);
        }
        host_.showRestartMessage(reason);
        return;
    }
    switch (step_) {
        case kStepListDownload:
            manager_->requestUpdateList();
            break;
        case kStepListParse:
            manager_->startListJob();
            break;
        case kStepVoiceSelection:
            manager_->runVoiceSelection();
            break;
        case kStepStoreSelection:
            manager_->runStoreSelection();
            break;
        case kStepConfirmation:
            // No cellular bearer here: the plain download question.
            confirmationPending_ = true;
            ask(kDownloadQuestion, true, kTextDownloadQuestion, "You are about to download %s!%sAre you sure?",
                formatByteSize(manager_->status().total, 2));
            return;
        case kStepFinished:
            if (finished_) {
                return;
            }
            refresh();
            // The notice is shown only while this dialog is on top, and finish() then waits for
            // its Ok. With another dialog above, the run finishes without the notice.
            if (manager_->status().failures > 0 && stack_.top() == this) {
                ask(kFailuresNotice, false, kTextFailures, "%s files could not be installed.%s",
                    std::to_string(manager_->status().failures));
            } else {
                finish();
            }
            return;
        default:
            return;
    }
    // Counts as a refresh, so the tick redraws the status no sooner than 200 ms after the work was
    // started.
    lastRefresh_ = TimeValue::now();
}

// Remembers which question is open and sends the pane's result to handleCommand. There is one
// slot, so a new question replaces the previous one.
void UpdateDialog::ask(int question, bool yesNo, int textId, const char* fallback, const std::string& first) {
    question_ = question;
    showStorePane(stack_, yesNo, textId, fallback, first, [this](int result) { handleCommand(result); });
}

void UpdateDialog::handleCommand(int code) {
    // Copied first because the cases clear question_ before acting; a follow-up that asks again
    // can then set it without being overwritten.
    const int question = question_;
    switch (code) {
        case ENKey_Ok:
            question_ = kNoQuestion;
            if (question == kFailuresNotice) {
                finish();
            }
            return;
        case ENKey_Yes:
            question_ = kNoQuestion;
            if (question == kCancelQuestion) {
                cancel();
            } else if (question == kConnectQuestion) {
                runStep();
            } else if (question == kDownloadQuestion && manager_ != nullptr) {
                confirmationPending_ = false;
                manager_->answerConfirmation(true);
            }
            return;
        case ENKey_No:
            question_ = kNoQuestion;
            // No to the connect or download question gives up the run; No to the cancel question
            // merely clears it.
            if (question == kConnectQuestion || question == kDownloadQuestion) {
                cancel();
            }
            return;
        // Swallowed here, so the base dialog does not get this key.
        case ENKey_Soft2:
            return;
        case kCommandClose:
        case ENKey_Enter:
        case ENKey_Soft1:
            // Every way of closing asks first; nothing is stopped until the answer is Yes.
            ask(kCancelQuestion, true, kTextCancelQuestion, "Are you sure you want to cancel?%s", "");
            return;
        default:
            BaseDialog::handleCommand(code);
    }
}

void UpdateDialog::cancel() {
    finished_ = true;
    // The engine's download job waits for the answer to its question.
    if (confirmationPending_ && manager_ != nullptr) {
        // Tracked apart from question_, which the cancel question overwrites: when the user
        // cancels over an open download question, question_ no longer tells that the engine still
        // needs its answer.
        confirmationPending_ = false;
        manager_->answerConfirmation(false);
    }
    if (manager_ == nullptr) {
        close();
        return;
    }
    // Read before the reset: whatever was installed before the cancel is put
    // into use (a file replaces its installed copy only once verified).
    const bool maps = manager_->mapsChanged();
    const bool voices = manager_->voicesChanged();
    const bool alerts = manager_->alertListsChanged();
    manager_->setProgramUpdateMode(mode_ == kModeProgram);
    manager_->stop();
    manager_->reset(true, true);
    // A cancelled program update closes the program and applies none of the changes read above.
    if (mode_ == kModeProgram) {
        host_.closeProgram();
        return;
    }
    applyChanges(maps, voices, alerts);
    close();
}

// Needs a manager: cancel() has returned by then if there is none, and finish() checks before
// calling.
void UpdateDialog::applyChanges(bool maps, bool voices, bool alerts) {
    if (maps) {
        manager_->applyMapChanges();
    }
    if (voices) {
        manager_->applyVoiceChanges();
    }
    if (alerts) {
        manager_->applyAlertChanges();
    }
}

// Ends a completed run. A program update restarts the program; the others apply their changes in
// place and close.
void UpdateDialog::finish() {
    if (mode_ == kModeProgram) {
        // The next start speaks with the voice picked at the first start.
        if (manager_ != nullptr) {
            manager_->keepChosenVoice();
        }
        close();
        host_.restartProgram();
        return;
    }
    // A voice run counts as a voice change even if the engine reports none, so the voices are
    // applied and the language screen opens.
    const bool voices = mode_ == kModeVoices || (manager_ != nullptr && manager_->voicesChanged());
    if (manager_ != nullptr) {
        applyChanges(manager_->mapsChanged(), voices, manager_->alertListsChanged());
    }
    close();
    // New voices are chosen where the installed ones are listed.
    if (UIDialog* languages = voices ? host_.createScreen(kLangDialog) : nullptr; languages != nullptr) {
        stack_.show(languages);
    }
}

// Copies the engine's status into the view. It takes one snapshot, so all the texts and the bar
// come from the same moment.
void UpdateDialog::refresh() {
    lastRefresh_ = TimeValue::now();
    if (manager_ == nullptr) {
        return;
    }
    const UpdateStatus status = manager_->status();
    view_.topText.setText(status.statusText.c_str());
    std::string detail;
    if (!status.transferRunning) {
        // With no transfer running, the detail line is kept for failures and is otherwise empty.
        detail = status.failed ? status.detailText : std::string();
    } else {
        detail = status.checksumRunning ? status.checksumText : status.detailText;
    }
    view_.secondText.setText(detail.c_str());
    if ((status.phase & (kPhaseDownloads | kPhaseTransfers)) != 0 || step_ == kStepFinished) {
        // Finished files plus the part of the current one: 300 done and 50 current out of 1000 put
        // the bar at 350 of 1000.
        view_.bar.setProgress(status.done + status.current, status.total);
    }
    std::string verifying;
    if (status.verifying && !status.verifyingName.empty()) {
        verifying = storeText(kTextChecking, "Checking %s");
        const size_t at = verifying.find("%s");
        if (at != std::string::npos) {
            verifying.replace(at, 2, status.verifyingName);
        }
        // For a file "a.bin" at 40 percent the fallback text gives "Checking a.bin, 40%...". When
        // nothing is being verified the string stays empty and clears the line.
        verifying += ", " + std::to_string(status.verifyPercentage) + "%...";
    }
    view_.iconText.setText(verifying.c_str());
    invalidate();
}

void UpdateDialog::onConnectionEvent(int code) {
    if (code != kEventConnectionError && code != kEventAbortConnection) {
        return;
    }
    if (mode_ != kModeProgram) {
        close();
        return;
    }
    // An open question would stay above the restart message with its answer no longer of use, so
    // the pane is closed first.
    if (UIDialog* top = stack_.top(); top != nullptr && std::strcmp(top->getBaseClassName(), "OptionPane") == 0) {
        stack_.close(top, false);
    }
    host_.showRestartMessage("Please configure your internet connection!");
}

void UpdateDialog::close() {
    stack_.close(this, false);
}

}  // namespace korvel
