// The reports registry: categories, reports, report-list files and report addresses.
#include "bvsdk/Reports.h"

#include "bvsdk/EventData.h"
#include "com/collection.h"
#include "host.h"

namespace bvsdk {

namespace {
constexpr Field kCategoryFields[] = {Text("Key"), Text("Name"), Text("Description"),
                                     Lazy("Reports", MakeSecureCollection, false)};
constexpr Field kReportFields[] = {Text("Key"),    Text("Name"),   Text("Description"), Text("Path"),
                                   Text("Language", "vbscript"), Text("Script"), Text("IconImage"), Text("Operation")};
constexpr Field kReportsFields[] = {Member("GetNewCategory"),      Member("GetNewReport"),
                                    Lazy("Categories", MakePlainCollection), Member("GetReportTaskString"),
                                    Member("GetNewChooserDialogEventData"),  Member("LoadReportsFromXml")};

// An argument's text: a missing argument or a Null (a record's empty column) has none.
std::string TextOf(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  return value.IsMissing() || value.IsNull() ? std::string() : value.ToString();
}

// A value as a query-string component: the characters that would end it or start another
// parameter ("&", "=", "#", "%", "+") and the ASCII control and space characters are escaped,
// so a caption such as "Q&A" cannot add a parameter to the address. Other text stays as it
// is: the host reads an escape as one character, so UTF-8 text goes through unescaped.
std::string QueryComponent(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '&' || c == '=' || c == '#' || c == '%' || c == '+') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::string ChildText(const com::Variant& node, const char* child) {
  return com::Get(com::Call(node, "selectSingleNode", child), "text").ToString();
}

}  // namespace

ReportsCategory::ReportsCategory() : Record(kCategoryFields) {}
const com::DispatchTable& ReportsCategory::Table() const { return PlainSlots<ReportsCategory>("ReportsCategory", kCategoryFields); }

ReportsCategoryReport::ReportsCategoryReport() : Record(kReportFields) {}
const com::DispatchTable& ReportsCategoryReport::Table() const {
  return PlainSlots<ReportsCategoryReport>("ReportsCategoryReport", kReportFields);
}

Reports::Reports() : Record(kReportsFields) {}
com::ComPtr<ReportsCategory> Reports::GetNewCategory() { return com::MakeObject<ReportsCategory>(); }
com::ComPtr<ReportsCategoryReport> Reports::GetNewReport() { return com::MakeObject<ReportsCategoryReport>(); }
com::ComPtr<com::IDispatch> Reports::GetNewChooserDialogEventData() {
  return com::MakeObject<ReportsChooserDialogEventData>();
}

std::string Reports::GetReportTaskString(com::Variant& key, com::Variant& path, com::Variant& sourceValue,
                                         com::Variant& sourceType, com::Variant& sourcePage, com::Variant& selectKey,
                                         com::Variant& sharedView, com::Variant& caption, com::Variant& caption2) {
  std::string url = "quorvane://reports/report-show?report-name=" + QueryComponent(TextOf(key));
  const std::pair<const char*, com::Variant*> parameters[] = {
      {"&report-path=", &path},   {"&sourcevalue=", &sourceValue}, {"&sourcetype=", &sourceType},
      {"&sourcepage=", &sourcePage}, {"&key=", &selectKey},        {"&sharedview=", &sharedView},
      {"&caption=", &caption},    {"&caption2=", &caption2}};
  for (const auto& [name, value] : parameters) {
    const std::string text = TextOf(*value);
    if (!text.empty()) url += name + QueryComponent(text);
  }
  return url;
}

void Reports::LoadReportsFromXml(const std::string& xmlFile, bool doCategories) {
  const com::Variant document = host::NewXmlDocument();
  com::Call(document, "load", xmlFile);
  const com::Variant error = com::Get(document, "parseError");
  if (com::Get(error, "errorCode").ToInt32() != 0) {
    host::ReportUnexpected(
        "Could not load reports from file '" + xmlFile + "', " + com::Get(error, "reason").ToString() + ".", -1);
    return;
  }
  auto categories = Object("Categories");
  auto* plain = static_cast<com::Collection*>(categories.get());
  // From here on a failing statement is ignored and the next one runs.
  if (doCategories) {
    for (const com::Variant& node : host::Select(document, "/reports/category")) {
      auto category = GetNewCategory();
      host::Ignoring([&] { category->Set("Key", com::Call(node, "getAttribute", "key")); });
      host::Ignoring([&] { category->Set("Name", com::Variant(ChildText(node, "name"))); });
      host::Ignoring([&] { category->Set("Description", com::Variant(ChildText(node, "description"))); });
      host::Ignoring([&] { plain->Add(com::Variant(category), category->GetText("Key")); });
    }
    return;
  }
  for (const com::Variant& node : host::Select(document, "/reports/report[./category!='']")) {
    const com::Variant* category = nullptr;
    host::Ignoring([&] { category = plain->Find(ChildText(node, "category")); });
    if (!category) continue;
    auto report = GetNewReport();
    host::Ignoring([&] { report->Set("Key", com::Call(node, "getAttribute", "key")); });
    for (const auto& [member, child] : {std::pair{"Name", "name"}, {"Description", "description"},
                                        {"IconImage", "iconimage"}, {"Path", "path"}, {"Script", "script"},
                                        {"Operation", "operation"}}) {
      host::Ignoring([&] { report->Set(member, com::Variant(ChildText(node, child))); });
    }
    // A category a module added itself may lack Reports: only this report is skipped then.
    host::Ignoring([&] {
      com::Call(com::Get(*category, "Reports"), "Add", com::Variant(report), report->GetText("Key"));
    });
  }
}

const com::DispatchTable& Reports::Table() const {
  static const auto table = Slots(kReportsFields, com::DispatchTable::Build<Reports>("Reports")
                                .Method("Categories", &Record::Made<"Categories">)
                                .Method("GetNewCategory", &Reports::GetNewCategory)
                                .Method("GetNewReport", &Reports::GetNewReport)
                                .Method("GetReportTaskString", &Reports::GetReportTaskString)
                                .Method("GetNewChooserDialogEventData", &Reports::GetNewChooserDialogEventData)
                                .Method("LoadReportsFromXml", &Reports::LoadReportsFromXml)
                                .Done());
  return table;
}

}  // namespace bvsdk
