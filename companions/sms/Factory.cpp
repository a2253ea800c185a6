/*
 * Creates rule client objects and counts server locks in one static counter, shared because every
 * DllGetClassObject call makes its own factory.
 */
#include "sms/Factory.h"

#include "sms/KorvelSms.h"

#include <new>

namespace korvel::companions {

std::atomic<int> CFactory::locks_{0};

HRESULT CFactory::QueryInterface(const Guid& iid, void** out) {
    return answer(iid, out, {kIidUnknown, kIidClassFactory});
}

HRESULT CFactory::CreateInstance(IUnknown* outer, const Guid& iid, void** out) {
    if (outer != nullptr) return kNoAggregation;
    auto* object = new (std::nothrow) CKorvelSms;
    if (object == nullptr) return kOutOfMemory;
    const HRESULT result = object->QueryInterface(iid, out);
    // Drops the creating reference: a successful query holds its own, and after a failed one this
    // frees the object.
    object->Release();
    return result;
}

HRESULT CFactory::LockServer(bool lock) {
    locks_ += lock ? 1 : -1;
    return kOk;
}

}  // namespace korvel::companions
