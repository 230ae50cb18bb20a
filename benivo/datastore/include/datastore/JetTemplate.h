// The Jet template (datastore.bdm under the host's cache folder): a new database of the current
// schema with its starting rows. It is never shipped as a binary: the schema description
// (data/datastore-jet.sql) is compiled into the library and the template is written from it
// when the cache does not hold one. DataStoreJet.CreateDatabase copies it for each new file.
#pragma once

#include <string>
#include <vector>

namespace benivo::JetTemplate {

// cacheDir + "\Provider\Templates\datastore.bdm", with the separator cacheDir uses.
std::string PathIn(const std::string& cacheDir);
// The schema description's statements, in order.
std::vector<std::string> Statements();
// Writes a new database file at `path` from the description (its folders made as needed). The
// file appears whole or not at all; an existing file raises "File already exists" (58).
void Write(const std::string& path);
// A fingerprint of the compiled-in description, kept beside the cached template (`path` +
// ".schema", written by Ensure; Write leaves nothing beside its file).
std::string SchemaStamp();
// The template at `path`, written first when missing or when another schema wrote it; false when there is none and it cannot
// be made.
bool Ensure(const std::string& path);

}  // namespace benivo::JetTemplate
