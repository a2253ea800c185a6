// A web answer received in pieces: the text not yet cut into elements (at
// most 65536 bytes), the element names the request cuts out, and the queue
// of whole elements that a job parses while the rest still arrives. Every
// operation takes the buffer's own lock, so the transfer's thread and the
// job may use it at the same time.
#pragma once

#include "core/io/XmlElementText.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

class WaitingThread;

class ResponseBuffer {
public:
    static constexpr size_t kCapacity = 65536;

    // An element name to cut out: with attributes (name followed by a blank),
    // start tag only, and how an element without end tag closes.
    static XmlElementText filter(std::string name, bool withAttributes, bool noEndTag = false, bool tagOnly = false);

    // Frees the text and the tag and clears the queue and every mark.
    void reset();
    // A transfer begins: the same as reset, keeping the tag.
    void begin(std::string tag);
    void setFilters(std::vector<XmlElementText> filters);
    void clearFilters();
    // Appends a piece and cuts out the elements it completes. A piece that
    // does not fit is dropped whole, and the answer can no longer be whole.
    bool append(const char* data, size_t size);
    void markComplete();
    bool complete() const;
    // The first queued element; false when none is queued.
    bool takeNext(XmlElementText& element);
    // Waits on the worker for the next element; false once the answer is
    // complete and the queue empty, or when the stop flag is set.
    bool waitNext(XmlElementText& element, WaitingThread& worker, const std::atomic<bool>* stop);
    void markHandled();
    // Whether the answer arrived whole: nothing dropped, and an element
    // handled or the closing text received.
    bool wasWhole(std::string_view closing) const;
    std::string tag() const;

private:
    void clearLocked();

    mutable std::mutex mutex_;
    XmlTextBuffer text_{kCapacity};
    std::vector<XmlElementText> filters_;
    std::deque<XmlElementText> queue_;
    std::string tag_;
    bool complete_ = false;
    bool handled_ = false;
    bool dropped_ = false;
};

}  // namespace korvel
