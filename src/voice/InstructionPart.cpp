/*
 * Frees and copies a chain of parts in loops, so stack use does not grow with its length.
 */
#include "voice/InstructionPart.h"

namespace korvel {

InstructionPart::~InstructionPart() {
    std::unique_ptr<InstructionPart> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

std::unique_ptr<InstructionPart> InstructionPart::copyChain() const {
    std::unique_ptr<InstructionPart> head;
    std::unique_ptr<InstructionPart>* tail = &head;
    for (const InstructionPart* p = this; p; p = p->next.get()) {
        auto copy = std::make_unique<InstructionPart>(p->kind);
        // Parts cannot be copy-constructed, so a field added to the struct has to be added here as
        // well.
        copy->text = p->text;
        copy->prefix = p->prefix;
        copy->suffix = p->suffix;
        copy->unit = p->unit;
        copy->unitFirst = p->unitFirst;
        copy->pending = p->pending;
        copy->pauseAfter = p->pauseAfter;
        copy->prefixPause = p->prefixPause;
        copy->suffixPause = p->suffixPause;
        copy->distancePause = p->distancePause;
        *tail = std::move(copy);
        // tail is the empty slot for the next copy, which keeps the parts in order.
        tail = &(*tail)->next;
    }
    return head;
}

}  // namespace korvel
