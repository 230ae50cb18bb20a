// Record-set reading for the donor manager (see RowReader.h).
#include "RowReader.h"

#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"

namespace donors {

// typed_ points into the object rs_ holds and owns nothing; while it is null the other methods go
// late-bound.
RowReader::RowReader(com::Variant rs) : rs_(std::move(rs)) {
  if (HasRecordset()) typed_ = dynamic_cast<ado::Recordset*>(rs_.RawDispatch());
}

RowReader::~RowReader() {
  try {
    Close();
  } catch (const com::ComError&) {
    // a record set that cannot be closed is released all the same
  }
}

bool RowReader::AtEnd() {
  if (!HasRecordset()) return true;
  return typed_ ? typed_->EOF_() : com::Get(rs_, "EOF").ToBool();
}

void RowReader::MoveNext() {
  if (typed_)
    typed_->MoveNext();
  else
    com::Call(rs_, "MoveNext");
}

// The number is a field index for a typed record set but a place in lateFields_ otherwise, so it
// is good for this reader's Value alone. Late-bound, each call adds an entry; look a column up
// once, before the row loop.
std::size_t RowReader::Column(std::string_view name) {
  if (typed_) {
    if (auto index = typed_->FieldIndex(name)) return *index;
    com::Raise(3265, "ADODB.Fields",
               "Item cannot be found in the collection corresponding to the requested name or ordinal.");
  }
  if (fields_.IsEmpty()) fields_ = com::Get(rs_, "Fields");
  lateFields_.push_back(com::Call(fields_, "Item", name));
  return lateFields_.size() - 1;
}

com::Variant RowReader::Value(std::size_t column) {
  if (typed_) return typed_->Value(column);
  return com::Get(lateFields_.at(column), "Value");
}

com::Variant RowReader::FieldObject(std::string_view name) {
  if (fields_.IsEmpty()) fields_ = com::Get(rs_, "Fields");
  return com::Call(fields_, "Item", name);
}

void RowReader::Close() {
  if (closed_ || !HasRecordset()) return;
  // Set before the call, so a Close that raises is not tried again by the destructor.
  closed_ = true;
  if (typed_)
    typed_->Close();
  else
    com::Call(rs_, "Close");
}

}  // namespace donors
