// The class-factory glue the companions share with the hosts that load them:
// result codes, interface ids and the reference-counted interfaces in the
// slot order the hosts call them (QueryInterface, AddRef, Release first).
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::companions {

using HRESULT = int32_t;

inline constexpr HRESULT kOk = 0;
inline constexpr HRESULT kFalse = 1;
inline constexpr HRESULT kNotImplemented = int32_t(0x80004001);
inline constexpr HRESULT kNoInterface = int32_t(0x80004002);
inline constexpr HRESULT kFail = int32_t(0x80004005);
inline constexpr HRESULT kOutOfMemory = int32_t(0x8007000E);
inline constexpr HRESULT kInvalidArgument = int32_t(0x80070057);
inline constexpr HRESULT kNoAggregation = int32_t(0x80040110);
inline constexpr HRESULT kClassNotAvailable = int32_t(0x80040111);
inline constexpr HRESULT kNotFound = int32_t(0x8004010F);

inline bool succeeded(HRESULT result) {
    return result >= 0;
}

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const Guid& other) const = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (any letter case); none otherwise.
std::optional<Guid> parseGuid(std::string_view text);
// The braced form with upper-case digits.
std::string formatGuid(const Guid& guid);

inline constexpr Guid kIidUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr Guid kIidClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The reference count and interface answer of one object: starts at 1,
// changes atomically, and deletes the object when it reaches 0.
template <class Interface, class Object>
class RefCounted : public Interface {
public:
    uint32_t AddRef() override { return ++count_; }
    uint32_t Release() override {
        const uint32_t left = --count_;
        if (left == 0) delete static_cast<Object*>(this);
        return left;
    }

protected:
    // Answers this object for any of `served`, adding a reference; a null
    // out-pointer is refused, another id gets a null pointer.
    HRESULT answer(const Guid& iid, void** out, std::initializer_list<Guid> served) {
        if (out == nullptr) return kInvalidArgument;
        for (const Guid& id : served) {
            if (id == iid) {
                *out = static_cast<Interface*>(this);
                AddRef();
                return kOk;
            }
        }
        *out = nullptr;
        return kNoInterface;
    }

private:
    std::atomic<uint32_t> count_{1};
};

}  // namespace korvel::companions
