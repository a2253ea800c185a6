// The library's four exports: the class object, the unload question and the
// registration of the rule client in the registry store.
#include "common/Com.h"
#include "common/ShellPlaces.h"
#include "common/ShellRegistry.h"
#include "platform/linux/RegistryStore.h"
#include "sms/Factory.h"
#include "sms/KorvelSms.h"

#include <new>
#include <string>

using namespace korvel::companions;
using korvel::platform::RegistryStore;

namespace {

std::string classKey() {
    return std::string(kClassesRoot) + kClsidKorvelSmsText;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const Guid* clsid, const Guid* iid, void** out) {
    if (clsid == nullptr || iid == nullptr || !(*clsid == kClsidKorvelSms)) return kClassNotAvailable;
    auto* factory = new (std::nothrow) CFactory;
    if (factory == nullptr) return kOutOfMemory;
    const HRESULT result = factory->QueryInterface(*iid, out);
    factory->Release();
    return result;
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return CFactory::serverLocks() != 0 || CKorvelSms::liveObjects() != 0 ? kFalse : kOk;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    RegistryStore registry;
    // The library's bare file name: hosts find it in the companions' folder.
    if (!registry.write(classKey() + "\\InprocServer32", "", shellText(kSmsLibrary))) return kFail;
    if (!registry.write(kSmsRulesKey, kClsidKorvelSmsText, shellNumber(1))) return kFail;
    return kOk;
}

__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    RegistryStore registry;
    registry.removeKey(classKey());
    return registry.removeValue(kSmsRulesKey, kClsidKorvelSmsText) ? kOk : kFail;
}

}  // extern "C"
