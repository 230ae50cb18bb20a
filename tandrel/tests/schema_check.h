// Every message the library sends in a test program is checked against the accounting
// package's published schema of the version the message declares; a message the schema
// refuses fails the running test with its text and the validator's reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tandrel::schema_check {

// The folder of the schemas this build reads (set when the build is configured).
const std::string& SchemaFolder();
bool SchemasPresent();

// Why `message` fails its version's schema; empty when it passes. Nothing (nullopt) when it
// cannot be checked: the folder is missing, or no schema of its version is published.
std::optional<std::string> Check(std::string_view message);

// While one lives, sent messages are not checked: for a test that sends a broken message on
// purpose (a refused message's handling).
class Paused {
 public:
  Paused();
  ~Paused();
  Paused(const Paused&) = delete;
  Paused& operator=(const Paused&) = delete;
};

}  // namespace tandrel::schema_check
