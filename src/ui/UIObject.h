// The base of every object of the user-interface tree, and the owner that
// such objects register with to hear of its changes.
#pragma once

#include <vector>

namespace korvel {

class UIObject;

// An observable that keeps a list of UI objects and calls their update
// when it changes (a shared caption, for instance).
class UIOwner {
public:
    virtual ~UIOwner() = default;
    void join(UIObject* object);
    void leave(UIObject* object);
    // Calls update on every member, in joining order.
    void notifyMembers();
    const std::vector<UIObject*>& members() const { return members_; }

private:
    std::vector<UIObject*> members_;
};

class UIObject {
public:
    UIObject() = default;
    virtual ~UIObject() = default;
    UIObject(const UIObject&) = delete;
    UIObject& operator=(const UIObject&) = delete;

    virtual void setOwner(UIOwner* owner) { owner_ = owner; }
    // Notification from the owner; nothing by default.
    virtual void update() {}
    UIOwner* owner() const { return owner_; }

protected:
    UIOwner* owner_ = nullptr;
};

}  // namespace korvel
