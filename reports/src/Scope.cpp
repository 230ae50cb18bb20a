// The rows a report is limited to (see reports/ReportEngine.h): one record, or the records of a
// smart list, as a condition on a column the definition names.
#include <optional>
#include <stdexcept>
#include <string>

#include "com/error.h"
#include "com/late.h"
#include "host.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "reports/ReportEngine.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace reports {

namespace {

std::string TrimmedText(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsNull() || d.IsEmpty() || d.IsMissing()) return {};
  try {
    return benivo::TrimBlanks(d.ToString());
  } catch (const com::ComError&) {
    return {};
  }
}

// A record's id as the page hands it: "" is 0 (no record, so no row); anything but a whole
// number is refused with `what`, and never reaches a statement.
std::int32_t WholeId(const std::string& text, const std::string& what) {
  if (text.empty()) return 0;
  std::size_t used = 0;
  std::int32_t id = 0;
  bool whole = true;
  try {
    id = std::stoi(text, &used);
  } catch (const std::exception&) {
    whole = false;
  }
  if (!whole || used != text.size()) host::Fail("ReportEngine", what + ", not \"" + text + "\".");
  return id;
}

std::string IdLiteral(std::int32_t id) { return benivo::modCommon::VToSQL(com::Variant(id), benivo::icNUMBER); }

}  // namespace

std::optional<std::string> ReportEngine::ScopeColumn(xml::Document& definition, const std::string& type) {
  // Compared here rather than in the path, so a type never becomes part of an XPath.
  auto scopes = definition.SelectNodes("/report/data/scope");
  for (std::int32_t i = 0; i < scopes->length(); ++i) {
    const auto scope = scopes->item(i);
    if (scope->Attribute("type").value_or("") != type) continue;
    const std::string column = benivo::TrimBlanks(scope->Attribute("column").value_or(""));
    if (!column.empty()) return column;
  }
  return std::nullopt;
}

std::string ReportEngine::SourceCondition(const std::string& source) {
  const std::int32_t id =
      WholeId(TrimmedText(SourceValue), "The report shows one record and needs its id (a whole number)");
  return "(" + source + " = " + IdLiteral(id) + ")";
}

std::string ReportEngine::ScopeCondition() {
  auto data = Definition().SelectSingleNode("/report/data");
  if (const std::string list = TrimmedText(SourceList); !list.empty()) {
    if (list == listScopeId_) return listScope_;
    const std::int32_t id = WholeId(list, "The report runs over a SmartList and needs its id (a whole number)");
    const com::Variant manager = com::Get(com::Get(host::Modules(), "Sievra"), "ListManager");
    const com::Variant smart = com::Call(manager, "GetList", id);
    if (!smart.IsObject() || smart.IsNothing() || com::Get(smart, "id").ToInt32() == 0)
      host::Fail("ReportEngine", "The SmartList " + std::to_string(id) + " does not exist.");
    const std::string type = host::Text(com::Get(smart, "ContentType"));
    const auto column = ScopeColumn(Definition(), type);
    if (!column)
      host::Fail("ReportEngine", "The report \"" + Caption() + "\" cannot be run over a SmartList of " + type + ".");
    // The list's own statement, as a subquery: the database picks the rows in one read. Only
    // the records' id is selected: the columns the list shows would add joins the ids do not need.
    const std::string idField = host::Text(com::Get(
        com::Call(com::Get(com::Get(com::Get(host::Modules(), "Benivo"), "Sievra"), "Types"), "Item", type),
        "RecordIdField"));
    if (!benivo::IsColumnName(idField))
      host::Fail("ReportEngine", "The SmartList type \"" + type + "\" names no record id column.");
    com::Put(smart, "SelectXML", "<select><field key=\"" + idField + "\" /></select>");
    const com::Variant items = com::Get(smart, "ItemList");
    if (!items.IsObject() || items.IsNothing())
      host::Fail("ReportEngine", "Access denied to this list: " + std::to_string(id));
    listScope_ = "(" + *column + " IN (SELECT listRecords." + idField + " FROM (" +
                 com::Get(items, "sqltext").ToString() + ") listRecords))";
    listScopeId_ = list;
    return listScope_;
  }
  if (const std::string type = benivo::TrimBlanks(SourceType); !type.empty()) {
    if (const auto column = ScopeColumn(Definition(), type)) return SourceCondition(*column);
    // A definition that names no kinds of record at all takes its one record by `source`.
    const std::string source = data ? data->Attribute("source").value_or("") : std::string();
    if (!source.empty() && !Definition().SelectSingleNode("/report/data/scope")) return SourceCondition(source);
    host::Fail("ReportEngine", "The report \"" + Caption() + "\" cannot be limited to one of " + type + ".");
  }
  // A report on one record (an event) reads only that record's rows; one that also runs over
  // every record (`sourceall`) reads them all when it is given none.
  const std::string source = data ? data->Attribute("source").value_or("") : std::string();
  if (source.empty()) return {};
  if (data->Attribute("sourceall").value_or("") == "true" && TrimmedText(SourceValue).empty()) return {};
  return SourceCondition(source);
}

}  // namespace reports
