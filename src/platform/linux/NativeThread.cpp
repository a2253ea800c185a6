#include "platform/NativeThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace korvel::platform {

struct NativeThread::Handle {
    pthread_t id{};
};

NativeThread::NativeThread() : handle_(std::make_unique<Handle>()) {}

NativeThread::~NativeThread() {
    join();
}

bool NativeThread::create(size_t stackSize, Procedure procedure, void* parameter) {
    if (attached_) {
        return false;
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    // The device reserved stacks of a few KiB; our code and libraries need more.
    pthread_attr_setstacksize(&attributes, std::max(stackSize, kMinimumStackSize));
    // pthread procedures return a pointer; ours do not.
    struct Start {
        Procedure procedure;
        void* parameter;
    };
    auto* start = new Start{procedure, parameter};
    auto trampoline = [](void* raw) -> void* {
        Start s = *static_cast<Start*>(raw);
        delete static_cast<Start*>(raw);
        s.procedure(s.parameter);
        return nullptr;
    };
    const int rc = pthread_create(&handle_->id, &attributes, trampoline, start);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete start;
        return false;
    }
    attached_ = true;
    return true;
}

bool NativeThread::isCurrent() const {
    return attached_ && pthread_equal(handle_->id, pthread_self()) != 0;
}

void NativeThread::join() {
    if (attached_ && !isCurrent()) {
        pthread_join(handle_->id, nullptr);
        attached_ = false;
    }
}

void setCurrentThreadName(const char* name) {
    if (name == nullptr) {
        return;
    }
    // The kernel keeps 15 bytes and a terminating zero.
    std::string shortName(name, strnlen(name, 15));
    pthread_setname_np(pthread_self(), shortName.c_str());
}

int currentThreadId() {
    return static_cast<int>(syscall(SYS_gettid));
}

void setThreadPriority(int threadId, int devicePriority) {
    if (threadId <= 0) {
        return;
    }
    // Device priority 3 is normal (nice 0); each step away is two nice levels.
    const int nice = std::clamp((devicePriority - 3) * 2, -20, 19);
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice);
}

}  // namespace korvel::platform
