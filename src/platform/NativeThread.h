// One operating-system thread with a chosen stack size, joined by its owner,
// plus the per-thread name and priority the worker classes set.
#pragma once

#include <cstddef>
#include <memory>

namespace korvel::platform {

// Smallest stack a thread gets, whatever its creator asks for.
inline constexpr size_t kMinimumStackSize = 256 * 1024;

class NativeThread {
public:
    using Procedure = void (*)(void* parameter);

    NativeThread();
    ~NativeThread();  // joins a thread that is still attached
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // Starts `procedure(parameter)` on a new thread with at least
    // kMinimumStackSize of stack; false when no thread could be made.
    bool create(size_t stackSize, Procedure procedure, void* parameter);
    bool isAttached() const { return attached_; }
    // True when called on this thread itself.
    bool isCurrent() const;
    // Waits without limit for the thread to end.
    void join();

private:
    // The system's handle of the thread; only the implementation knows it.
    struct Handle;
    std::unique_ptr<Handle> handle_;
    bool attached_ = false;
};

// Names the calling thread (cut to the 15 bytes the system keeps).
void setCurrentThreadName(const char* name);
// The kernel's id of the calling thread.
int currentThreadId();
// Best effort: gives thread `threadId` the scheduling weight of a device
// priority 0 (time-critical) to 7 (idle), 3 being normal. Raising above
// normal needs privileges and is silently skipped without them.
void setThreadPriority(int threadId, int devicePriority);

}  // namespace korvel::platform
