// The list controls' test doubles (fakes.h).
#include "fakes.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ado/client_recordset.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/late.h"
#include "procedures/international.h"

namespace bvcontrols::test {

// Builds the object graph the controls talk to out of scripted fakes: Host makes the application
// side and links it together, and ListDouble, made over an existing Host, adds one list and
// answers the document's GetDataSet. Both hand their canned rows back through Rows. Most handlers
// capture `this` and read the members when called, so a test can change things like the document
// type, the row total or an error text after construction. For the same reason the Host and the
// ListDouble must stay alive, at the same address, while the controls can still call the fakes.
Variant Rows(std::vector<std::string> columns, std::vector<std::vector<Variant>> rows) {
  std::vector<ado::ClientColumn> cols;
  for (auto& c : columns) cols.push_back({c});
  // Cells go in flat, row after row, so each row needs one value per column: {1, "One"}, {2,
  // "Two"} under v, t becomes 1, One, 2, Two.
  std::vector<Variant> cells;
  for (auto& r : rows)
    for (auto& v : r) cells.push_back(v);
  return Variant(ado::MakeClientRecordset(std::move(cols), std::move(cells), "test"));
}

// One cache folder per test program whose default theme has the list view's layout file (an
// empty layout: the grid keeps its built-in look) and no theme settings; removed at exit.
std::string TestCacheDir() {
  struct Folder {
    // The process id keeps test programs that run at the same time out of each other's folder.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bvcontrols-cache-" + std::to_string(::getpid()));
    Folder() {
      std::filesystem::create_directories(path / "UI/Themes/default");
      std::ofstream(path / "UI/Themes/default/listview.sgl");
    }
    ~Folder() {
      // With an error code remove_all reports failure instead of throwing, which a destructor must
      // not do; the result is ignored.
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  // Made on the first call and shared by later ones.
  static const Folder folder;
  return folder.path.string();
}

Host::Host() {
  // Every pointer gets its fake first, because the links below wrap these pointers in Variants.
  for (auto* p : {&app, &shell, &provider, &document, &modules, &sievra, &listManager, &utils, &benivo, &benivoSievra, &types,
                  &reports, &security, &schema, &builder, &builderContext, &defaults, &provderModule, &browseLists})
    *p = MakeFake();
  app->Set("Shell", Variant(shell)).Set("Provider", Variant(provider)).Set("Document", Variant(document));
  app->Set("Modules", Variant(modules)).Set("Utils", Variant(utils)).Set("Security", Variant(security));
  app->Set("CacheDir", Variant(TestCacheDir()));
  shell->Set("Theme", Variant("default"));
  // `m` points to a string literal, so the copy each handler keeps stays valid after the loop.
  // `messages` holds only the latest text of each kind, `shown` every message in order, as
  // "MsgBox: text".
  for (const char* m : {"MsgBox", "ErrorUser", "ErrorUnexpected"})
    shell->On(m, [this, m](std::span<Variant> a) {
      messages[m] = a.empty() ? std::string() : a[0].ToString();
      shown.push_back(std::string(m) + ": " + messages[m]);
      return Variant();
    });
  provider->On("GetDocumentType", [this](std::span<Variant>) { return Variant(documentType); });
  // Empty text and 0 both give 100, and 12000 is cut to 5000; a negative number passes through
  // unchanged.
  provider->On("CalculateRowsPerPage", [](std::span<Variant> a) {
    const std::string s = a[0].ToString();
    std::int32_t n = s.empty() ? 100 : Variant(s).ToInt32();
    if (n == 0) n = 100;
    return Variant(std::min(n, 5000));
  });
  provider->On("VToSQL", [this](std::span<Variant> a) {
    const std::int32_t code = a[1].ToInt32();
    // For code 1 the delimiter depends on the document type: 1 gives '1/2/2027', any other
    // #1/2/2027#. Other codes return the plain text, unquoted.
    if (code == 1) {
      const std::string d = a[0].ToString();
      return Variant(documentType == 1 ? "'" + d + "'" : "#" + d + "#");
    }
    return Variant(a[0].ToString());
  });
  // The provider's own locale-neutral conversions.
  provider->On("GetXMLOutValue", [](std::span<Variant> a) {
    // The later arguments are optional, and the size is tested first because reading past the end
    // of a span is undefined.
    return benivo::modInternational::GetXMLOutValue(a[0].Deref(), a.size() > 1 ? a[1].Deref() : com::Missing());
  });
  provider->On("GetXMLInValue", [](std::span<Variant> a) {
    return benivo::modInternational::GetXMLInValue(a[0].Deref(), a.size() > 1 ? a[1].Deref() : com::Missing(),
                                                   a.size() > 2 ? a[2].Deref() : com::Missing());
  });
  modules->Set("Sievra", Variant(sievra)).Set("Benivo", Variant(benivo)).Set("Reports", Variant(reports));
  modules->Set("Provider", Variant(provderModule));
  sievra->Set("ListManager", Variant(listManager)).Set("Schema", Variant(schema)).Set("ManageBrowseList", Variant(browseLists));
  listManager->Set("Builder", Variant(builder));
  builder->Set("Context", Variant(builderContext));
  benivo->Set("Sievra", Variant(benivoSievra));
  benivoSievra->Set("Types", Variant(types));
  auto type = MakeFake();
  type->Set("RecordIdField", Variant("id"));
  // Any key gets the same type object; the handler's own reference keeps it alive after the
  // constructor returns.
  types->On("Item", [type](std::span<Variant>) { return Variant(type); });
  provderModule->Set("DefaultValues", Variant(defaults));
  security->On("IsAllowed", [](std::span<Variant>) { return Variant(true); });
}

com::ComPtr<Fake> MakeColumn(const ColumnSpec& c) {
  auto col = MakeFake();
  col->Set("field", Variant(c.field)).Set("Key", Variant(c.key)).Set("Caption", Variant(c.caption));
  col->Set("Visible", Variant(c.visible)).Set("Width", Variant(c.width)).Set("DataType", Variant(c.dataType));
  col->Set("Control", Variant(c.control)).Set("SortOrder", Variant(c.sortOrder)).Set("Source", Variant(c.source));
  // Copied out because `c` may be a temporary that is gone by the time the handler runs.
  const bool allowed = c.allowed;
  col->On("IsAllowed", [allowed](std::span<Variant>) { return Variant(allowed); });
  return col;
}

// One list with its settings, item list and action-menu object.
ListDouble::ListDouble(Host& h) : host(h) {
  list = MakeFake();
  settings = MakeFake();
  items = MakeFake();
  listView = MakeFake();
  list->Set("id", Variant(std::int32_t{42})).Set("Name", Variant("Major Donors")).Set("ContentType", Variant("donors"));
  list->Set("ListType", Variant("donors")).Set("DesignMode", Variant(false)).Set("TooComplex", Variant(false));
  list->Set("ListView", Variant(listView));
  list->On("Settings", [this](std::span<Variant>) { return Variant(settings); });
  // Clearing `buildable` makes the list answer Nothing in place of an item list.
  list->On("ItemList", [this](std::span<Variant>) { return buildable ? Variant(items) : Variant::Nothing(); });
  items->Set("sqltext", Variant("SELECT id, name FROM donors"));
  items->On("Recordset", [this](std::span<Variant>) {
    // Tested before any paging, so a set error text fails every fetch.
    if (!fetchError.empty()) throw com::ComError(com::E_FAIL, "db", fetchError);
    const std::int32_t page = items->values.count("BasePageNumber") ? items->values["BasePageNumber"].ToInt32() : 1;
    std::vector<std::vector<Variant>> rows;
    const bool paged = items->values.count("BasePerPage") > 0;
    const std::int32_t perPage = paged ? items->values["BasePerPage"].ToInt32() : pageRows;
    // With a total of 250 and 100 per page, page 3 starts at 200 and has rows, while page 4 starts
    // at 300 and is empty. A page that starts before the end gets the full `pageRows` rows, even
    // when fewer remain. The product is taken in 64 bits so that a high page number cannot
    // overflow it.
    if (paged && static_cast<std::int64_t>(page - 1) * perPage >= total) return Rows({"id", "name", "status"}, rows);  // past the end
    for (std::int32_t i = 0; i < pageRows; ++i) {
      // Ids step by 100 a page whatever the page size, so page 3 starts at 201; they stay distinct
      // across pages while `pageRows` is at most 100. `idOf` replaces this and sees only the row's
      // index, not the page.
      const std::int32_t id = idOf ? idOf(i) : (page - 1) * 100 + i + 1;
      rows.push_back({Variant(id), Variant("Donor " + std::to_string(id)), Variant(std::int32_t{i % 2})});
    }
    return Rows({"id", "name", "status"}, rows);
  });
  settings->On("GetValue", [this](std::span<Variant> a) {
    const std::string key = a[0].ToString() + "/" + a[1].ToString();
    auto it = values.find(key);
    // A stored empty text counts as unset, so the caller's default, the third argument, comes back
    // for it too.
    return it == values.end() || it->second.empty() ? a[2] : Variant(it->second);
  });
  settings->On("PutValue", [this](std::span<Variant> a) {
    values[a[0].ToString() + "/" + a[1].ToString()] = a[2].ToString();
    return Variant();
  });
  settings->On("ColumnDefinitions", [this](std::span<Variant>) {
    std::vector<Variant> defs;
    for (auto& c : columns) defs.push_back(Variant(c));
    return Variant(com::SafeArray::FromVector(std::move(defs)));
  });
  settings->On("ShowCustomizeDialog", [this](std::span<Variant>) { return Variant(customizeAnswer); });
  host.document->On("GetDataSet", [this](std::span<Variant> a) {
    const std::string sql = a[0].ToString();
    // The match is exact, case included, and only at the start of the statement. `countError`
    // fails counts alone; any other statement gets the same two value and text rows.
    if (sql.rfind("SELECT COUNT(*)", 0) == 0) {
      if (!countError.empty()) throw com::ComError(com::E_FAIL, "db", countError);
      return Rows({"n"}, {{Variant(total)}});
    }
    return Rows({"v", "t"}, {{Variant(std::int32_t{1}), Variant("One")}, {Variant(std::int32_t{2}), Variant("Two")}});
  });
  columns = {MakeColumn({"donor_name", "name", "Name"}), MakeColumn({"donor_status", "status", "Status"})};
}

}  // namespace bvcontrols::test
