// A shared library opened when a program first needs it instead of at its
// start: a program that may speak or play sound but mostly does not pays
// for loading the library and everything it depends on only then.
#pragma once

namespace korvel::platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    // The library stays loaded: threads and exit handlers it started may
    // run until the process ends.
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Opens the library by its file name (its soname); false when the
    // loader cannot.
    bool open(const char* fileName);

    // Sets function to the library's function of that name; false when the
    // library is not open or has none.
    template <typename Function>
    bool resolve(Function*& function, const char* name) const {
        function = reinterpret_cast<Function*>(symbol(name));
        return function != nullptr;
    }

private:
    void* symbol(const char* name) const;

    void* handle_ = nullptr;
};

}  // namespace korvel::platform
