// Files into record-set fields and back, for both back ends: the whole file in one piece
// through a binary ADO stream.
#include "ado/constants.h"
#include "ado/stream.h"
#include "com/late.h"
#include "store_shared.h"

namespace benivo {

using com::Variant;

namespace {

// Each call gives a fresh binary stream, opened with no source, so it starts empty; the type is
// set before opening so bytes pass through without text conversion.
com::ComPtr<ado::Stream> BinaryStream() {
  auto stream = com::MakeObject<ado::Stream>();
  stream->SetType(ado::adTypeBinary);
  stream->Open(com::Missing(), com::Missing(), com::Missing(), com::Missing(), com::Missing());
  return stream;
}

Variant FieldOf(const Variant& rs, const std::string& fieldName) { return com::Get(rs, "Fields", fieldName); }

}  // namespace

// Only assigns the field: no Update is called here, so storing the record remains the caller's
// step.
void datastore::PutBlobFile(const Variant& rs, const std::string& fieldName, const std::string& fileName) {
  auto stream = BinaryStream();
  stream->LoadFromFile(fileName);
  // No count is given, so the read runs to the end of the file.
  Variant bytes = stream->Read(std::nullopt);
  com::Put(FieldOf(rs, fieldName), "Value", bytes);
  stream->Close();
}

void datastore::GetBlobFile(const Variant& rs, const std::string& fieldName, const std::string& fileName) {
  auto stream = BinaryStream();
  stream->Write(com::Get(FieldOf(rs, fieldName), "Value"));
  // An existing file of that name is replaced.
  stream->SaveToFile(fileName, ado::adSaveCreateOverWrite);
  stream->Close();
}

// Needs no stream; as in PutBlobFile, the record still has to be updated by the caller.
void datastore::ClearBlobField(const Variant& rs, const std::string& fieldName) {
  com::Put(FieldOf(rs, fieldName), "Value", "");
}

}  // namespace benivo
