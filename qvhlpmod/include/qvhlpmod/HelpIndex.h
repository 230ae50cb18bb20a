// The help folder and its full-text index: where the help lives, whether its index must be built
// again, and the rebuild.
//
// The help folder is <AppDir>\Help when the program may write there; otherwise a folder Help
// below the machine's application-data folder (App.ClassDir), kept a copy of the installed
// "*.qvc" files. The index is the database "qvp" in that folder, and the empty file "INDEXED"
// says its last build finished and no help file changed since (a change takes it away).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "qvhlpmod/HelpHost.h"

namespace qvhlpmod {

class HelpIndex {
 public:
  explicit HelpIndex(std::shared_ptr<HelpHost> host) : host_(std::move(host)) {}

  // The installed help folder, <AppDir>\Help.
  std::string InstalledFolder() const;
  // The folder the index lives in (chosen once; the machine copy brought up to date each time).
  std::string Folder();
  // The database path given to the search service.
  std::string Database() { return Folder() + "\\qvp"; }
  // False without an installed help folder; else true when the index is missing or its marker
  // "INDEXED" is not there (its last build did not finish, or the help files changed since).
  bool IsOutdated();
  // Builds the index again; false when that failed (passed over quietly), and the marker is
  // then not written, so the next help page tries again.
  bool Update();

 private:
  bool IsWritable(const com::Variant& fs, const std::string& folder);
  void SeedMachineFolder(const com::Variant& fs);

  std::shared_ptr<HelpHost> host_;
  std::optional<std::string> folder_;
};

}  // namespace qvhlpmod
