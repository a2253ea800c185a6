/*
 * Carries the elements of an XML answer from the transfer that receives it to the worker that
 * handles them. append gathers the text and queues the elements matching the filters, and waitNext
 * takes them in order until it is stopped or the answer is complete. One mutex guards the text,
 * queue, filters and flags. markComplete must follow the last append, or the worker may leave
 * before the final elements arrive.
 */
#include "content/ResponseBuffer.h"

#include "core/threading/WaitingThread.h"

namespace korvel {

XmlElementText ResponseBuffer::filter(std::string name, bool withAttributes, bool noEndTag, bool tagOnly) {
    XmlElementText request;
    request.name = std::move(name);
    request.withAttributes = withAttributes;
    request.noEndTag = noEndTag;
    request.tagOnly = tagOnly;
    return request;
}

void ResponseBuffer::reset() {
    std::lock_guard guard(mutex_);
    clearLocked();
    tag_.clear();
}

// Starts a new answer under its tag; the filters stay as they are, here and in reset.
void ResponseBuffer::begin(std::string tag) {
    std::lock_guard guard(mutex_);
    clearLocked();
    tag_ = std::move(tag);
}

// Relies on the caller holding mutex_, as reset and begin do.
void ResponseBuffer::clearLocked() {
    text_.data.reset();
    text_.capacity = 0;
    text_.length = 0;
    queue_.clear();
    complete_ = false;
    handled_ = false;
    dropped_ = false;
}

void ResponseBuffer::setFilters(std::vector<XmlElementText> filters) {
    std::lock_guard guard(mutex_);
    filters_ = std::move(filters);
}

void ResponseBuffer::clearFilters() {
    std::lock_guard guard(mutex_);
    filters_.clear();
}

bool ResponseBuffer::append(const char* data, size_t size) {
    std::lock_guard guard(mutex_);
    if (!appendXmlText(data, size, text_)) {
        // Stays set until the next reset or begin, so later successful appends cannot make an
        // answer with a gap count as whole.
        dropped_ = true;
        return false;
    }
    std::vector<XmlElementText> found;
    findXmlElementText(text_, filters_, found);
    for (XmlElementText& element : found) {
        queue_.push_back(std::move(element));
    }
    return true;
}

void ResponseBuffer::markComplete() {
    std::lock_guard guard(mutex_);
    complete_ = true;
}

bool ResponseBuffer::complete() const {
    std::lock_guard guard(mutex_);
    return complete_;
}

bool ResponseBuffer::takeNext(XmlElementText& element) {
    std::lock_guard guard(mutex_);
    if (queue_.empty()) {
        return false;
    }
    element = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool ResponseBuffer::waitNext(XmlElementText& element, WaitingThread& worker, const std::atomic<bool>* stop) {
    for (;;) {
        // Tested before the queue, so a stop leaves elements that are already waiting untaken.
        if (stop != nullptr && stop->load()) {
            return false;
        }
        if (takeNext(element)) {
            return true;
        }
        if (complete()) {
            // An element may have been queued between the failed take and the completion test, so
            // the queue is tried once more. No lock is held across these calls or the wait, which
            // lets append go on meanwhile.
            return takeNext(element);
        }
        // The transfer wakes the worker; the time-out only guards against a
        // wake that came before this wait.
        worker.wait(100);
    }
}

void ResponseBuffer::markHandled() {
    std::lock_guard guard(mutex_);
    handled_ = true;
}

// A dropped piece outweighs everything else. Otherwise the answer is whole if it was marked
// handled or if the closing text is found in what is still buffered.
bool ResponseBuffer::wasWhole(std::string_view closing) const {
    std::lock_guard guard(mutex_);
    if (dropped_) {
        return false;
    }
    const bool closed =
        text_.data && std::string_view(text_.data.get(), text_.length).find(closing) != std::string_view::npos;
    return handled_ || closed;
}

std::string ResponseBuffer::tag() const {
    std::lock_guard guard(mutex_);
    return tag_;
}

}  // namespace korvel
