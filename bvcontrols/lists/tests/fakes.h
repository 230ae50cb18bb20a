// Doubles for the list controls' tests: `Fake` (testing/fake.h), an object whose members a test
// sets (values and functions) and which records the calls made on it, and `Host`, the
// application object the controls reach late-bound (shell, provider, document, modules) built
// from fakes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"
#include "testing/fake.h"

namespace bvcontrols::test {

using com::Variant;

// The fake host object of every folder's tests (testing/fake.h); these tests make theirs with
// MakeFake, which answers Empty for what a test did not set.
using testing_support::Fake;
using testing_support::MakeFake;
inline std::string ArgsText(std::span<const Variant> args) { return Fake::ArgsText(args); }

// A record set of the data layer with the given columns and rows.
Variant Rows(std::vector<std::string> columns, std::vector<std::vector<Variant>> rows);

// The application object with the members the controls use.
// A cache folder whose default theme holds the list view's layout file.
std::string TestCacheDir();

struct Host {
  Host();
  com::ComPtr<Fake> app, shell, provider, document, modules, sievra, listManager, utils, benivo, benivoSievra, types,
      reports, security, schema, builder, builderContext, defaults, provderModule, browseLists;
  std::int32_t documentType = 1;
  std::map<std::string, std::string> messages;  // last text shown by each Shell member
  std::vector<std::string> shown;               // every message, in order
  Variant App() const { return Variant(app); }
};


struct ColumnSpec {
  ColumnSpec(std::string f, std::string k, std::string c, bool v = true, bool a = true, std::int32_t w = 100,
             std::int32_t type = 8, std::int32_t ctl = 0, std::int32_t order = 0, std::string src = {})
      : field(std::move(f)), key(std::move(k)), caption(std::move(c)), source(std::move(src)), visible(v), allowed(a),
        width(w), dataType(type), control(ctl), sortOrder(order) {}
  std::string field, key, caption, source;
  bool visible, allowed;
  std::int32_t width, dataType, control, sortOrder;
};
// A column definition of list settings.
com::ComPtr<Fake> MakeColumn(const ColumnSpec& c);

// One smart list with its settings, item list and action-menu object. Its item list answers
// `pageRows` rows (id, name, status) of the page asked for.
struct ListDouble {
  explicit ListDouble(Host& host);
  Variant List() const { return Variant(list); }

  Host& host;
  com::ComPtr<Fake> list, settings, items, listView;
  std::vector<com::ComPtr<Fake>> columns;
  std::map<std::string, std::string> values;
  bool buildable = true, customizeAnswer = false;
  std::string countError, fetchError;
  std::int32_t total = 250, pageRows = 100;
  // The id of a page's row i when set (rows that repeat a record), else (page - 1) * 100 + i + 1.
  std::function<std::int32_t(std::int32_t)> idOf;
};

}  // namespace bvcontrols::test
