// `Fake`: a scriptable stand-in for the host objects code under test calls by name. A test gives
// a member a value (`Set`, `Value`) or a function of the arguments (`On`); puts are kept and read
// back. Every call and put is recorded twice: in the object's own `calls` ("Name(a, b)",
// "Name=v") and in a log shared with its children ("app.shell.errorunexpected(…)"), so a test
// reads whichever its checks are written against.
//
// Two behaviours for a member the test did not set: a fake made with `MakeFake()` answers Empty;
// one made with a name (`com::MakeObject<Fake>("App")`, or no argument) answers a property read
// with a new child fake kept under that name, so a chain like App.Modules.Loader works unset.
// Dispatch numbers are one numbering for every fake: a caller may keep the number a name had on
// another fake.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/strings.h"
#include "com/variant.h"

namespace testing_support {

class Fake : public com::Object {
 public:
  using Fn = std::function<com::Variant(std::span<com::Variant>)>;
  using Answer = Fn;

  explicit Fake(std::string name = "fake", std::shared_ptr<std::vector<std::string>> log = nullptr,
                bool childrenOnRead = true)
      : name_(std::move(name)),
        log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>()),
        childrenOnRead_(childrenOnRead) {}

  // A value read back whatever the arguments, until a put replaces it.
  Fake& Set(const std::string& name, com::Variant v) {
    values[name] = std::move(v);
    return *this;
  }
  // A member's answer, a function of its arguments. "put:Name" takes the puts of Name (the
  // index arguments first, the value last).
  Fake& On(const std::string& name, Fn fn) {
    methods[name] = std::move(fn);
    return *this;
  }
  // A member that answers `value` whatever its arguments (before any put).
  void Value(const std::string& member, com::Variant value) {
    methods[member] = [value](std::span<com::Variant>) { return value; };
  }
  // The last value put into `member` (Empty when none).
  com::Variant Stored(const std::string& member) const {
    auto it = values.find(member);
    return it == values.end() ? com::Variant() : it->second;
  }
  // A child under `name` (made on first use), sharing this fake's log.
  com::ComPtr<Fake> Child(const std::string& name) {
    auto& c = children_[com::ToLower(name)];
    if (!c) c = com::MakeObject<Fake>(name_ + "." + com::ToLower(name), log_, childrenOnRead_);
    return c;
  }

  // This object's calls and puts, as "Name(arg, …)" and "Name=value", names as first spelt here.
  std::vector<std::string> calls;
  std::map<std::string, com::Variant, com::NoCaseLess> values;
  std::map<std::string, Fn, com::NoCaseLess> methods;
  // The calls of one member, in order.
  std::vector<std::string> CallsOf(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind(name + "(", 0) == 0 || c.rfind(name + "=", 0) == 0) out.push_back(c);
    return out;
  }
  // The shared log: "<fake name>.<member in lower case>(a, b)" and "….member=a, b".
  std::vector<std::string>& Log() { return *log_; }
  // The shared log's lines that begin with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : *log_)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }

  // Arguments as text: Missing as `missing`, objects as "<object>" or "Nothing".
  static std::string ArgsText(std::span<const com::Variant> args, const char* missing = "?") {
    std::string s;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (i) s += ", ";
      const com::Variant& v = args[i].Deref();
      if (v.IsMissing()) s += missing;
      else if (v.IsObject()) s += v.IsNothing() ? "Nothing" : "<object>";
      else {
        try {
          s += v.ToDisplayString();
        } catch (...) {
          s += "?";
        }
      }
    }
    return s;
  }

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    auto& names = Names();
    const std::string key = com::ToLower(name);
    std::size_t i = 0;
    while (i < names.size() && names[i] != key) ++i;
    if (i == names.size()) names.push_back(key);
    id = static_cast<com::DISPID>(kFirst + i);
    spelt_.emplace(id, std::string(name));
    return com::S_OK;
  }

  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo*) override {
    if (id < kFirst || static_cast<std::size_t>(id - kFirst) >= Names().size()) return com::DISP_E_MEMBERNOTFOUND;
    const std::string key = Names()[static_cast<std::size_t>(id - kFirst)];
    const auto spelt = spelt_.find(id);
    const std::string name = spelt == spelt_.end() ? key : spelt->second;
    if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
      calls.push_back(name + "=" + ArgsText(args.last(args.empty() ? 0 : 1)));
      log_->push_back(name_ + "." + key + "=" + ArgsText(args, "<missing>"));
      if (auto m = methods.find("put:" + name); m != methods.end()) {
        m->second(args);
        return com::S_OK;
      }
      values[name] = args.empty() ? com::Variant() : args.back().Deref();
      return com::S_OK;
    }
    calls.push_back(name + "(" + ArgsText(args) + ")");
    log_->push_back(name_ + "." + key + "(" + ArgsText(args, "<missing>") + ")");
    com::Variant out;
    if (auto m = methods.find(name); m != methods.end()) {
      out = m->second(args);  // a ComError thrown here reaches the caller as the member's error
    } else if (auto v = values.find(name); v != values.end() && (!childrenOnRead_ || args.empty())) {
      out = v->second;
    } else if (childrenOnRead_ && args.empty() && (flags & com::DISPATCH_PROPERTYGET)) {
      out = com::Variant(static_cast<com::IDispatch*>(Child(key).get()));
    }
    if (result) *result = std::move(out);
    return com::S_OK;
  }

 private:
  static constexpr com::DISPID kFirst = 1000;
  static std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
  }
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
  bool childrenOnRead_;
  std::map<com::DISPID, std::string> spelt_;
  std::map<std::string, com::ComPtr<Fake>> children_;
};

// A fake that answers Empty for what the test did not set.
inline com::ComPtr<Fake> MakeFake() { return com::MakeObject<Fake>("fake", nullptr, false); }

inline com::Variant V(const com::ComPtr<Fake>& f) { return com::Variant(static_cast<com::IDispatch*>(f.get())); }

}  // namespace testing_support
