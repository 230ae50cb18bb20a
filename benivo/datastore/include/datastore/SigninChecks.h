// The checks of one sign-in: while a SigninChecks lives, a database file attached and found
// valid is not probed again by the sign-in's later attaches of the same file (the start-up
// probe, the document's load, the security model's read and the sign-in's own opening each
// attach it within some milliseconds), and the document's store, once connected, is handed
// from one of those openings to the next rather than connected again (each new connection
// reads the whole schema). Nothing outlives the scope: the handed store is let go at its end,
// and the next sign-in, or any attach after it, checks the file afresh, so a file another
// program took meanwhile is found in use. Only the outermost of nested scopes ends it.
#pragma once

#include <string>

#include "com/object.h"

namespace benivo {
class DataStoreJet;
}

namespace benivo::datastore {

class SigninChecks {
 public:
  SigninChecks();
  ~SigninChecks();
  SigninChecks(const SigninChecks&) = delete;
  SigninChecks& operator=(const SigninChecks&) = delete;

  // Whether a sign-in is under way and found the file at `key` (a store's path key) valid.
  static bool FoundValid(const std::string& key);
  // Remembers, while a sign-in is under way, that the file at `key` was found valid.
  static void RememberValid(const std::string& key);
  // While a sign-in is under way, keeps `store` (attached and found valid, perhaps connected)
  // for the sign-in's next opening of its file; outside one, or for a store found wanting,
  // nothing is kept.
  static void HandOn(com::ComPtr<DataStoreJet> store);
  // The store kept for the file at `key`, taken; null when none is.
  static com::ComPtr<DataStoreJet> TakeHanded(const std::string& key);
};

}  // namespace benivo::datastore
