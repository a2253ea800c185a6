// The progress pane of a favourites import or export: the worker fills a
// ProgressJob (as the store's imports and exports do), and the pane copies
// its progress, message and end into its channel at every tick, and the
// user's Cancel back into the job.
#pragma once

#include "core/threading/ProgressJob.h"
#include "ui/panes/ProgressPane.h"

#include <memory>

namespace korvel {

// Holds the pane's channel; a base, so that it exists before the pane that
// is built on it.
struct ProgressChannelHolder {
    std::shared_ptr<ProgressChannel> jobChannel = ProgressChannel::create();
};

class JobProgressPane : private ProgressChannelHolder, public ProgressPane {
public:
    JobProgressPane(DialogStack& stack, ResultCallback callback, const char* text, std::shared_ptr<ProgressJob> job);

    const char* getClassName() const override { return "JobProgressPane"; }
    void onTick() override;

    const ProgressJob& job() const { return *job_; }

protected:
    // Closing the pane before the job ended tells the job to stop.
    void report(UIDialog* dialog, int result) override;

private:
    std::shared_ptr<ProgressJob> job_;
    std::string message_;
};

}  // namespace korvel
