// What the faces' tests share: the bytes a face's Serialize answers, as the record library
// keeps them, and a hex text with blanks between its groups for readability.
#pragma once

#include <algorithm>
#include <string>

#include "com/late.h"
#include "com/safearray.h"
#include "kxbiffrecords/writer.h"

namespace kxbiff {

inline Bytes BytesOf(const com::Variant& face) {
  const com::Variant v = com::Call(face, "Serialize");
  const com::SafeArray* a = v.RawArray();
  Bytes out;
  for (std::int32_t i = a->LBound(); i <= a->UBound(); ++i) out.push_back(a->Get({i}).ToByte());
  return out;
}

inline Bytes HexBytes(std::string hex) {
  std::erase(hex, ' ');
  return HexToBytes(hex);
}

}  // namespace kxbiff
