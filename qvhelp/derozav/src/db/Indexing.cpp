// Queueing documents, the indexing run, and record maintenance of the database.
#include <algorithm>
#include <string>
#include <vector>

#include "db/Idb.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

bool IDB::Queue(const char* suffix, const RECORD& record) {
  STRING name;
  MakeFileName(&name, suffix);
  FILE* file = OpenFile(name, "a");
  if (!file) {
    derozav::ErrorText(name.Str());
    return false;
  }
  std::fputs("#\n", file);
  record.Write(file);
  return CloseFile(file) == 0;
}

void IDB::AddRecord(const RECORD& record) { Queue(".iq1", record); }

void IDB::AddParsedRecord(const RECORD& record) {
  if (Queue(".iq2", record)) ++QueuedRecords;
}

int IDB::Index() {
  FieldPairs.clear();
  if (!IsCompatible()) return 0;
  STRING defaultName;
  GetDefaultDocType(&defaultName);
  DOCTYPE* defaultType = GetDocType(defaultName);
  defaultType->BeforeIndexing();
  ReportProgress(4, nullptr, 0);
  STRING iq1, iq2;
  MakeFileName(&iq1, ".iq1");
  MakeFileName(&iq2, ".iq2");
  FILE* parseQueue = OpenFile(iq1, "r");
  if (!parseQueue) {
    WriteIndexingState(2);
    return 0;
  }
  const bool noDefault = defaultName.GetLength() == 0;
  GetDocType(defaultName)->LoadFieldTypes();
  bool defaultSet = false;
  STRING mark;
  while (mark.FGet(parseQueue, 3) && mark == "#") {
    RECORD record;
    record.Read(parseQueue);
    STRING typeName;
    record.GetDocumentType(&typeName);
    if (noDefault && !defaultSet) {
      SetDefaultDocType(typeName);
      defaultSet = true;
    }
    DOCTYPE* type = GetDocType(typeName);
    type->BeforeParseRecords();
    if (record.GetRecordEnd() != 0)
      AddParsedRecord(record);
    else
      type->ParseRecords(record);
    Index_->SetDocType(type);
  }
  CloseFile(parseQueue);
  RemoveFile(iq1);
  Mdt->Reserve(Mdt->GetTotalEntries() + QueuedRecords);
  FILE* recordQueue = OpenFile(iq2, "r");
  if (!recordQueue) {
    WriteIndexingState(0);
    derozav::Message(stderr, "No valid files found for indexing...\n");
    return 1;
  }
  const bool indexed = Index_->IndexRecordQueue(recordQueue);
  CloseFile(recordQueue);
  RemoveFile(iq2);
  QueuedRecords = 0;
  FileCache.CloseAll();
  defaultType->AfterIndexing();
  if (!indexed) {
    WriteIndexingState(2);
    return 0;
  }
  return WriteIndexingState(0) ? 1 : 0;
}

void IDB::GetRecordInfo(int index, RECORD* out) {
  MDTRECORD entry;
  Mdt->GetEntry(index, &entry);
  STRING text;
  entry.GetKey(&text);
  out->SetKey(text);
  entry.GetFileName(&text);
  out->SetFileName(text);
  entry.GetPath(&text);
  out->SetPath(text);
  out->SetRecordStart(static_cast<int32_t>(entry.GetLocalRecordStart()));
  out->SetRecordEnd(static_cast<int32_t>(entry.GetLocalRecordEnd()));
  entry.GetDocumentType(&text);
  out->SetDocumentType(text);
}

void IDB::SetRecordInfo(int index, const RECORD& record) {
  MDTRECORD entry;
  Mdt->GetEntry(index, &entry);
  STRING text;
  record.GetKey(&text);
  entry.SetKey(text);
  record.GetPath(&text);
  entry.SetPath(text);
  record.GetFileName(&text);
  entry.SetFileName(text);
  entry.SetLocalRecordStart(static_cast<uint32_t>(record.GetRecordStart()));
  entry.SetLocalRecordEnd(static_cast<uint32_t>(record.GetRecordEnd()));
  record.GetDocumentType(&text);
  entry.SetDocumentType(text);
  Mdt->SetEntry(index, entry);
}

int IDB::IsRecordDeleted(int index) {
  MDTRECORD entry;
  Mdt->GetEntry(index, &entry);
  return entry.GetDeleted() ? 1 : 0;
}

namespace {
int MarkDeleted(MDT* mdt, const STRING& key, bool deleted) {
  const int index = mdt->LookupByKey(key);
  if (!index) return 0;
  MDTRECORD entry;
  mdt->GetEntry(index, &entry);
  entry.SetDeleted(deleted);
  mdt->SetEntry(index, entry);
  return 1;
}
}  // namespace

int IDB::DeleteRecord(const STRING& key) { return MarkDeleted(Mdt.get(), key, true); }
int IDB::UndeleteRecord(const STRING& key) { return MarkDeleted(Mdt.get(), key, false); }

int IDB::Compact() {
  FieldPairs.clear();
  const int n = Mdt->GetTotalEntries();
  std::vector<uint32_t> shift(static_cast<size_t>(n) + 1, 0);
  std::vector<bool> deleted(static_cast<size_t>(n) + 1, false);
  uint32_t total = 0;
  for (int i = 1; i <= n; ++i) {
    MDTRECORD entry;
    Mdt->GetEntry(i, &entry);
    deleted[static_cast<size_t>(i)] = entry.GetDeleted();
    if (entry.GetDeleted())
      total += entry.GetLocalRecordEnd() - entry.GetLocalRecordStart() + 1;
    else
      shift[static_cast<size_t>(i)] = total;
  }
  const auto keep = [&](uint32_t gp) {
    const int e = Mdt->LookupByGp(gp);
    return e != 0 && !deleted[static_cast<size_t>(e)];
  };
  const auto moved = [&](uint32_t gp) { return gp - shift[static_cast<size_t>(Mdt->LookupByGp(gp))]; };
  STRING scratch;
  MakeFileName(&scratch, ".tmp");
  // The index, its sub-indexes when it is not merged, then every field's data.
  std::vector<STRING> indexFiles(1);
  MakeFileName(&indexFiles[0], ".inx");
  for (int s = 1; s <= Index_->GetSubIndexCount(); ++s) indexFiles.push_back(Index_->GetSubIndexFileName(s));
  const int first = 1 - static_cast<int>(indexFiles.size());
  for (int j = first; j <= FieldDefs->GetTotalEntries(); ++j) {
    STRING file, type, fieldName;
    if (j <= 0) {
      file = indexFiles[static_cast<size_t>(j - first)];
    } else {
      FIELDDEF def;
      FieldDefs->GetEntry(j, &def);
      def.GetFieldName(&fieldName);
      def.GetFieldType(&type);
      GetFieldFileName(fieldName, &file);
      if (type.GetLength() && !type.CaseEquals("TEXT")) {
        // Typed field files hold records of their own size: rewritten sorted, positions moved.
        Index_->ShiftTypedFieldData(fieldName, keep, moved);
        continue;
      }
    }
    FILE* in = std::fopen(file.GetBuffer(), "rb");
    if (!in) {
      if (j > 0) derozav::ErrorText(file.Str());  // index files that do not exist are skipped
      continue;
    }
    FILE* out = std::fopen(scratch.GetBuffer(), "wb");
    if (!out) {
      derozav::ErrorText(scratch.Str());
      std::fclose(in);
      continue;
    }
    for (uint32_t gp; GpFread(&gp, 4, 1, in) == 1;) {
      if (!keep(gp)) continue;
      uint32_t value = moved(gp);
      GpFwrite(&value, 4, 1, out);
    }
    std::fclose(in);
    std::fclose(out);
    RemoveFile(file);
    std::rename(scratch.GetBuffer(), file.GetBuffer());
  }
  for (int i = 1; i <= n; ++i) {
    if (deleted[static_cast<size_t>(i)]) continue;
    MDTRECORD entry;
    Mdt->GetEntry(i, &entry);
    entry.SetGlobalFileStart(entry.GetGlobalFileStart() - shift[static_cast<size_t>(i)]);
    entry.SetGlobalFileEnd(entry.GetGlobalFileEnd() - shift[static_cast<size_t>(i)]);
    Mdt->SetEntry(i, entry);
  }
  return Mdt->Collapse();
}
