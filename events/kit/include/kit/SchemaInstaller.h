// SchemaInstaller: brings an add-in's own tables, indexes and views into the open database at
// sign-in, from the add-in's schema file of the database's dialect (data/data-schema.xml for
// Jet, data/data-schema-sql.xml for SQL Server). The stored version is a database setting (the
// events add-in's "events-addin-init", a whole number; one that is no number reads as 0, or as the
// number it begins with where the policy says so); the expected one is the add-in definition's
// `schema`.
//
// The file holds one `schema` element per version with an `install` element (for a database
// without the add-in's schema) and an `upgrade` element that brings the version before it up. A
// new database runs the expected version's install; an older one runs the upgrade of every
// version after its own, in order (a database at 1 going to 3 runs 2's and then 3's). The
// statements and the new version run in one document transaction, and the version is
// claimed first: a failure leaves nothing (the next sign-in tries again), and of two programs
// signing in at once only one installs while the other finds the version in place. A view is
// CREATE VIEW on SQL Server and CREATE PROCEDURE … AS (a stored query, which the data layer
// keeps as a view) on Jet. Scriptlets, JavaScript with the application as `App`, run after the
// commit; a failing one is reported and skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/variant.h"

namespace events::kit {

struct SchemaPolicy {
  std::string settingKey;                                               // "events-addin-init"
  std::vector<std::string> lists = {"tables", "indexes", "views", "scripts"};  // in this order
  // Told to the user when the database is newer than the add-in (nothing is installed).
  std::string newerMessage;
  // Whether a newer database stops the sign-in work that follows (false: it goes on).
  bool newerStops = false;
  // Whether an install or upgrade element must hold every list (false: a missing one is empty).
  // Then a loaded file without the target's element fails as a missing list does (91), not as a
  // file that did not load (1717).
  bool listsRequired = false;
  // How a stored version that is no number reads: by the number it begins with ("2 beta" is 2,
  // "beta" 0), or (false) as 0.
  bool leadingNumber = false;
};

enum class SchemaOutcome {
  Current,     // the stored version is the expected one: nothing ran
  Installed,   // the install element ran and the version is stored
  Upgraded,    // the upgrade element ran and the version is stored
  ByOther,     // another program installed this version meanwhile: nothing ran here
  Newer,       // the database is newer than the add-in: reported, nothing ran
  Failed,      // reported; nothing of the element stays, the version is unchanged
};

// A failed install or upgrade that InstallSchema has told, where the shell's report then failed
// the call (the page stopped): the sign-in's handler ends with it without telling it again.
class ToldFailure : public com::ComError {
 public:
  explicit ToldFailure(const com::ComError& stop) : com::ComError(stop) {}
};

// Runs the schema step for the add-in whose folder is `addinPath` (ending with a separator)
// expecting `expectedVersion`. Failures are reported to the user through the shell and answer
// Failed, or raise ToldFailure when the report fails the call; a newer database under a
// stopping policy is told and then raises (1717, the policy's message).
SchemaOutcome InstallSchema(const SchemaPolicy& policy, const std::string& addinPath, std::int16_t expectedVersion);

// Applies `File`'s install element of `ToVersion` (a database whose `FromVersion` reads as 0)
// or the upgrades up to it, with the new version, and then runs the scriptlets they name. True
// when the lists were processed; false when another program installed `ToVersion` meanwhile
// (nothing ran here). A file that did not load or lacks the element raises 1717 (source
// "CreateSchema()", "The schemaFile did not load correctly"); a failing statement raises its
// error, and nothing of the lists stays.
bool CreateSchema(const SchemaPolicy& policy, const std::string& File, const std::string& FromVersion,
                  const std::string& ToVersion);

// The schema file of the open database's dialect under `addinPath`.
std::string SchemaFile(const std::string& addinPath);

}  // namespace events::kit
