#include "tandrel/CustomFieldNames.h"

#include <algorithm>

#include "com/error.h"
#include "com/safearray.h"
#include "tandrel/Company.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"

namespace tandrel {

const std::vector<std::string>& CustomFieldNameList::Names() {
  if (names_) return *names_;
  // Built once: the list counts as built before it is filled, so a failure part way keeps
  // what was gathered and later reads answer that.
  names_.emplace(places_);
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  if (!company) RequireSession();
  std::size_t next = 0;
  auto definitions = company->CustomFields();
  for (std::int32_t i = 1; i <= definitions->Count(); ++i) {
    auto definition = definitions->Item(com::Variant(i));
    const auto& types = definition->AssignedTos()->Types();
    if (std::find(types.begin(), types.end(), objectType_) == types.end()) continue;
    if (next == names_->size()) com::Raise(9, "Tandrel");  // one definition more than the places
    (*names_)[next++] = definition->Name();
  }
  return *names_;
}

com::Variant CustomFieldNameList::AsArray() {
  std::vector<com::Variant> texts;
  for (const auto& name : Names()) texts.emplace_back(name);
  return com::Variant(com::SafeArray::FromVector(std::move(texts), 1));
}

}  // namespace tandrel
