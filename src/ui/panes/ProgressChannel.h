// What a worker reports to a progress pane: a value, a text and a done
// flag under one lock, with a cancel flag going the other way. Worker and
// pane each hold a reference, so a pane closed with Cancel leaves the
// worker writing into a channel that still exists.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace korvel {

class ProgressChannel {
public:
    struct State {
        float value = 0;
        std::string text;
        bool textSet = false;
        bool done = false;
    };

    static std::shared_ptr<ProgressChannel> create() { return std::make_shared<ProgressChannel>(); }

    // Worker side.
    void setValue(float value);
    void setText(std::string text);
    void setDone();
    // True once the pane was cancelled or closed: the worker may stop.
    bool cancelled() const;

    // Pane side.
    State read() const;
    void cancel();

private:
    mutable std::mutex lock_;
    State state_;
    bool cancelled_ = false;
};

}  // namespace korvel
