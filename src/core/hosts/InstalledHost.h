// The one host of an area that the program installs at start (the toolkit's,
// the menus', the search screens' ...). There is no stand-in host: a screen
// that asks before the program installed its host, or after it removed it,
// is a fault of the program, which is told on stderr with the host's name
// before the process aborts, instead of being answered by a host that does
// nothing.
#pragma once

namespace korvel {

[[noreturn]] void missingHost(const char* name);

template <class Host>
class InstalledHost {
public:
    explicit constexpr InstalledHost(const char* name) : name_(name) {}

    Host& get() const {
        if (host_ == nullptr) missingHost(name_);
        return *host_;
    }
    // Not owned; null removes the host.
    void set(Host* host) { host_ = host; }
    // Removes the host only when it is the installed one: a test may have
    // installed its own over the program's.
    void remove(const Host* host) {
        if (host_ == host) host_ = nullptr;
    }

private:
    const char* name_;
    Host* host_ = nullptr;
};

}  // namespace korvel
