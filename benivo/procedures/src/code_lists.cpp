// A code's value by its id, over the core's code lists.
#include "procedures/code_lists.h"

#include <string>

#include "com/late.h"
#include "procedures/accessors.h"
#include "procedures/text.h"

namespace benivo::modModule {

// Walks the list by position from 1 and compares ids as text, so the id's Variant type need not
// match the entry's. The first match wins, and an id found nowhere gives an Empty Variant, not an
// error.
com::Variant GetCodeValue(const com::Variant& listKey, const com::Variant& codeId) {
  const com::Variant codes =
      com::Get(com::Get(com::Get(RequireApplication(), "Modules"), "Provider"), "Codes", listKey, true);
  const std::string wanted = ValueText(codeId);
  const std::int32_t count = com::Get(codes, "Count").ToInt32();
  for (std::int32_t i = 1; i <= count; ++i) {
    const com::Variant entry = com::Get(codes, "Item", i);
    if (ValueText(com::Get(entry, "id")) == wanted) return com::Get(entry, "Value");
  }
  return {};
}

}  // namespace benivo::modModule
