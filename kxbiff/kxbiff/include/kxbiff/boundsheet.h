// The workbook's entry for one of its sheets (inside the library): the sheet's BOUNDSHEET
// record and where in the workbook stream it was last written. The workbook writes each entry
// twice: first with no offset for the sheet, then again in place once the sheets' positions
// are known.
#pragma once

#include <cstdint>
#include <string>

#include "kxbiffrecords/records.h"

namespace kxbiff {

class Boundsheet {
 public:
  // The BOUNDSHEET record as the entry holds it now.
  Bytes WriteRecord() const { return record_.Serialize(); }
  // The absolute position of the sheet's BOF in the workbook stream.
  void SheetOffset(std::uint32_t offset) { record_.StreamPosition = offset; }
  const std::string& sheetName() const { return name_; }
  void sheetName(const std::string& name) {
    name_ = name;
    record_.SheetName = name;
  }
  // Non-zero shows the sheet's tab (visibility byte 0); zero hides it (1).
  void Visible(std::int32_t visible) { record_.Visibility = visible != 0 ? 0 : 1; }
  // The writer position at which the workbook last wrote this entry's record.
  std::int32_t StreamOffset() const { return streamOffset_; }
  void StreamOffset(std::int32_t position) { streamOffset_ = position; }

 private:
  std::string name_;
  std::int32_t streamOffset_ = 0;
  BoundSheet record_;
};

}  // namespace kxbiff
