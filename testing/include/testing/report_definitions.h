// A module's report definitions (`.rpt` files) read the way the report engine reads them and run
// against a real database: the keys first (from `keyfrom` when the definition names it), then the
// rows, each filter, each view's order and each chart's grouping; every column must show a field
// the data reads, and every scope's column is one the rows have. The caller hands over how to
// run a query and which back end's spelling to use.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "com/object.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace testing_support {

class ReportDefinitions {
 public:
  using Table = std::vector<std::vector<std::string>>;
  using Query = std::function<Table(const std::string&)>;
  using XmlNode = com::ComPtr<xml::Node>;

  struct Definition {
    std::string fields, from, keys, where, order, source;
    com::ComPtr<xml::Document> doc;
  };

  ReportDefinitions(bool sqlServer, Query rows) : sqlServer_(sqlServer), rows_(std::move(rows)) {}

  static std::string Attr(const XmlNode& n, const char* name) { return n->Attribute(name).value_or(""); }
  // A condition in the back end's spelling.
  std::string Where(const XmlNode& n) const {
    return sqlServer_ && n->Attribute("wheresql") ? Attr(n, "wheresql") : Attr(n, "where");
  }

  Definition Load(const std::string& file) const {
    Definition d;
    d.doc = com::MakeObject<xml::Document>();
    EXPECT_TRUE(d.doc->Load(file)) << file;
    auto data = d.doc->SelectSingleNode("/report/data");
    EXPECT_TRUE(data) << file;
    if (!data) return d;
    for (auto& f : data->SelectNodes("field")->Nodes())
      d.fields += (d.fields.empty() ? "" : ", ") + (sqlServer_ && f->Attribute("sql") ? Attr(f, "sql") : f->text()) +
                  " AS " + Attr(f, "name");
    d.from = " FROM " + Attr(data, "from");
    d.keys = "SELECT " + Attr(data, "key") + " FROM " + (data->Attribute("keyfrom") ? Attr(data, "keyfrom") : Attr(data, "from"));
    d.where = Where(data);
    d.order = Attr(data, "order");
    d.source = Attr(data, "source");
    return d;
  }

  // The rows of a definition, on one record when `record` is given (a definition with a `source`).
  Table ReportRows(const Definition& d, const std::string& extra, const std::string& record, const std::string& order,
                   bool keysOnly = false) const {
    std::vector<std::string> parts;
    if (!d.where.empty()) parts.push_back("(" + d.where + ")");
    if (!d.source.empty()) parts.push_back(d.source + " = " + (record.empty() ? "0" : record));
    if (!extra.empty()) parts.push_back("(" + extra + ")");
    std::string where;
    for (const auto& p : parts) where += (where.empty() ? " WHERE " : " AND ") + p;
    return rows_((keysOnly ? d.keys : "SELECT " + d.fields + d.from) + where + (order.empty() ? "" : " ORDER BY " + order));
  }

  // Every definition in `folder` run on `record`; answers how many there were.
  int RunEvery(const std::string& folder, const std::string& record) const {
    int definitions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".rpt") continue;
      ++definitions;
      const std::string name = entry.path().filename().string();
      const Definition d = Load(entry.path().string());
      if (!d.doc) continue;
      for (const bool keys : {true, false}) {
        EXPECT_NO_THROW(ReportRows(d, "", record, d.order, keys)) << name;
        for (auto& f : d.doc->SelectNodes("/report/filters/filter")->Nodes())
          EXPECT_NO_THROW(ReportRows(d, Where(f), record, d.order, keys)) << name << " " << Attr(f, "caption");
        for (auto& v : d.doc->SelectNodes("/report/views/view")->Nodes())
          if (v->Attribute("order")) EXPECT_NO_THROW(ReportRows(d, "", record, Attr(v, "order"), keys)) << name;
      }
      for (auto& v : d.doc->SelectNodes("/report/views/view")->Nodes()) {
        if (!v->Attribute("label")) continue;
        const std::string where = d.where.empty() ? "" : " WHERE " + d.where;
        EXPECT_NO_THROW(rows_("SELECT " + Attr(v, "label") + ", " + Attr(v, "value") + d.from + where + " GROUP BY " +
                              Attr(v, "label")))
            << name << " " << Attr(v, "caption");
      }
      // Each kind of record the report can be limited to names a column of its rows.
      for (auto& scope : d.doc->SelectNodes("/report/data/scope")->Nodes()) {
        EXPECT_FALSE(Attr(scope, "type").empty() || Attr(scope, "column").empty()) << name;
        EXPECT_NO_THROW(rows_("SELECT " + d.fields + d.from + " WHERE " + Attr(scope, "column") + " = 0"))
            << name << " " << Attr(scope, "type");
      }
      for (auto& c : d.doc->SelectNodes("/report/settings/columns/column")->Nodes())
        EXPECT_NE(d.fields.find(" AS " + Attr(c, "field")), std::string::npos) << name << " " << Attr(c, "field");
    }
    return definitions;
  }

 private:
  bool sqlServer_;
  Query rows_;
};

}  // namespace testing_support
