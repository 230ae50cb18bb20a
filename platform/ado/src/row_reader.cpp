// Reading a record set handed over as a Variant (row_reader.h).
#include "ado/row_reader.h"

#include "ado/constants.h"
#include "ado/recordset.h"
#include "com/call_site.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "object_errors.h"

namespace ado {

namespace {
// Reads rows from a record set that is either this library's own or one reached through late-bound
// calls. When the constructor's cast to Recordset succeeds, position and values are read directly
// from that object; otherwise members are called by name, with field names and field objects
// fetched once and kept. A caller turns names into indexes with Column, then loops over AtEnd,
// Value and MoveNext.
constexpr const char* kFieldsSource = "ADODB.Fields";
// Another record set's calls of every row and cell, each keeping the member it reached.
const com::CallSite atEnd("EOF"), moveNext("MoveNext"), valueOf("Value");
}

RowReader::RowReader(com::Variant rs, bool owned) : rs_(std::move(rs)), owned_(owned) {
  // typed_ is a plain pointer to the object rs_ holds, so it is good only as long as rs_ is.
  if (HasRecordset()) typed_ = dynamic_cast<Recordset*>(rs_.RawDispatch());
}

RowReader::~RowReader() {
  try {
    Close();
  } catch (const com::ComError&) {
    // a record set that cannot be closed is released all the same
  }
}

// A closed reader, or one given no record set, counts as at its end, so a read loop simply does
// not run.
bool RowReader::AtEnd() {
  if (closed_ || !HasRecordset()) return true;
  return typed_ ? typed_->EOF_() : atEnd(rs_).ToBool();
}

void RowReader::MoveNext() {
  if (typed_)
    typed_->MoveNext();
  else
    moveNext(rs_);
}

void RowReader::LoadLateNames() {
  if (namesLoaded_) return;
  fields_ = com::Get(rs_, "Fields");
  const std::int32_t n = com::Get(fields_, "Count").ToInt32();
  names_.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
  for (std::int32_t i = 0; i < n; ++i) names_.push_back(com::Get(com::Call(fields_, "Item", i), "Name").ToString());
  lateFields_.resize(names_.size());
  namesLoaded_ = true;
}

std::size_t RowReader::Column(std::string_view name) {
  if (typed_) {
    if (auto index = typed_->FieldIndex(name)) return *index;
    detail::RaiseObjectError(adErrItemNotFound, kFieldsSource);
  }
  if (!HasRecordset()) detail::RaiseObjectError(adErrItemNotFound, kFieldsSource);
  LoadLateNames();
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (com::EqualsNoCase(names_[i], name)) return i;
  detail::RaiseObjectError(adErrItemNotFound, kFieldsSource);
}

com::Variant RowReader::Value(std::size_t column) {
  if (typed_) return typed_->Value(column);
  if (!HasRecordset()) detail::RaiseObjectError(adErrItemNotFound, kFieldsSource);
  LoadLateNames();
  if (column >= lateFields_.size()) detail::RaiseObjectError(adErrItemNotFound, kFieldsSource);
  com::Variant& field = lateFields_[column];
  // Fetched at the column's first read and reused for later rows, because a field object's Value
  // follows the current row.
  if (field.IsEmpty()) field = com::Call(fields_, "Item", static_cast<std::int32_t>(column));
  return valueOf(field);
}

com::Variant RowReader::FieldObject(std::string_view name) {
  if (!HasRecordset()) detail::RaiseObjectError(adErrItemNotFound, kFieldsSource);
  return com::Call(com::Get(rs_, "Fields"), "Item", std::string(name));
}

void RowReader::Close() {
  if (closed_ || !owned_ || !HasRecordset()) return;
  // Set before the call, so that a Close that throws is not tried again by the destructor.
  closed_ = true;
  if (typed_)
    typed_->Close();
  else
    com::Call(rs_, "Close");
}

}  // namespace ado
