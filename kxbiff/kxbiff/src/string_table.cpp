// The component's shared string table face (see kxbiff/string_table.h).
#include "kxbiff/string_table.h"

#include "com/dispatch.h"
#include "kxbiffrecords/faces.h"

namespace kxbiff {

// The table's bytes are wrapped as a byte array, the form in which an automation caller can take
// them.
com::Variant SharedStringTable::Serialize() const { return ByteArray(table_.Serialize()); }

// One table, built at the first call, serves all instances.
const com::DispatchTable& SharedStringTable::Table() const {
  using S = SharedStringTable;
  static const auto t = com::DispatchTable::Build<S>("SST")
                            .Method("AddString", &S::AddString)
                            .Method("Serialize", &S::Serialize)
                            .Done();
  return t;
}

}  // namespace kxbiff
