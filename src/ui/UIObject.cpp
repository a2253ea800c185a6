#include "ui/UIObject.h"

#include <algorithm>

namespace korvel {

void UIOwner::join(UIObject* object) {
    if (std::find(members_.begin(), members_.end(), object) == members_.end()) {
        members_.push_back(object);
    }
}

void UIOwner::leave(UIObject* object) {
    members_.erase(std::remove(members_.begin(), members_.end(), object), members_.end());
}

void UIOwner::notifyMembers() {
    // A member may leave while it is updated: walk a copy.
    const std::vector<UIObject*> current = members_;
    for (UIObject* member : current) {
        member->update();
    }
}

}  // namespace korvel
