// A scriptable stand-in for the host objects the module calls by name: every member call and
// property put is logged ("LoadPanel(1, details-donor.htm)"); a member answers what the test
// gave it (a value, or a function of the arguments), else an empty value, and an unknown
// property read gives a new child fake kept under that name. Puts are stored and read back.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"

namespace donors::module::testing {

class Fake : public com::Object {
 public:
  using Answer = std::function<com::Variant(std::span<com::Variant>)>;
  explicit Fake(std::string name = "fake", std::shared_ptr<std::vector<std::string>> log = nullptr)
      : name_(std::move(name)), log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>()) {}

  // A child under `name` (made on first use), sharing this fake's log.
  com::ComPtr<Fake> Child(const std::string& name) {
    auto& c = children_[com::ToLower(name)];
    if (!c) c = com::MakeObject<Fake>(name_ + "." + com::ToLower(name), log_);
    return c;
  }
  void On(const std::string& member, Answer answer) { answers_[com::ToLower(member)] = std::move(answer); }
  void Value(const std::string& member, com::Variant value) {
    answers_[com::ToLower(member)] = [value](std::span<com::Variant>) { return value; };
  }
  com::Variant Stored(const std::string& member) const {
    auto it = stored_.find(com::ToLower(member));
    return it == stored_.end() ? com::Variant() : it->second;
  }
  std::vector<std::string>& Log() { return *log_; }
  // The log lines that begin with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : *log_)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    // One numbering for every fake: a caller may keep the number a name had on another fake.
    auto& names = Names();
    const std::string key = com::ToLower(name);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == key) {
        id = static_cast<com::DISPID>(1000 + i);
        return com::S_OK;
      }
    names.push_back(key);
    id = static_cast<com::DISPID>(1000 + names.size() - 1);
    return com::S_OK;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo*) override {
    if (id < 1000 || static_cast<std::size_t>(id - 1000) >= Names().size()) return com::DISP_E_MEMBERNOTFOUND;
    const std::string key = Names()[static_cast<std::size_t>(id - 1000)];
    std::string line = name_ + "." + key;
    if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
      line += "=";
      for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Show(args[i]);
      log_->push_back(line);
      stored_[key] = args.empty() ? com::Variant() : args.back().Deref();
      return com::S_OK;
    }
    line += "(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Show(args[i]);
    line += ")";
    log_->push_back(line);
    com::Variant out;
    if (auto it = answers_.find(key); it != answers_.end()) {
      out = it->second(args);
    } else if (auto s = stored_.find(key); s != stored_.end() && args.empty()) {
      out = s->second;
    } else if (args.empty() && (flags & com::DISPATCH_PROPERTYGET)) {
      out = com::Variant(static_cast<com::IDispatch*>(Child(key).get()));
    }
    if (result) *result = out;
    return com::S_OK;
  }

 private:
  static std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
  }
  static std::string Show(const com::Variant& v) {
    const com::Variant& d = v.Deref();
    if (d.IsObject()) return d.IsNothing() ? "Nothing" : "<object>";
    if (d.IsMissing()) return "<missing>";
    try {
      return d.ToDisplayString();
    } catch (...) {
      return "?";
    }
  }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
  std::map<std::string, Answer> answers_;
  std::map<std::string, com::Variant> stored_;
  std::map<std::string, com::ComPtr<Fake>> children_;
};

inline com::Variant V(const com::ComPtr<Fake>& f) { return com::Variant(static_cast<com::IDispatch*>(f.get())); }

}  // namespace donors::module::testing
