// A latitude or longitude typed key by key: the keys go to the coordinate
// grammar, and the field shows the grammar's text (the degree sign for "*")
// or, until the first key it takes, its hint.
#pragma once

#include "search/CoordinateField.h"
#include "ui/text/EditField.h"

namespace korvel {

class CoordinateEdit : public EditField {
public:
    CoordinateEdit(CoordinateField::Kind kind, int32_t format);

    // A key pressed (kind 2) or released (kind 1).
    void handleEvent(int kind, intptr_t key) override;
    // Gives or takes the focus: the border and the caret follow it.
    void setFocus(bool on);

    const CoordinateField& grammar() const { return grammar_; }
    // The input pattern of the field's current format ("DD.dddddd°").
    std::string pattern() const;

private:
    void show();

    CoordinateField grammar_;
};

}  // namespace korvel
