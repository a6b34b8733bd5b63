// The keys of the key decoder and reader as the cases spell them.
#pragma once

#include <string>
#include <vector>

#include "platform/devices/keyboard.h"

namespace key_names {

using platform::PcKey;

// A key in the form the cases spell it: one character, or code 0 and the extended code.
using Key = std::string;

inline Key Ext(int code) {
  return Key{'\0', static_cast<char>(code)};
}

// The note that keys were dropped, as the cases name it.
inline const Key kDropped = "(dropped)";

inline std::vector<Key> Names(const std::vector<PcKey>& keys) {
  std::vector<Key> names;
  names.reserve(keys.size());
  for (const PcKey& key : keys) {
    if (key == platform::kKeysDropped) {
      names.push_back(kDropped);
    } else {
      names.push_back(key.extended ? Ext(key.code) : Key(1, static_cast<char>(key.code)));
    }
  }
  return names;
}

}  // namespace key_names
