// The links a place's details may hand to the desktop's opener. Addresses
// come from map data and imported favourites, so only a plain web page
// (http or https) and a plain e-mail address are ever offered: nothing
// that another scheme, a second argument or a mail header could hide in.
#pragma once

#include <string_view>

namespace korvel {

// An "http://" or "https://" address with a host and no blank or control
// character.
bool isOpenableWebPage(std::string_view url);
// "local@domain" of letters, digits and ".-_+", nothing else.
bool isPlainMailAddress(std::string_view address);

}  // namespace korvel
