// SharedStringTable: the automation face `SST` of the component's shared string table, the one
// table of a workbook's text cells. `AddString(text)` answers the text's 0-based index, adding it
// when it is new (equal with case; every call counts in the record's total); `Serialize` answers
// the SST record (continued in CONTINUE records when long) as a byte array. Serialize leaves the
// table as it is, so strings added afterwards keep counting on.
#pragma once

#include <cstdint>
#include <string>

#include "com/object.h"
#include "com/variant.h"
#include "kxbiffrecords/sst.h"

namespace kxbiff {

class SharedStringTable : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SST"; }
  std::int32_t AddString(const std::string& text) { return static_cast<std::int32_t>(table_.AddString(text)); }
  com::Variant Serialize() const;

 private:
  SST table_;
};

}  // namespace kxbiff
