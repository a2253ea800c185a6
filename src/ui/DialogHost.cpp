/*
 * Keeps the one program-wide pointer to the dialog host, null until set.
 */
#include "ui/DialogHost.h"

namespace korvel {
namespace {

DialogHost* programHost = nullptr;

}  // namespace

DialogHost* DialogHost::current() {
    return programHost;
}

void DialogHost::setCurrent(DialogHost* host) {
    programHost = host;
}

}  // namespace korvel
