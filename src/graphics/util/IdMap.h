// The ordered map of the 3D code keyed by unsigned integers (model store and
// texture cache by u32, strip builder by u16): a red-black tree iterated in
// ascending key order, whose insert keeps the record of a key already there.
// The standard library's ordered map is exactly that tree; its emplace keeps
// the first record and answers whether a node was made.
#pragma once

#include <map>

namespace korvel {

template <typename Key, typename Value>
using IdMap = std::map<Key, Value>;

}  // namespace korvel
