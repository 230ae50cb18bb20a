// The checks of one sign-in: while a SigninChecks lives, a database file attached and found
// valid is not probed again by the sign-in's later attaches of the same file (the start-up
// probe, the document's load, the security model's read and the sign-in's own opening each
// attach it within some milliseconds). Nothing outlives the scope: the next sign-in, or any
// attach after it, checks the file afresh, so a file another program took meanwhile is found
// in use. Only the outermost of nested scopes ends it.
#pragma once

#include <string>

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
};

}  // namespace benivo::datastore
