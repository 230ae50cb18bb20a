// Doubles for the list controls' tests: `Fake`, an object whose members a test sets (values
// and functions) and which records the calls made on it, and `Host`, the application object
// the controls reach late-bound (shell, provider, document, modules) built from fakes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"

namespace bvcontrols::test {

using com::Variant;

class Fake final : public com::Object {
 public:
  using Fn = std::function<Variant(std::span<Variant>)>;
  Fake& Set(const std::string& name, Variant v) {
    values[name] = std::move(v);
    return *this;
  }
  Fake& On(const std::string& name, Fn fn) {
    methods[name] = std::move(fn);
    return *this;
  }
  // A function named "put:Name" takes the puts of Name (with their index arguments).
  // The calls made, as "Name(arg, …)" and "Name=value" for puts.
  std::vector<std::string> calls;
  std::map<std::string, Variant, com::NoCaseLess> values;
  std::map<std::string, Fn, com::NoCaseLess> methods;
  // Calls of one member, in order.
  std::vector<std::string> CallsOf(const std::string& name) const;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  std::vector<std::string> names_;
};

com::ComPtr<Fake> MakeFake();
std::string ArgsText(std::span<const Variant> args);

// A record set of the data layer with the given columns and rows.
Variant Rows(std::vector<std::string> columns, std::vector<std::vector<Variant>> rows);

// The application object with the members the controls use.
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
};

}  // namespace bvcontrols::test
