// The one-time move of older preference storage into the database: a user's old key/value rows
// of INTERNAL_users_data, the identity's identity.ini settings and its blob files. It runs on
// the first load of a user's preference document and is the same for both back ends but for
// the select list of the rows. Every stage stores its result before it clears its sources, so
// an abandoned conversion loses nothing: the next preference access converts again.
#pragma once

#include <functional>
#include <string>

#include "ado/recordset.h"
#include "datastore/UserPreferences.h"

namespace benivo {

class PreferenceConversion {
 public:
  struct Target {
    UserDataRows& rows;
    UserPreferences& preferences;
    // A record set of the statement on the document's connection.
    std::function<com::ComPtr<ado::Recordset>(const std::string& sql)> query;
    std::function<void(const std::string& sql)> execute;
    // The key column in the row list: "key" on Jet, "[key]" on SQL Server.
    std::string keyColumn;
    // The open database's id: identity sections named after it are this database's.
    std::string databaseId;
  };

  // After a first load: converts when the user had no stored document, then marks the identity
  // as converted when it is not marked yet. A failure resets the user's document (so the next
  // access tries again), reports "There was an error converting settings, aborted: …" (1717)
  // and leaves the identity unmarked.
  static void Run(const Target& target, bool hadDocument);

 private:
  static void Convert(const Target& target);
};

}  // namespace benivo
