// The host objects the bridge tests give their pages as window.external: a shell with
// properties, a parameterised property, by-reference and failing members, and a module tree
// (Modules.Donors.Foo) like the program's own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace gtk::testing {

class Donors : public com::Object {
 public:
  // How many exist: a page's hold on one shows as one more.
  static inline int live = 0;
  Donors() { ++live; }
  ~Donors() override { --live; }
  std::string Name() { return "Donors"; }
  std::int32_t Foo(std::int32_t x) { return x * 10; }
  const com::DispatchTable& Table() const override;
};

class Modules : public com::Object {
 public:
  Modules() : donors_(com::MakeObject<Donors>()) {}
  com::ComPtr<Donors> GetDonors() { return donors_; }
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<Donors> donors_;
};

class Shell : public com::Object {
 public:
  com::Variant X() { return x_; }
  void SetX(const com::Variant& v) { x_ = v; }
  com::Variant Item(const std::string& key) { return items_[key]; }
  // Keeps an object put by reference, and the text of one put by value (as the dialog clipboard).
  com::Variant Held() { return held_; }
  void LetHeld(const com::Variant& v) { held_ = v.Deref().IsObject() ? com::Variant("let") : v.Deref(); }
  void SetHeld(const com::Variant& v) { held_ = v.Deref(); }
  // A property with an optional argument, as a record set's Fields: with none it answers an
  // object, with one a text.
  com::Variant Donor(const com::Variant& key) {
    if (key.IsMissing()) return com::Variant(com::ComPtr<com::IDispatch>(com::MakeObject<Donors>()));
    return com::Variant("donor " + key.ToDisplayString());
  }
  void SetItem(const std::string& key, const com::Variant& v) { items_[key] = v; }
  // A value of the named automation kind.
  com::Variant Value(const std::string& kind);
  // Keeps what the page sent, to compare kinds and values.
  com::Variant Echo(const com::Variant& v) {
    last = v;
    echoes.push_back(v.ToDisplayString());
    return v;
  }
  void Fill(com::Variant& out) { out = "filled"; }
  // Holds what the page lends, to use it later as the host would.
  void Keep(const com::Variant& v) { kept.push_back(v); }
  com::Variant Kept(std::int32_t i) { return kept.at(static_cast<std::size_t>(i)); }
  void Fail(const std::string& text);
  void Stop();
  // Calls back into the page that called it: the host's part of a nested exchange.
  com::Variant Ask(const com::Variant& x) { return onAsk ? onAsk(x) : com::Variant(); }
  // The program's navigation: keeps each address; refuses those containing "denied" as the
  // program refuses a route the user has no right to.
  void Navigate(const std::string& url);
  std::vector<std::string> navigations;
  const com::DispatchTable& Table() const override;

  com::Variant last;
  std::vector<std::string> echoes;
  std::vector<com::Variant> kept;
  std::function<com::Variant(const com::Variant&)> onAsk;

 private:
  com::Variant x_;
  std::map<std::string, com::Variant> items_;
  com::Variant held_;
};

class External : public com::Object {
 public:
  External() : shell_(com::MakeObject<Shell>()), modules_(com::MakeObject<Modules>()) {}
  com::ComPtr<Shell> GetShell() { return shell_; }
  com::ComPtr<Modules> GetModules() { return modules_; }
  Shell& shell() { return *shell_; }
  const com::DispatchTable& Table() const override;

 private:
  com::ComPtr<Shell> shell_;
  com::ComPtr<Modules> modules_;
};

}  // namespace gtk::testing
