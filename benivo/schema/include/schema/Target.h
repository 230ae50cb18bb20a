// Where an installer's statements go: the dialect they are written in, the shape of the list
// catalogue of the database, and the one call that runs a statement there. The schema steps run
// them on the open document; a new database runs them on the connection that makes it.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace benivo::schema {

// The shape of a database's list catalogue, donor_lists: an upgraded database's (Id, LockField,
// DisplayName, Key, …, moduleId) or a new database's, which the code-list service reads (key,
// tableName, display, description, readonly).
enum class Catalogue { Upgraded, New };

// Which failures of a tolerated statement (a drop of what may not be there) are passed over: an
// upgraded database's schema steps pass over any (where the drop failed for another reason, the
// creation after it fails); a new database only the provider's "not found".
enum class Tolerated { NotFound, AnyFailure };

struct Target {
  bool server = false;
  Catalogue catalogue = Catalogue::Upgraded;
  std::function<void(const std::string&)> run;
  Tolerated tolerated = Tolerated::NotFound;

  void Execute(const std::string& sql) const { run(sql); }
  // Runs a statement whose failure is tolerated as `tolerated` says (dropping what may not be
  // there); any other failure goes to the caller. Answers whether it ran.
  bool TryExecute(const std::string& sql) const;
  // Runs a statement whose every failure is passed over (a drop the creation after it answers
  // for: where the drop failed, the creation fails).
  void ExecuteIgnoringErrors(const std::string& sql) const;
  void ExecuteAll(const std::vector<std::string>& statements) const {
    for (const auto& statement : statements) Execute(statement);
  }
};

// Whether `error` is the provider's "not found" kind (a table, view, query, index or column that
// is not there).
bool IsNotFound(const std::exception& error);

}  // namespace benivo::schema
