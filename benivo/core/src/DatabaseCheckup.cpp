// The database check-up's three tests over the document's own readings (the file's integrity
// and unused space, Size and the stored design version) and the XML document they are told in.
#include "core/DatabaseCheckup.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "com/error.h"
#include "com/late.h"
#include "core/ProviderServices.h"
#include "xml/document.h"

namespace benivo {

using com::Variant;

namespace {

struct Finding {
  const char* status;
  std::string summary, details;
};

std::string Megabytes(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", value);
  return text;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* kOnServer = "A database on a server is checked by the server itself.";

Finding Integrity(const Variant&, const FileReadings& file, bool server) {
  if (server) return {"skipped", kOnServer, ""};
  const std::string findings = file.integrity();
  if (findings.empty()) return {"passed", "The database file is sound.", ""};
  const auto lines = static_cast<std::size_t>(std::count(findings.begin(), findings.end(), '\n')) + 1;
  return {"failed",
          "The database file is damaged: the check found " + Plural(lines, "problem", "problems") +
              ". Keep a copy of the file as it is, then restore the database from its latest backup.",
          findings};
}

Finding Compaction(const Variant& document, const FileReadings& file, bool server) {
  if (server) return {"skipped", kOnServer, ""};
  const double free = file.freeSpace();
  const double size = std::max(static_cast<double>(com::Get(document, "Size").ToInt32()), free);
  const std::string details = "Size of the file: " + Megabytes(size) + "\nUnused space: " + Megabytes(free);
  if (free >= 1.0 && free >= size * kCompactShare)
    return {"attention",
            "Compacting the database would give back " + Megabytes(free) + " of its " + Megabytes(size) +
                ". Compact it from the Maintenance page.",
            details};
  return {"passed", "The database file has little unused space.", details};
}

Finding Schema(const Variant& document) {
  const std::string current = std::to_string(kCurrentSchema);
  const Variant stored = com::Get(document, "Setting", std::string("db_schema"));
  const std::string text = stored.IsNull() || stored.IsEmpty() ? std::string() : stored.ToDisplayString();
  const std::string details = "Version of this program's design: " + current + "\nVersion the database records: " +
                              (text.empty() ? std::string("none") : text);
  std::int32_t version = 0;
  try {
    if (!text.empty()) version = Variant(text).ToInt32();
  } catch (const com::ComError&) {
    version = 0;  // not a number: told below as no version
  }
  if (version == kCurrentSchema) return {"passed", "The database has the design of this version of Benivo.", details};
  if (version > kCurrentSchema)
    return {"failed", "The database was brought up to date by a newer version of Benivo; use that version with it.",
            details};
  if (version > 0)
    return {"failed", "The database has an older design; open it again so that Benivo brings it up to date.", details};
  return {"failed", "The database records no version of its design.", details};
}

}  // namespace

com::ComPtr<com::IDispatch> RunDatabaseCheckup(const Variant& document, const FileReadings& file, bool server) {
  auto doc = com::MakeObject<xml::Document>();
  auto root = doc->CreateElement("checkup");
  doc->SetDocumentElement(*root);
  struct Test {
    const char* id;
    const char* name;
    std::string check;
    Finding (*run)(const Variant&, const FileReadings&, bool);
  };
  const Test tests[] = {
      {"integrity", "Database integrity",
       "Every page of the database file is read, and every row and index is compared with its table, as the "
       "database engine checks its own files.",
       Integrity},
      {"compaction", "Unused space",
       "How much of the database file is space that deleted records left behind, which compacting gives back.",
       Compaction},
      {"schema", "Database version",
       "Whether the database has the design this version of Benivo writes (version " + std::to_string(kCurrentSchema) +
           ").",
       [](const Variant& d, const FileReadings&, bool) { return Schema(d); }},
  };
  for (const Test& t : tests) {
    Finding found;
    try {
      found = t.run(document, file, server);
    } catch (const com::ComError& e) {
      found = {"failed", "The test could not be run: " + e.description(), ""};
    }
    auto test = doc->CreateElement("test");
    test->SetAttribute("id", t.id);
    test->SetAttribute("name", t.name);
    auto check = doc->CreateElement("check");
    check->AppendChild(*doc->CreateTextNode(t.check));
    test->AppendChild(*check);
    auto result = doc->CreateElement("result");
    result->SetAttribute("status", found.status);
    result->SetAttribute("summary", found.summary);
    if (!found.details.empty()) result->AppendChild(*doc->CreateTextNode(found.details));
    test->AppendChild(*result);
    root->AppendChild(*test);
  }
  return com::ComPtr<com::IDispatch>(doc);
}

}  // namespace benivo
