/*
 * A caption takes the scheme's row text colour once, when constructed.
 */
#include "ui/text/CaptionLabel.h"

#include "ui/theme/UIScheme.h"

namespace korvel {

CaptionLabel::CaptionLabel() : textColour(UIScheme::current().ListRowTextColor) {}

}  // namespace korvel
