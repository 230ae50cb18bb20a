// The volunteers add-in's collections (see volunteers/Collections.h).
#include "volunteers/Collections.h"

#include "com/late.h"

namespace volunteers {

void RecordList::AddKeyed(const com::Variant& item, std::int32_t key) {
  com::Variant k(key);
  Add(item, k);
}

const com::DispatchTable& RecordList::Table() const { return MembersOf(members_, std::string(ErrorSource())); }

std::int32_t cAssignments::ActiveCount() const {
  std::int32_t n = 0;
  for (const com::Variant& a : View())
    if (!com::Get(a, "Completed").ToBool()) ++n;
  return n;
}

const com::DispatchTable& cAssignments::Table() const {
  static const auto t = com::DispatchTable::Build<cAssignments>("cAssignments")
                            .Inherit(MembersOf(detail::kRecordMembers))
                            .Get("ActiveCount", &cAssignments::ActiveCount)
                            .Done();
  return t;
}

}  // namespace volunteers
