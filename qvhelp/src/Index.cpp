/*
 * Rebuilds a help database in one call: Execute deletes the old files, makes a CIndexDb, queues
 * the records of the matching pages and then has the engine index them. ListMatching supplies the
 * file names for both the deletion and the pages, and SplitFileIntoRecords describes each page as
 * byte ranges. The order matters: the records are queued before Index runs, and the stored
 * indexing state goes back to 0 only as the last step.
 */
#include "Index.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "idb/Messages.h"
#include "idb/Paths.h"
#include "idb/Record.h"

namespace qvhelp {

namespace {
constexpr char kSeparator[] = "<html>";
constexpr const char* kDocType = "HTML";

// The names in folder matching pattern, in name order. Only '*' and '?' are wildcards: a '['
// in a help or database name stands for itself.
std::vector<std::string> ListMatching(const STRING& folder, const std::string& wildcards) {
  std::string pattern;
  // A '[' becomes the bracket expression "[[]", which fnmatch reads as a plain '[', so "a[1]*"
  // turns into "a[[]1]*".
  for (const char c : wildcards) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
  std::vector<std::string> names;
  std::error_code ec;
  const std::string dir = folder.GetLength() ? folder.Str() : std::string(".");
  // With the error_code form, a folder that cannot be opened gives an empty range, so the caller
  // gets no names rather than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(ec) && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

void CIndexDb::ReportProgress(int code, const STRING* text, int count) {
  switch (code) {
    // Code 1 leaves its line open and code 5 ends it, so the two in a row give one line such as "
    // Parsing a.htm, key=7".
    case 1: std::printf("   Parsing %s", text ? text->GetBuffer() : ""); break;
    case 2: std::printf("   Indexing %i words ...\n", count); break;
    case 3: std::printf("   Merging index ...\n"); break;
    case 4: std::printf("   Parsing files ...\n"); break;
    case 5: std::printf(", key=%s\n", text ? text->GetBuffer() : ""); break;
    default: break;
  }
}

int SplitFileIntoRecords(IDB* db, const STRING& folder, const STRING& fileName) {
  RECORD record;
  record.SetPath(folder);
  record.SetFileName(fileName);
  record.SetDocumentType(STRING(kDocType));
  STRING full;
  record.GetFullFileName(&full);
  FILE* file = std::fopen(full.GetBuffer(), "rb");
  // A page that cannot be opened counts as no records, and Execute goes on with the next page.
  if (!file) return 0;
  int queued = 0;
  const auto queue = [&](long start, long end) {
    // Folder, file name and type are set once above; only the two offsets change from one
    // AddRecord call to the next.
    ++queued;
    record.SetRecordStart(static_cast<int32_t>(start));
    record.SetRecordEnd(static_cast<int32_t>(end));
    db->AddRecord(record);
  };
  const long rest = static_cast<long>(sizeof kSeparator) - 2;  // bytes after the '<'
  long start = 0, consumed = 0;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    const long at = consumed++;
    if (c != kSeparator[0]) continue;
    char next[sizeof kSeparator] = {};
    const long got = static_cast<long>(std::fread(next, 1, static_cast<size_t>(rest), file));
    // The match is exact, case included. On a mismatch the file goes back to the byte after the
    // '<', so in "<<html>" the separator at offset 1 is still found; the seek also clears an
    // end-of-file mark left by a short read.
    if (got == rest && std::memcmp(next, kSeparator + 1, static_cast<size_t>(rest)) == 0) {
      consumed += got;
      // Both offsets are inclusive. In "<html>a<html>b" the separator at 0 queues nothing, the one
      // at 7 queues 0 to 6, and the code after the loop queues 7 to 13.
      const long end = at > 0 ? at - 1 : 0;
      if (end > start) {
        queue(start, end);
        start = at;
      }
    } else {
      // Examine the bytes after the '<' again.
      std::fseek(file, at + 1, SEEK_SET);
    }
  }
  std::fclose(file);
  // The last part has no separator after it and ends at the last byte read. An empty or one-byte
  // file gives 0 here and queues nothing.
  const long end = consumed > 0 ? consumed - 1 : 0;
  if (end > start) queue(start, end);
  return queued;
}

const com::DispatchTable& CIndex::Table() const {
  static const auto table = com::DispatchTable::Build<CIndex>("ZOrire").Method("Execute", &CIndex::Execute, 1).Done();
  return table;
}

HRESULT CIndex::QueryExtra(const IID& wanted, void** out) {
  if (wanted == IID_ZOrire) {
    AddRef();
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  return Implements::QueryExtra(wanted, out);
}

com::Status CIndex::Execute(const std::string& databaseText, const std::string& fileText) {
  if (databaseText.empty()) return E_UNEXPECTED;
  try {
    const STRING database(EnginePath(databaseText)), pattern(EnginePath(fileText));
    // The name is split because the files are listed by folder and name, and CIndexDb takes the
    // two apart as well. The deletion below comes before CIndexDb is made for the same folder and
    // name.
    STRING folder(database), name(database);
    RemoveFileName(&folder);
    RemovePath(&name);
    // Every file of the old database, <name>.<anything>; one that cannot be deleted stays.
    for (const std::string& old : ListMatching(folder, name.Str() + ".*"))
      std::remove((folder.Str() + old).c_str());

    std::unique_ptr<CIndexDb> db;
    try {
      db = std::make_unique<CIndexDb>(folder, name, STRINGLIST());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    if (!db->IsDocTypeValid(STRING(kDocType))) return E_UNEXPECTED;
    db->ResetDatabase();
    STRING docType;
    db->GetDefaultDocType(&docType);
    // The type is set only when the database reports no default of its own.
    if (docType.GetLength() == 0) db->SetDefaultDocType(STRING(kDocType));
    STRINGLIST options;
    db->GetDocTypeOptions(&options);
    if (options.GetTotalEntries() > 0) db->SaveDocTypeOptions();

    STRING pageFolder(pattern), pagePattern(pattern);
    RemoveFileName(&pageFolder);
    RemovePath(&pagePattern);
    int records = 0;
    for (const std::string& page : ListMatching(pageFolder, pagePattern.Str()))
      records += SplitFileIntoRecords(db.get(), pageFolder, STRING(page));

    db->SetMemoryBudget(1048576);
    // State 1 is stored before the run and 0 only after WriteDbInfo has succeeded, so a return in
    // between does not leave the 0 of a finished build written by this method.
    if (!db->WriteIndexingState(1)) return E_UNEXPECTED;
    db->SetMergeStatus(0);
    // With no record queued the run would find no parse queue and end in state 2; a pattern
    // that matches nothing still builds an empty database.
    if (records > 0 && (!db->Index() || db->ReadIndexingState() == 2)) return E_UNEXPECTED;
    if (!db->WriteDbInfo() || !db->WriteIndexingState(0)) return E_UNEXPECTED;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::exception& e) {
    // The exception ends here as a trace line and a status, so it does not reach the caller of the
    // interface.
    derozav::Trace(std::string("Help index failed: ") + e.what());
    return E_UNEXPECTED;
  }
}

}  // namespace qvhelp
