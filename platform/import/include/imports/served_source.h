// A source file served as a connection: the tables of an Access file, the worksheets of a
// workbook or the files of a text folder copied once into a temporary document file (a
// worksheet under its catalogue name, "Sheet1$"; a text file as Jet's text driver names it,
// "people#csv"), so that
// every statement a caller sends runs through the ADO layer and its Jet dialect, WHERE clauses
// and all, as it would on the provider. The copy lives in a private temporary folder that goes
// with the object; the source file itself is only read.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "com/object.h"

namespace ado {
class Connection;
}

namespace imports {

class ServedSource {
 public:
  // Copies the source's tables; raises as OpenSource does for a file that cannot be read.
  explicit ServedSource(std::string_view connectionString);
  ~ServedSource();
  ServedSource(const ServedSource&) = delete;
  ServedSource& operator=(const ServedSource&) = delete;

  // True when a connection string names a file the ADO layer cannot open itself: a workbook,
  // a text folder, or an Access file (a Jet Data Source that is not a document file).
  static bool NeedsServing(std::string_view connectionString);

  // Removes the copies that programs which have ended left in the temporary folder (a program
  // killed during an import keeps its copy of the source's rows there): this user's folders of
  // a process that no longer runs. The program calls it as it starts; every import does too.
  static void RemoveLeftCopies();

  // The Jet connection string of the copy, read-only.
  std::string ConnectionString() const;

  // An index on one column of a copied table, made the first time it is asked for (sub-source
  // look-ups filter on the same column once per parent record). Unknown names are ignored:
  // the statement that reads them reports the error.
  void EnsureIndex(const std::string& table, const std::string& column);

 private:
  std::filesystem::path folder_, file_;
  com::ComPtr<ado::Connection> writer_;
  std::set<std::pair<std::string, std::string>> indexed_;
};

}  // namespace imports
