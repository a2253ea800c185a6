// The colours a new element, component and dialog start with. The
// appearance scheme (theme/UIScheme) answers them from its current record,
// so the element tree takes its colours without knowing the scheme.
#pragma once

#include <cstdint>

namespace korvel {

// The background of elements and dialogs ("DialogBackground").
uint32_t defaultBackgroundColour();
// The background of a component's selected child
// ("ButtonSelectedBackGroundColor").
uint32_t defaultSelectionColour();

}  // namespace korvel
