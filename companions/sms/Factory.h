// The class factory of the rule client, and the server lock count that
// keeps the library loaded.
#pragma once

#include "common/Com.h"

#include <atomic>

namespace korvel::companions {

class CFactory final : public RefCounted<IClassFactory, CFactory> {
public:
    HRESULT QueryInterface(const Guid& iid, void** out) override;
    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override;
    HRESULT LockServer(bool lock) override;

    static int serverLocks() { return locks_.load(); }

private:
    static std::atomic<int> locks_;
};

}  // namespace korvel::companions
