// The accounting package's published request schemas, one per version (`qbxmlops<ver>.xsd`
// with its includes, 1.0's unnumbered), read from a folder when a version is first needed.
// The package refuses a whole message its schema refuses; a message the stand-in's own
// grammar cannot take is checked against them, so that one the package would take is not
// refused for a gap in that grammar.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qbxmlrp {

class PublishedSchemas {
 public:
  // `folder` may be empty or missing: then no version has a schema.
  explicit PublishedSchemas(std::string folder);
  ~PublishedSchemas();
  PublishedSchemas(const PublishedSchemas&) = delete;
  PublishedSchemas& operator=(const PublishedSchemas&) = delete;

  // Whether the folder holds the schema of the version a message names ("13.0", "2.1") and it
  // can be read (the first call reads it); an edition's version ("CA3.0") has none here, the
  // schemas being the US edition's.
  bool Has(const std::string& versionText) const;
  // "" when the schema of the version takes `text` (a message without a DOCTYPE), else the
  // validator's first complaint. The version must be one `Has` names.
  std::string Check(const std::string& versionText, const std::string& text) const;

 private:
  struct Schema;
  // The schema's file in the folder, "" when there is none.
  std::string File(const std::string& versionText) const;
  // The file's schema, read on first use; null when it cannot be read.
  const Schema* Load(const std::string& file) const;
  std::string folder_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::unique_ptr<Schema>> schemas_;  // by file
};

}  // namespace qbxmlrp
