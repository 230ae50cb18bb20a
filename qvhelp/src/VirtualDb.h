// A database group: one engine database, or the databases listed in a group file <name>.vdb
// (one stem per line, '#' starting a comment). Searches run on every member in list order and
// their hits carry the member's position as their database index.
#pragma once

#include <memory>
#include <vector>

#include "db/Idb.h"

class IRSET;
class SEARCHQUERY;

namespace qvhelp {

// Whether <stem>.dbi or <stem>.vdb exists.
bool DatabaseExists(const STRING& stem);

class VIRTUALDB {
 public:
  VIRTUALDB(const STRING& path, const STRING& name, const STRINGLIST& docTypeOptions);

  // True when every member is compatible (and for a group without members).
  int IsCompatible();
  // A new result set the caller owns; none for a group without members.
  IRSET* Search(const SEARCHQUERY& query);
  void BeginPresent(const STRING& recordSyntax);
  void Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out);
  void EndPresent(const STRING& recordSyntax);
  // "index:key" or "key" (index 0); an index that names no member leaves out empty.
  void GetRecord(const STRING& id, RESULT* out);
  int GetCount() const { return static_cast<int>(Databases.size()); }
  IDB* GetDatabase(int index) { return Databases[static_cast<size_t>(index)].get(); }

 private:
  IDB* Member(int index);

  std::vector<std::unique_ptr<IDB>> Databases;
};

}  // namespace qvhelp
