/*
 * Presents one or several engine databases as a single one. The constructor builds the member list
 * from a ".vdb" group file or, without one, from the name itself. Search runs the query on each
 * member and marks every result set with the member's position. Present and GetRecord use that
 * position to get back to the right database, so the order of the list must not change while
 * results are in use.
 */
#include "VirtualDb.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "idb/DocType.h"
#include "idb/IrSet.h"
#include "idb/Messages.h"
#include "idb/Paths.h"
#include "idb/SearchQuery.h"
#include "index/Index.h"

namespace qvhelp {

namespace {
bool Stat(const STRING& path) {
  struct stat info;
  return ::stat(path.GetBuffer(), &info) == 0;
}

STRING WithSuffix(const STRING& stem, const char* suffix) {
  STRING name(stem);
  name.Cat(suffix);
  return name;
}
}  // namespace

// Either file is enough. When both exist, the constructor takes the ".vdb" group file and reads
// its members from there.
bool DatabaseExists(const STRING& stem) { return Stat(WithSuffix(stem, ".dbi")) || Stat(WithSuffix(stem, ".vdb")); }

VIRTUALDB::VIRTUALDB(const STRING& path, const STRING& name, const STRINGLIST& docTypeOptions) {
  STRING folder(path), absolute, stem(name);
  AddTrailingSlash(&folder);
  // The absolute form serves only to find the group file; the members are opened with the folder
  // as it was given.
  absolute = folder;
  MakeAbsolutePath(&absolute);
  RemovePath(&stem);
  STRING list;
  const STRING groupFile = WithSuffix(STRING((absolute.Str() + stem.Str()).c_str()), ".vdb");
  // A group file that cannot be read leaves the list empty: no database is opened.
  if (Stat(groupFile)) list.ReadFile(groupFile);
  else list = stem;
  if (list.GetLength() == 0) {
    derozav::ErrorText(stem.Str());
    std::fflush(stdout);
    std::fflush(stderr);
    return;
  }
  std::string text = list.Str();
  // One closing newline is dropped so that it does not count as the start of another line. The
  // text "a\nb\n" gives "a" and "b", and the loop ends when from reaches 4, past the size of 3.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    from = end + 1;
    // A '#' starts a comment: "news # daily" is cut to "news " and the trailing space goes next,
    // as would a carriage return.
    line = line.substr(0, line.find('#'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (line.empty()) continue;
    // Group files written elsewhere may use the other separator.
    for (char& c : line)
      if (c == '\\') c = '/';
    STRING lineFolder(line.c_str()), lineName(line.c_str());
    RemoveFileName(&lineFolder);
    RemovePath(&lineName);
    // A name without a folder is opened in the group's own folder; one with a folder is used as
    // written.
    Databases.push_back(
        std::make_unique<IDB>(lineFolder.GetLength() ? lineFolder : folder, lineName, docTypeOptions));
  }
}

int VIRTUALDB::IsCompatible() {
  // A group with no members passes as compatible, so CSearch keeps it and its searches find
  // nothing.
  for (auto& db : Databases)
    if (!db->IsCompatible()) return 0;
  return 1;
}

IRSET* VIRTUALDB::Search(const SEARCHQUERY& query) {
  if (Databases.empty()) return nullptr;
  // One copy of the query goes to every member, each document type seeing it in turn.
  SEARCHQUERY copy(query);
  IRSET* result = nullptr;
  for (int i = 0; i < GetCount(); ++i) {
    IDB* db = Member(i);
    STRING docTypeName;
    db->GetDefaultDocType(&docTypeName);
    MDT* table = db->GetDocumentTable();
    DOCTYPE* docType = db->GetDocType(docTypeName);
    docType->BeforeSearching(&copy);
    IRSET* found = db->GetIndex()->Search(copy);
    // The position is set before the sets are merged, because afterwards it is what tells which
    // member a hit came from.
    found->SetDbIndex(i);
    found->SetDocumentTable(table);
    found = docType->AfterSearching(found);
    if (!result) {
      // The first set becomes the result and later ones are appended to it and deleted. The caller
      // owns the returned set.
      result = found;
    } else {
      result->Append(found);
      delete found;
    }
  }
  return result;
}

void VIRTUALDB::BeginPresent(const STRING& recordSyntax) {
  for (auto& db : Databases) db->BeginPresent(recordSyntax);
}

void VIRTUALDB::EndPresent(const STRING& recordSyntax) {
  for (auto& db : Databases) db->EndPresent(recordSyntax);
}

IDB* VIRTUALDB::Member(int index) {
  return index >= 0 && index < GetCount() ? Databases[static_cast<size_t>(index)].get() : nullptr;
}

void VIRTUALDB::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  // For a position outside the list nothing is written, so out keeps what the caller put in it.
  if (IDB* db = Member(result.GetDbIndex())) db->Present(result, elementSet, recordSyntax, 0, out);
}

void VIRTUALDB::GetRecord(const STRING& id, RESULT* out) {
  int index = 0;
  STRING key(id);
  // Search counts from 1 and gives 0 when there is no colon. For "2:abc" it gives 2, so index is
  // 2, the third member, and key is "abc"; a plain "abc" goes to member 0.
  if (const int colon = id.Search(':')) {
    index = std::atoi(id.Str().substr(0, static_cast<size_t>(colon - 1)).c_str());
    key = STRING(id.Str().substr(static_cast<size_t>(colon)).c_str());
  }
  *out = RESULT();
  if (IDB* db = Member(index)) db->GetResultByKey(key, out);
  // The position is set even when no record was found, so a later Present still goes to the member
  // the id named.
  out->SetDbIndex(index);
}

}  // namespace qvhelp
