#include "ui/text/CaptionLabel.h"

#include "ui/lists/UIScheme.h"

namespace korvel {

CaptionLabel::CaptionLabel() : textColour(UIScheme::current().ListRowTextColor) {}

}  // namespace korvel
