#include "tandrel/CustomFieldNames.h"

#include <algorithm>

#include "com/safearray.h"
#include "tandrel/Company.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/QBConnection.h"

namespace tandrel {

const std::vector<std::string>& CustomFieldNameList::Names() {
  if (names_) return *names_;
  auto* company = dynamic_cast<Company*>(State().session.company.get());
  if (!company) RequireSession();
  std::vector<std::string> names(places_);
  std::size_t next = 0;
  auto definitions = company->CustomFields();
  for (std::int32_t i = 1; i <= definitions->Count() && next < names.size(); ++i) {
    auto definition = definitions->Item(com::Variant(i));
    const auto& types = definition->AssignedTos()->Types();
    if (std::find(types.begin(), types.end(), objectType_) != types.end()) names[next++] = definition->Name();
  }
  names_ = std::move(names);
  return *names_;
}

com::Variant CustomFieldNameList::AsArray() {
  std::vector<com::Variant> texts;
  for (const auto& name : Names()) texts.emplace_back(name);
  return com::Variant(com::SafeArray::FromVector(std::move(texts), 1));
}

}  // namespace tandrel
