// The merge fields of letter templates (LetterFields.h).
#include "templates/LetterFields.h"

#include "com/dispatch.h"
#include "com/safearray.h"
#include "merge/MergeKeys.h"

namespace donors::templates {

std::vector<std::string> LetterFields::KeysFor(std::int32_t contentType) {
  using merge::Kind;
  const Kind kind = contentType == 4 ? Kind::Pledges : contentType == 2 || contentType == 5 ? Kind::Donations : Kind::Donors;
  std::vector<std::string> keys;
  for (const merge::MergeKey* k : merge::KeysOf(kind)) {
    const std::string_view key = k->key;
    // Tables of payments or installments, and the digits kept for sorting by date.
    if (key.find("Table") != std::string_view::npos || key == "transactions" || k->rule == merge::Rule::DateDigits ||
        key.rfind("temp", 0) == 0)
      continue;
    keys.emplace_back(key);
  }
  return keys;
}

com::Variant LetterFields::Keys(std::int32_t contentType) const {
  std::vector<com::Variant> items;
  for (auto& k : KeysFor(contentType)) items.emplace_back(k);
  return com::Variant(com::SafeArray::FromVector(std::move(items)));
}

const com::DispatchTable& LetterFields::Table() const {
  static const auto t = com::DispatchTable::Build<LetterFields>("LetterFields").Method("Keys", &LetterFields::Keys).Done();
  return t;
}

}  // namespace donors::templates
