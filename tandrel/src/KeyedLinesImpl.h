// The members of `KeyedLines`, over the library's one keyed lookup.
#pragma once

#include "KeyedLookup.h"
#include "tandrel/KeyedLines.h"

namespace tandrel {

template <class T>
void KeyedLines<T>::Append(const com::ComPtr<T>& line, std::optional<std::string> key) {
  if (key) {
    if (byKey_.contains(*key)) RaiseDuplicateKey();
    byKey_.emplace(*key, lines_.size());
  }
  keys_.push_back(std::move(key));
  lines_.push_back(line);
}

template <class T>
std::size_t KeyedLines<T>::Locate(const com::Variant& key) const {
  return LocateKeyOrPosition(byKey_, lines_.size(), key,
                             badPositionIsArgument_ ? OutOfRange::Argument : OutOfRange::Subscript);
}

template <class T>
bool KeyedLines<T>::Exists(const com::Variant& key) const {
  return HasKeyOrPosition(byKey_, lines_.size(), key);
}

template <class T>
void KeyedLines<T>::Remove(const com::Variant& key) {
  const std::size_t at = Locate(key);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  byKey_.clear();
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i]) byKey_.emplace(*keys_[i], i);
}

}  // namespace tandrel
