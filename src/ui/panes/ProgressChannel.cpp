/*
 * Every call holds the one mutex just long enough to copy or assign, so a read copies value, text
 * and done flag together and neither thread waits while the other works on what it got.
 */
#include "ui/panes/ProgressChannel.h"

namespace korvel {

void ProgressChannel::setValue(float value) {
    std::lock_guard guard(lock_);
    state_.value = value;
}

void ProgressChannel::setText(std::string text) {
    std::lock_guard guard(lock_);
    state_.text = std::move(text);
    state_.textSet = true;
}

void ProgressChannel::setDone() {
    std::lock_guard guard(lock_);
    state_.done = true;
}

bool ProgressChannel::cancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

ProgressChannel::State ProgressChannel::read() const {
    std::lock_guard guard(lock_);
    return state_;
}

void ProgressChannel::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
}

}  // namespace korvel
