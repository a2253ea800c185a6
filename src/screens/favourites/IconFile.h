// Category and itinerary icons are names of the "favorites" icon folder,
// or, when they hold "/" or "\", image files of the data folder. Such a
// path may come from a downloaded or imported file: it is resolved and
// kept only when it stays inside the data folder.
#pragma once

#include <string>

namespace korvel {

class ButtonRowItem;

// Whether the icon names an image file rather than a named icon.
bool isIconFile(const std::string& icon);
// The full path of an icon file inside the data folder; empty when the
// path leads outside it or the folder is not known.
std::string resolveIconFile(const std::string& dataFolder, const std::string& icon);
// The canonical form of a path below a folder; empty when it leads outside
// the folder (through "..", or a link) or is the folder itself.
std::string resolveInside(const std::string& folder, const std::string& relative);
// The part after the last "/" or "\".
std::string iconFileName(const std::string& icon);

// Fills an editor's icon row ("Icon") for a category's or an itinerary's
// icon: an image file shows under its file name; a named icon under
// `named` (the icon's name, or the name a default category goes by); no
// icon as `standardIcon` under the text "Standard icon", which also stands
// in for an empty `named`.
void showIconRow(ButtonRowItem& row, const std::string& icon, const std::string& dataFolder,
                 const std::string& standardIcon, const std::string& named);

}  // namespace korvel
