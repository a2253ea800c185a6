// A grid menu of the program: built with the menu host and the stack it is
// shown on, it opens its items' screens through the host by their dialog
// ids, so a menu item names the screen it opens rather than building it.
#pragma once

#include "screens/menus/MenuHost.h"
#include "ui/grid/GridMenuDialog.h"

namespace korvel {

class ProgramMenuDialog : public GridMenuDialog {
public:
    ProgramMenuDialog(const MenuContext& context, const GridMenuTable* table, const char* menuName, int gridParameter);

protected:
    UIDialog* createItemDialog(const GridMenuItem& item) override;

    MenuHost& host() const { return context_.host; }
    DialogStack& stack() const { return context_.stack; }
    const MenuContext& context() const { return context_; }

private:
    MenuContext context_;
};

}  // namespace korvel
