/*
 * Opens a database, which is a set of files sharing one path and name and differing in suffix, and
 * keeps its settings, index, record table and field definitions together. Open loads the settings
 * first, because the byte order found there decides how the binary files are read. Changed
 * settings stay in memory until WriteDbInfo puts them on disk. ResetDatabase removes the files and
 * builds the same parts anew. Work that depends on a document's format is passed to the type
 * object the registry returns.
 */
#include "db/Idb.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "idb/ByteOrder.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

namespace {
constexpr const char* kVersion = "1.47i-NT";
// IsCompatible compares with the number 7 written out there, so the two must change together or
// new databases would be refused.
constexpr const char* kMagic = "7";
}  // namespace

IDB::IDB(const STRING& path, const STRING& name) : DbPath(path), DbName(name) { Open(STRINGLIST()); }

IDB::IDB(const STRING& path, const STRING& name, const STRINGLIST& docTypeOptions) : DbPath(path), DbName(name) {
  Open(docTypeOptions);
}

void IDB::Open(const STRINGLIST& options) {
  AddTrailingSlash(&DbPath);
  MakeAbsolutePath(&DbPath);
  RemovePath(&DbName);
  CreateDbInfo();
  STRING dbi;
  MakeFileName(&dbi, ".dbi");
  DbInfo->LoadFromFile(dbi, STRINGLIST());
  // Must come after the settings are loaded and before the record table is made, which takes
  // ByteSwap in its constructor.
  ReadByteOrder();
  STRING stem, inx, dfd;
  GetFileStem(&stem);
  MakeFileName(&inx, ".inx");
  Index_ = std::make_unique<INDEX>(this, inx);
  Index_->SetFileCache(&FileCache);
  Mdt = std::make_unique<MDT>(stem, ByteSwap);
  FieldDefs = std::make_unique<FIELDDEFTABLE>();
  MakeFileName(&dfd, ".dfd");
  FieldDefs->Read(dfd);
  // Definitions are numbered from 1. Each goes into the dictionary as a "name=type" entry for
  // looking up a field's type by name.
  for (int i = 1; i <= FieldDefs->GetTotalEntries(); ++i) {
    FIELDDEF def;
    FieldDefs->GetEntry(i, &def);
    STRING fieldName, fieldType;
    def.GetFieldName(&fieldName);
    def.GetFieldType(&fieldType);
    FieldTypeDictionary.AddEntry((fieldName.Str() + "=" + fieldType.Str()).c_str());
  }
  MemoryBudget = kMinimumBudget;
  DocTypeOptions = DbInfoValues("DocTypeOptions");
  // The caller's options follow the stored ones. The joined list stays in this object unless
  // SaveDocTypeOptions puts it into the settings.
  for (LISTNODE* n = options.GetHead(); n; n = n->Next) DocTypeOptions.AddEntry(static_cast<STRINGNODE*>(n)->Value);
  // Comes last because the registry builds its default document type at once and hands it this
  // database, whose other parts should be in place by then.
  Registry = std::make_unique<DOCTYPE_REGISTRY>(this);
}

IDB::~IDB() {
  if (Debug) {
    Mdt->Dump();
    Index_->DumpSubIndexes(DumpSkip);
  }
}

void IDB::CreateDbInfo() {
  DbInfo = std::make_unique<REGISTRY>("Derozav");
  DbInfoChanged = 0;
}

STRINGLIST IDB::DbInfoValues(const char* key) {
  STRINGLIST values;
  DbInfo->GetData(MakeList({"DbInfo", key}), &values);
  return values;
}

void IDB::ReadByteOrder() {
  STRING first("");
  DbInfoValues("BigEndian").GetEntry(1, &first);
  // Swapping is needed when the files' byte order differs from the machine's: a stored 1 on a
  // little-endian machine gives 1, a stored 0 gives 0. Without the setting, the files are taken as
  // little-endian, so only a big-endian machine swaps.
  ByteSwap = first.GetLength() ? (first.GetInt() != IsBigEndian() ? 1 : 0) : IsBigEndian();
}

int IDB::IsCompatible() {
  STRING magic("");
  DbInfoValues("MagicNumber").GetEntry(1, &magic);
  return magic.GetInt() == 7 ? 1 : 0;
}

void IDB::GetVersion(STRING* out) {
  *out = "";
  DbInfoValues("VersionNumber").GetEntry(1, out);
}

void IDB::GetDefaultDocType(STRING* out) {
  *out = "";
  DbInfoValues("DocType").GetEntry(1, out);
}

// The name is stored in upper case, and the flag makes the next WriteDbInfo write the settings
// out.
void IDB::SetDefaultDocType(const STRING& name) {
  STRING upper(name);
  upper.UpperCase();
  STRINGLIST values;
  values.AddEntry(upper);
  DbInfo->AddData(MakeList({"DbInfo", "DocType"}), values);
  DbInfoChanged = 1;
}

void IDB::SaveDocTypeOptions() {
  DbInfo->AddData(MakeList({"DbInfo", "DocTypeOptions"}), DocTypeOptions);
  DbInfoChanged = 1;
}

void IDB::MakeFileName(STRING* out, const char* suffix) const {
  GetFileStem(out);
  out->Cat(suffix);
}

// Path and name are joined as they are, which relies on Open having added the trailing slash:
// "/data/" and "docs" give "/data/docs".
void IDB::GetFileStem(STRING* out) const {
  *out = DbPath;
  out->Cat(DbName);
}

// Empties the database: drops the open parts, deletes their files and starts again with new
// settings in this machine's byte order.
void IDB::ResetDatabase() {
  FieldPairs.clear();
  std::vector<STRING> files;
  for (const char* suffix : {".inx", ".mdt", ".mdk", ".mdg", ".dfd", ".tmp", ".iq1", ".iq2", ".dbi", ".mno", ".sta"}) {
    files.emplace_back();
    MakeFileName(&files.back(), suffix);
  }
  // The field files' names depend on the definitions, so they are gathered before the definition
  // table is replaced.
  for (int i = 1; i <= FieldDefs->GetTotalEntries(); ++i) {
    FIELDDEF def;
    FieldDefs->GetEntry(i, &def);
    STRING fieldName;
    def.GetFieldName(&fieldName);
    files.emplace_back();
    GetFieldFileName(fieldName, &files.back());
  }
  // The old table writes itself back when it goes: it goes before its files are removed.
  Registry.reset();
  Index_.reset();
  Mdt.reset();
  for (const STRING& file : files) RemoveFile(file);
  STRING stem, inx;
  GetFileStem(&stem);
  MakeFileName(&inx, ".inx");
  Index_ = std::make_unique<INDEX>(this, inx);
  Index_->SetFileCache(&FileCache);
  // New files are written in the machine's own order, so no swapping is asked for. This agrees
  // with the BigEndian value stored below, from which ReadByteOrder works out 0.
  Mdt = std::make_unique<MDT>(stem, 0);
  FieldDefs = std::make_unique<FIELDDEFTABLE>();
  Registry = std::make_unique<DOCTYPE_REGISTRY>(this);
  CreateDbInfo();
  const auto store = [&](const char* key, const char* value) {
    STRINGLIST values;
    values.AddEntry(value);
    DbInfo->AddData(MakeList({"DbInfo", key}), values);
  };
  store("VersionNumber", kVersion);
  store("MagicNumber", kMagic);
  store("DocType", "");
  store("DocTypeOptions", "");
  store("BigEndian", IsBigEndian() ? "1" : "0");
  ReadByteOrder();
}

// Writes the settings and field definitions that have changed. A database with another magic
// number is left alone, and that counts as success. A failure in the settings file does not stop
// the definitions from being written, but the result is then 0.
int IDB::WriteDbInfo() {
  if (!IsCompatible()) return 1;
  int ok = 1;
  // Changed records or fields also cause a write here, so the stored version number names the
  // engine that last altered the database.
  if (Mdt->GetChanged() || FieldDefs->IsChanged() || DbInfoChanged) {
    STRINGLIST values;
    values.AddEntry(kVersion);
    DbInfo->AddData(MakeList({"DbInfo", "VersionNumber"}), values);
    STRING dbi;
    MakeFileName(&dbi, ".dbi");
    FILE* file = std::fopen(dbi.GetBuffer(), "w");
    REGISTRY* node = DbInfo->FindNode(MakeList({"DbInfo"}));
    if (!file) {
      derozav::ErrorText(dbi.Str());
      ok = 0;
    } else {
      if (node) node->Print(file, 0);
      // Buffered output may fail only when it is flushed, so the result of the close counts too.
      if (std::fclose(file) != 0) ok = 0;
    }
  }
  if (FieldDefs->IsChanged()) {
    STRING dfd;
    MakeFileName(&dfd, ".dfd");
    if (!FieldDefs->Write(dfd)) ok = 0;
  }
  return ok;
}

// Tells whether a bare file name, without a directory, belongs to this database. Positions count
// from 1 and 0 means no dot: for "docs.012" the dot is at 5, the base is "docs" and the extension
// ".012".
int IDB::IsDatabaseFile(const STRING& fileName) const {
  const int dot = fileName.SearchReverse('.');
  if (!dot) return 0;
  const STRING base(fileName.GetBuffer(), dot - 1);
  const STRING extension(fileName.GetBuffer() + dot - 1, fileName.GetLength() - dot + 1);
  if (base != DbName) return 0;
  for (const char* known : {".inx", ".mdt", ".mdk", ".mdg", ".dfd", ".tmp", ".iq1", ".iq2", ".dbi", ".sta", ".cen", ".dic", ".spr"})
    if (extension == known) return 1;
  // A dot and three digits is the form GetFieldFileName gives to field files.
  if (extension.GetLength() == 4) {
    for (int i = 2; i <= 4; ++i)
      if (!std::isdigit(static_cast<unsigned char>(extension.GetChr(i)))) return 0;
    return 1;
  }
  return 0;
}

bool IDB::WriteIndexingState(int state) {
  STRING name;
  MakeFileName(&name, ".sta");
  FILE* file = std::fopen(name.GetBuffer(), "wb");
  if (!file) return false;  // the state is a hint: a file that cannot be made is passed over quietly
  const int32_t value = state;
  const bool ok = std::fwrite(&value, 4, 1, file) == 1;
  // The close stands first so that it happens even after a failed write.
  return std::fclose(file) == 0 && ok;
}

// A missing or short file reads as 0, so a caller cannot tell it from a stored 0. The value is in
// the machine's own byte order, just as WriteIndexingState leaves it.
int IDB::ReadIndexingState() {
  STRING name;
  MakeFileName(&name, ".sta");
  FILE* file = std::fopen(name.GetBuffer(), "rb");
  if (!file) return 0;
  int32_t value = 0;
  if (std::fread(&value, 4, 1, file) != 1) value = 0;
  std::fclose(file);
  return value;
}

// Prints the message and then throws it as an EngineError, so control does not return to the
// caller.
void IDB::Panic(const char* file, int line) {
  // Said as perror says it: the condition, then the C library's text for the last error.
  const std::string where = "\n?Panic in line " + std::to_string(line) + " of file " + file + "\n";
  const std::string condition = std::string("Unexpected error condition: ") + std::strerror(errno) + "\n";
  derozav::Message(stderr, where + condition);
  throw derozav::EngineError(where + condition);
}

void IDB::AddFieldDefinition(const FIELDDEF& def) { FieldDefs->AddEntry(def); }

// Finds the file that holds a field's occurrences or values, and remembers the answer so that the
// definition table is searched once per name.
void IDB::GetFieldFileName(const STRING& field, STRING* out) {
  FieldFileDictionary.GetValue(field.GetBuffer(), out);
  if (out->GetLength()) return;
  FIELDDEF def;
  FieldDefs->GetEntryByName(field, &def);
  const int n = def.GetFieldNumber();
  char suffix[16];
  // Field 12 gives ".012". A number outside 0 to 999 becomes ".000", which keeps the suffix at
  // three digits.
  std::snprintf(suffix, sizeof suffix, ".%03d", n >= 1000 || n < 0 ? 0 : n);
  MakeFileName(out, suffix);
  FieldFileDictionary.AddEntry((field.Str() + "=" + out->Str()).c_str());
}

// Swaps within the caller's own buffer and does not swap back, so after a call with ByteSwap set
// the buffer no longer holds usable values. The data must consist of 4-byte words.
size_t IDB::GpFwrite(void* buffer, size_t size, size_t count, FILE* file) {
  if (ByteSwap) {
    auto* words = static_cast<uint32_t*>(buffer);
    for (size_t i = 0; i < size * count / 4; ++i) SwapBytes(&words[i]);
  }
  const size_t written = std::fwrite(buffer, size, count, file);
  if (written < count) derozav::Message(stderr, "ERROR: Can't Complete Write!\n");
  return written;
}

size_t IDB::GpFread(void* buffer, size_t size, size_t count, FILE* file) {
  const size_t read = std::fread(buffer, size, count, file);
  if (read > 0 && ByteSwap) {
    auto* words = static_cast<uint32_t*>(buffer);
    // Counts only the items really read, so the rest of the buffer stays as it was after a short
    // read.
    for (size_t i = 0; i < size * read / 4; ++i) SwapBytes(&words[i]);
  }
  return read;
}

DOCTYPE* IDB::GetDocType(const STRING& name) {
  if (DOCTYPE* type = Registry->GetDocType(name)) return type;
  return Registry->GetDocType(STRING(""));
}

int IDB::IsDocTypeValid(const STRING& name) { return Registry->GetDocType(name) ? 1 : 0; }

// Like ParseFields, this picks the type by the name stored in the record, so records of different
// formats can share a database. ParseWords is given the name directly.
void IDB::NormalizeBuffer(const RECORD& record, char* buffer, unsigned length) {
  STRING type;
  record.GetDocumentType(&type);
  GetDocType(type)->NormalizeBuffer(buffer, length);
}

void IDB::ParseFields(RECORD* record) {
  STRING type;
  record->GetDocumentType(&type);
  GetDocType(type)->ParseFields(record);
}

int IDB::ParseWords(const STRING& docType, char* buffer, int length, int offset, int* positions, int maxPositions) {
  return GetDocType(docType)->ParseWords(buffer, length, offset, positions, maxPositions);
}
