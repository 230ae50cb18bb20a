// Checking a message against the package's published schema of its version.
#include "PublishedSchemas.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cctype>
#include <cmath>
#include <filesystem>

#include "Descriptions.h"

namespace qbxmlrp {

// Finds, loads and applies the published XML schema of a message's version. Has and Check both
// turn the version text into a file path through File and then ask Load for the parsed schema,
// which is kept in a map shared under a mutex, so a file is parsed once however many messages name
// its version. Check then parses the message itself and reports an empty string when it fits.
struct PublishedSchemas::Schema {
  xmlSchemaPtr schema = nullptr;
  ~Schema() {
    if (schema) xmlSchemaFree(schema);
  }
};

PublishedSchemas::PublishedSchemas(std::string folder) : folder_(std::move(folder)) {}
PublishedSchemas::~PublishedSchemas() = default;

std::string PublishedSchemas::File(const std::string& versionText) const {
  if (folder_.empty() || versionText.empty() || !std::isdigit(static_cast<unsigned char>(versionText[0]))) return {};
  // Rounding, not truncating, keeps a product just under a whole number from naming the wrong
  // file. A version number of 2.1 gives 21 and qbxmlops21.xsd, 13.0 gives qbxmlops130.xsd, and 1.0
  // gives 10, which becomes no digits at all.
  const long tenths = std::lround(VersionNumber(versionText) * 10);
  const std::string digits = tenths == 10 ? std::string() : std::to_string(tenths);
  const std::string file = folder_ + "/qbxmlops" + digits + ".xsd";
  // The overload taking an error code reports a missing or unreadable folder as false instead of
  // throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(file, error) ? file : std::string();
}

const PublishedSchemas::Schema* PublishedSchemas::Load(const std::string& file) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<Schema>& slot = schemas_[file];
  // A file that failed to parse keeps its slot with a null schema, so it is not tried again during
  // this object's life.
  if (!slot) {
    slot = std::make_unique<Schema>();
    if (xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(file.c_str())) {
      // The schema files' own complaints are not printed: one that cannot be read counts as missing.
      xmlSchemaSetParserStructuredErrors(parser, [](void*, xmlErrorPtr) {}, nullptr);
      slot->schema = xmlSchemaParse(parser);
      xmlSchemaFreeParserCtxt(parser);
    }
  }
  // The pointer is used after the lock is released. It stays valid because entries are never
  // erased and the map holds them by unique_ptr.
  return slot->schema ? slot.get() : nullptr;
}

bool PublishedSchemas::Has(const std::string& versionText) const {
  const std::string file = File(versionText);
  return !file.empty() && Load(file);
}

std::string PublishedSchemas::Check(const std::string& versionText, const std::string& text) const {
  const std::string file = File(versionText);
  const Schema* schema = file.empty() ? nullptr : Load(file);
  if (!schema) return "no published schema of version " + versionText;
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "message.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return "the message is not well-formed";
  std::string complaint;
  xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(schema->schema);
  xmlSchemaSetValidStructuredErrors(
      valid,
      [](void* out, xmlErrorPtr e) {
        auto& first = *static_cast<std::string*>(out);
        // Later errors are dropped, since the first one already filled the string.
        if (!first.empty() || !e || !e->message) return;
        first = e->message;
        while (!first.empty() && (first.back() == '\n' || first.back() == ' ')) first.pop_back();
      },
      &complaint);
  const int result = xmlSchemaValidateDoc(valid, doc);
  xmlSchemaFreeValidCtxt(valid);
  xmlFreeDoc(doc);
  // Zero means valid. A positive result is a validation error and a negative one a failure inside
  // the validator, which may leave no complaint, hence the fallback text.
  if (result == 0) return {};
  return complaint.empty() ? std::string("the message does not fit the published schema") : complaint;
}

}  // namespace qbxmlrp
