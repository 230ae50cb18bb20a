// The schema check of sent messages, installed in every test program that links it.
#include "schema_check.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "tandrel/xmlBldr.h"

namespace tandrel::schema_check {

namespace {

// The version a message declares, from either header form: the processing instruction
// `<?qbxml version="13.0"?>` or the DOCTYPE's public id "-//INTUIT//DTD QBXML QBD 13.0//EN".
std::string DeclaredVersion(std::string_view message) {
  // The instruction form is tried first, so it wins when a message carries both. A form whose
  // closing mark is missing falls through to the next, and the empty string at the end means that
  // no version was declared, which Check reports as a failure.
  constexpr std::string_view instruction = "<?qbxml version=\"";
  if (auto at = message.find(instruction); at != std::string_view::npos) {
    auto from = at + instruction.size();
    auto to = message.find('"', from);
    if (to != std::string_view::npos) return std::string(message.substr(from, to - from));
  }
  constexpr std::string_view publicID = "QBXML QBD ";
  if (auto at = message.find(publicID); at != std::string_view::npos) {
    auto from = at + publicID.size();
    // The version ends at the slashes before the language: "QBXML QBD 13.0//EN" gives "13.0".
    auto to = message.find("//", from);
    if (to != std::string_view::npos) return std::string(message.substr(from, to - from));
  }
  return {};
}

// The message without its DOCTYPE (the library's older header has a public id with no system
// literal, which no XML parser takes); the schema does not look at the header.
std::string WithoutDoctype(std::string_view message) {
  std::string text(message);
  auto at = text.find("<!DOCTYPE");
  if (at != std::string::npos) {
    auto end = text.find('>', at);
    // A DOCTYPE that never closes stays in the text, which then goes to the parser as it is.
    if (end != std::string::npos) text.erase(at, end - at + 1);
  }
  return text;
}

// "13.0" -> qbxmlops130.xsd; 1.0's files carry no number.
std::filesystem::path SchemaFile(const std::string& version) {
  std::string digits;
  for (char c : version)
    if (c != '.') digits += c;
  // "13.0" has become "130" by now and "1.0" has become "10"; the latter is emptied so that the
  // name is plain qbxmlops.xsd.
  if (digits == "10") digits.clear();
  return std::filesystem::path(SchemaFolder()) / ("qbxmlops" + digits + ".xsd");
}

// libxml2 calls this for each error it finds while validating; sink is the reason string of the
// running Check. Trailing newlines are trimmed so that the entries stand one to a line.
void Collect(void* sink, xmlErrorPtr error) {
  if (!error || !error->message) return;
  auto& text = *static_cast<std::string*>(sink);
  if (!text.empty()) text += '\n';
  text += "line " + std::to_string(error->line) + ": " + error->message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
}

struct SchemaDeleter {
  void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};

class Schemas {
 public:
  // Each version's schema parsed once; null when it has no published schema.
  xmlSchema* For(const std::string& version) {
    // Held through the parse, so two threads cannot parse one version twice. Check locks the same
    // mutex, which is not recursive, so it may do so only after this method has returned.
    std::lock_guard lock(mutex_);
    auto found = parsed_.find(version);
    if (found != parsed_.end()) return found->second.get();
    std::unique_ptr<xmlSchema, SchemaDeleter> schema;
    const auto file = SchemaFile(version);
    if (std::filesystem::exists(file)) {
      std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
          xmlSchemaNewParserCtxt(file.c_str()), &xmlSchemaFreeParserCtxt);
      schema.reset(parser ? xmlSchemaParse(parser.get()) : nullptr);
      // A file that exists but cannot be parsed fails the running test once: the null is stored
      // below, and later calls return it without another try.
      if (!schema) ADD_FAILURE() << "The schema " << file << " could not be read.";
    }
    // The map owns the schema and never drops an entry, so the plain pointer stays good as long as
    // the map does.
    return parsed_.emplace(version, std::move(schema)).first->second.get();
  }
  std::mutex& Mutex() { return mutex_; }

 private:
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<xmlSchema, SchemaDeleter>> parsed_;
};

Schemas& AllSchemas() {
  // Made on the first call, so it does not depend on the order in which the program's static
  // objects are built.
  static Schemas schemas;
  return schemas;
}

// A count and not a flag, so that Paused objects may nest: checks resume when the last one goes.
int paused = 0;

void Noted(const std::string& note) {
  // Remembers every note already printed, so a run that sends hundreds of messages prints each
  // different note once.
  static std::set<std::string> told;
  if (told.insert(note).second) std::fprintf(stderr, "note: %s\n", note.c_str());
}

void CheckSent(std::string_view message) {
  if (paused > 0) return;
  // Asked before Check, which gives nullopt for a missing folder as well; past this point nullopt
  // is about the version's schema.
  if (!SchemasPresent()) {
    Noted("the qbXML schemas folder " + SchemaFolder() + " is missing: sent messages are not checked");
    return;
  }
  auto reason = Check(message);
  if (!reason) {
    Noted("no published schema for qbXML " + DeclaredVersion(message) + ": its messages are not checked");
    return;
  }
  if (!reason->empty())
    ADD_FAILURE() << "A sent message fails its version's schema:\n" << *reason << "\nThe message:\n" << message;
}

// Setting this variable's start value is what registers the observer, so a test program needs no
// call of its own; nothing reads the value.
[[maybe_unused]] const bool installed = [] {
  SetSentMessageObserver(&CheckSent);
  return true;
}();

}  // namespace

const std::string& SchemaFolder() {
  static const std::string folder = BV_QBXML_SCHEMAS;
  return folder;
}

bool SchemasPresent() { return std::filesystem::is_directory(SchemaFolder()); }

std::optional<std::string> Check(std::string_view message) {
  if (!SchemasPresent()) return std::nullopt;
  const std::string version = DeclaredVersion(message);
  if (version.empty()) return std::string("The message declares no qbXML version.");
  xmlSchema* schema = AllSchemas().For(version);
  if (!schema) return std::nullopt;
  // Taken after For has released it, and held to the end so that validations run one at a time.
  std::lock_guard lock(AllSchemas().Mutex());
  std::string reason;
  const std::string text = WithoutDoctype(message);
  // The flags keep the parser off the network and stop it from printing; the cause of a failed
  // parse is read from the last error instead.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(text.data(), static_cast<int>(text.size()), "message.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!doc) {
    const xmlError* error = xmlGetLastError();
    return std::string("The message is not well-formed XML") + (error && error->message ? ": " + std::string(error->message) : ".");
  }
  std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(xmlSchemaNewValidCtxt(schema),
                                                                                     &xmlSchemaFreeValidCtxt);
  xmlSchemaSetValidStructuredErrors(validator.get(), &Collect, &reason);
  const int result = xmlSchemaValidateDoc(validator.get(), doc.get());
  // An empty reason means that the message passed, so a refusal without a collected error must be
  // given a text here.
  if (result != 0 && reason.empty()) reason = "The validator refused the message (code " + std::to_string(result) + ").";
  return reason;
}

Paused::Paused() { ++paused; }
Paused::~Paused() { --paused; }

}  // namespace tandrel::schema_check
