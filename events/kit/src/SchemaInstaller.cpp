// The add-in schema installer (see kit/SchemaInstaller.h).
#include "kit/SchemaInstaller.h"

#include <string_view>
#include <utility>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"
#include "procedures/value_reading.h"
#include "schema/EventsSchema.h"
#include "script/ScriptControl.h"
#include "xml/xpath.h"

namespace events::kit {

namespace {

// The stored version, rounded to a whole number; a missing value is 0, and so is one that is no
// number unless the policy reads the number it begins with.
std::int16_t StoredVersion(const com::Variant& document, const SchemaPolicy& policy) {
  try {
    const com::Variant v = com::Get(document, "Setting", policy.settingKey);
    if (v.IsEmpty() || v.IsNull()) return 0;
    if (com::IsNumeric(v)) return v.ToInt16();
    return policy.leadingNumber ? com::Variant(benivo::LeadingNumber(v.ToDisplayString())).ToInt16() : std::int16_t{0};
  } catch (const com::ComError&) {
    return 0;
  }
}

bool Flag(const com::Variant& text) {
  if (text.IsNull() || text.IsEmpty()) return false;
  const std::string t = com::ToLower(text.ToDisplayString());
  return t == "true" || t == "1" || t == "-1" || t == "yes";
}

com::Variant Child(const com::Variant& node, const std::string& path) {
  return com::Call(node, "selectSingleNode", path);
}
bool Present(const com::Variant& node) { return node.IsObject() && !node.IsNothing(); }

// A view's CREATE statement: a `shared` view is the one the schema upgrade makes too, written
// once in the program's schema (benivo/schema), so that the add-in and the upgrade never hold two
// forms of it; another is the element's text.
std::string ViewStatement(const com::Variant& view, const std::string& name, bool sqlServer) {
  if (!Flag(com::Call(view, "getAttribute", "shared")))
    return std::string(sqlServer ? "CREATE VIEW " : "CREATE PROCEDURE ") + name + " AS \r\n" +
           com::Get(view, "text").ToString();
  std::string create = benivo::schema::EventsViewStatement(name, sqlServer);
  if (create.empty()) com::Raise(1717, "CreateSchema()", "The program makes no shared view " + name);
  return create;
}

// The element's lists run as statements on `document` (inside the caller's transaction);
// answers the names of the scriptlets it lists.
std::vector<std::string> RunLists(const com::Variant& document, const com::Variant& element,
                                  const SchemaPolicy& policy, bool sqlServer) {
  std::vector<std::string> scriptlets;
  for (const std::string& list : policy.lists) {
    const com::Variant listNode = Child(element, list);
    if (!Present(listNode)) {
      if (policy.listsRequired) com::Raise(91, "CreateSchema", "Object variable or With block variable not set");
      continue;
    }
    com::ForEach(com::Get(listNode, "childNodes"), [&](const com::Variant& child) {
      if (com::Get(child, "nodeType").ToInt32() != 1) return;  // elements only
      if (list == "scripts") {
        scriptlets.push_back(com::Call(child, "getAttribute", "name").ToDisplayString());
      } else if (list == "views") {
        const std::string name = com::Call(child, "getAttribute", "name").ToDisplayString();
        if (Flag(com::Call(child, "getAttribute", "dropfirst"))) {
          if (sqlServer) {
            // A failed statement would end the server's transaction: the drop asks first.
            com::Call(document, "Execute", "DROP VIEW IF EXISTS " + name);
          } else {
            try {
              com::Call(document, "Execute", "DROP PROCEDURE " + name);
            } catch (const com::ComError&) {
              // the stored query does not exist yet: nothing to drop
            }
          }
        }
        com::Call(document, "Execute", ViewStatement(child, name, sqlServer));
      } else {
        com::Call(document, "Execute", com::Get(child, "text").ToString());
      }
    });
  }
  return scriptlets;
}

// A scriptlet's report. The shell's unexpected-error report fails the call once it has shown
// the message (the page is asked to stop); the scriptlets go on past it, the next one runs.
void Report(const com::Variant& app, const std::string& message, std::int32_t code) {
  try {
    com::Call(com::Get(app, "Shell"), "ErrorUnexpected", message, code);
  } catch (const com::ComError&) {
    // the report was shown; its stop ends nothing more here
  }
}

}  // namespace

std::string SchemaFile(const std::string& addinPath) {
  return addinPath + (benivo::modCommon::IsSqlServerDocument() ? "data/data-schema-sql.xml" : "data/data-schema.xml");
}

bool CreateSchema(const SchemaPolicy& policy, const std::string& File, const std::string& FromVersion,
                  const std::string& ToVersion) {
  const com::Variant app = RequireApplication();
  const com::Variant document = com::Get(app, "Document");
  const std::int16_t stored = com::Variant(FromVersion).ToInt16();
  const std::int16_t expectedVersion = com::Variant(ToVersion).ToInt16();
  const bool sqlServer = benivo::modCommon::IsSqlServerDocument();
  const com::Variant doc = LoadTemplateFieldFile(File);
  const com::Variant root = com::Get(doc, "documentElement");
  auto schemaOf = [&](std::int16_t version) {
    return Present(root) ? Child(root, "schema[@version='" + std::to_string(version) + "']") : com::Variant();
  };
  // A new database takes the expected version's install. An older one takes, in turn, the
  // upgrade of each version after its own: each upgrade brings the version before it up, so
  // a database two versions behind gets both steps (a version the file skips has none).
  std::vector<std::pair<com::Variant, com::Variant>> steps;  // (schema, element)
  const com::Variant target = schemaOf(expectedVersion);
  const com::Variant targetElement = Present(target) ? Child(target, stored == 0 ? "install" : "upgrade") : com::Variant();
  if (!Present(root)) com::Raise(1717, "CreateSchema()", "The schemaFile did not load correctly");
  // A file that loaded but lacks the element: where every list is required the element is read
  // as an object like its lists, and its absence fails the same way.
  if (!Present(targetElement)) {
    if (policy.listsRequired) com::Raise(91, "CreateSchema", "Object variable or With block variable not set");
    com::Raise(1717, "CreateSchema()", "The schemaFile did not load correctly");
  }
  if (stored > 0)
    for (std::int16_t v = static_cast<std::int16_t>(stored + 1); v < expectedVersion; ++v) {
      const com::Variant schema = schemaOf(v);
      const com::Variant element = Present(schema) ? Child(schema, "upgrade") : com::Variant();
      if (Present(element)) steps.emplace_back(schema, element);
    }
  steps.emplace_back(target, targetElement);
  // The scriptlets named by the elements that ran, each with the schema element that holds it.
  std::vector<std::pair<com::Variant, std::string>> scriptlets;
  const std::string claim = policy.settingKey + "@" + std::to_string(expectedVersion);
  bool claimed = true;
  benivo::InDocumentTransaction(document, [&] {
    // The claim row is the compare-and-set: a second program's insert of the same name waits
    // for the first one's transaction and then fails on the key.
    try {
      com::Call(document, "Execute",
                "INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES (" +
                    benivo::modCommon::ExactTextLiteral(claim) + ", 'installed')");
    } catch (const com::ComError& e) {
      if (!benivo::modCommon::IsDuplicateKeyError(e.number())) throw;
      claimed = false;
      return;
    }
    for (const auto& [schema, element] : steps)
      for (std::string& name : RunLists(document, element, policy, sqlServer)) scriptlets.emplace_back(schema, name);
    com::Put(document, "Setting", policy.settingKey, expectedVersion);
  });
  if (!claimed) return false;
  if (!scriptlets.empty()) {
    auto control = com::MakeObject<script::ScriptControl>();
    for (const auto& [schema, name] : scriptlets) {
      const com::Variant code = Child(schema, "scripts/scriptlet[@name=" + xml::XPathLiteral(name) + "]");
      if (!Present(code)) {
        Report(app, "The scriptlet " + name + " is not in the schema file.", 1717);
        continue;
      }
      try {
        control->SetLanguage("JavaScript");
        control->Reset();
        control->AddObject("App", app.RawDispatch(), false);
        control->AddCode(com::Get(code, "text").ToString());
      } catch (const com::ComError& e) {
        const auto error = control->Error();
        Report(app, std::to_string(error ? error->Line() : 0) + ":" + (error ? error->Description() : e.description()),
               1717);
      }
    }
  }
  return true;
}

SchemaOutcome InstallSchema(const SchemaPolicy& policy, const std::string& addinPath, std::int16_t expectedVersion) {
  const com::Variant app = RequireApplication();
  const std::int16_t stored = StoredVersion(com::Get(app, "Document"), policy);
  if (stored == expectedVersion) return SchemaOutcome::Current;
  if (stored > expectedVersion) {
    // Told either way; a stopping policy ends the sign-in's work with the same error.
    com::Call(com::Get(app, "Shell"), "ErrorUser", policy.newerMessage, std::int32_t{1717}, policy.newerStops);
    if (policy.newerStops) com::Raise(1717, "InitializeAddin", policy.newerMessage);
    return SchemaOutcome::Newer;
  }
  try {
    if (!CreateSchema(policy, SchemaFile(addinPath), std::to_string(stored), std::to_string(expectedVersion)))
      return SchemaOutcome::ByOther;
  } catch (const com::ComError& e) {
    try {
      com::Call(com::Get(app, "Shell"), "ErrorUnexpected", e.description(), e.number());
    } catch (const com::ComError& stop) {
      throw ToldFailure(stop);
    }
    return SchemaOutcome::Failed;
  }
  return stored == 0 ? SchemaOutcome::Installed : SchemaOutcome::Upgraded;
}

}  // namespace events::kit
