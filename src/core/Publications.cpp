/*
 * Hands out by reference the one shared record, created on the first call.
 */
#include "core/Publications.h"

namespace korvel {

Publications& published() {
    static Publications publications;
    return publications;
}

}  // namespace korvel
