// VBScript.RegExp over JavaScriptCore's RegExp (RegExp.h). Each thread that uses the object
// gets one small context of its own holding three helper functions; patterns are compiled
// on every call, which JavaScriptCore's own cache of compiled expressions makes cheap, so an
// object holds nothing inside the context.
#include "script/RegExp.h"

#include "com/enum.h"
#include "com/error.h"
#include "js.h"

namespace script {

using com::Variant;
using detail::JsString;

namespace {

// Evaluates to an array of three functions, whose order the Helpers constructor relies on. The
// second returns one row for each match: start index, whole match, then the groups, so "(a)(b)?"
// on "xa" gives [1, "a", "a", undefined]. An empty match leaves lastIndex where it was, and
// without the increment exec would find it again forever; with it, a global "x*" on "ab" yields
// empty matches at 0, 1 and 2.
constexpr const char kHelpers[] = R"JS((function () {
  'use strict';
  return [
    function (pattern, flags, text) { return new RegExp(pattern, flags).test(text); },
    function (pattern, flags, text) {
      const re = new RegExp(pattern, flags), out = [];
      if (!re.global) {
        const m = re.exec(text);
        if (m !== null) out.push([m.index].concat(Array.from(m)));
        return out;
      }
      let m;
      while ((m = re.exec(text)) !== null) {
        out.push([m.index].concat(Array.from(m)));
        if (m[0] === '') re.lastIndex++;
      }
      return out;
    },
    function (pattern, flags, text, replacement) {
      return text.replace(new RegExp(pattern, flags), replacement);
    },
  ];
})())JS";

// The calling thread's context. It lives as long as the thread: RegExp objects may be
// released late, and they hold nothing in it.
class Helpers {
 public:
  static Helpers& Current() {
    // Built on a thread's first call and reached by that thread alone, so calls need no lock
    // around the context.
    static thread_local Helpers* h = new Helpers();
    return *h;
  }
  JSGlobalContextRef ctx = nullptr;
  // Functions that belong to ctx and may only be called with it.
  JSObjectRef test = nullptr, exec = nullptr, replace = nullptr;

  // Calls helper `fn`; a pattern the engine rejects is 5017.
  JSValueRef Call(JSObjectRef fn, std::size_t argc, const JSValueRef argv[]) {
    JSValueRef ex = nullptr;
    JSValueRef r = JSObjectCallAsFunction(ctx, fn, nullptr, argc, argv, &ex);
    // The engine returns null only when the script threw. A JavaScript false or undefined is still
    // a non-null reference, so a failed Test comes back through here as an ordinary result.
    if (r) return r;
    // A script can throw a value that is not an object; the name then stays empty and the failure
    // is reported as E_FAIL below.
    JSObjectRef o = ex && JSValueIsObject(ctx, ex) ? JSValueToObject(ctx, ex, nullptr) : nullptr;
    const std::string name = o ? detail::ToUtf8(ctx, detail::GetProperty(ctx, o, "name")) : std::string();
    if (name == "SyntaxError") throw com::ComError::FromNumber(5017, "VBScript.RegExp");
    throw com::ComError(com::E_FAIL, "VBScript.RegExp", detail::ToUtf8(ctx, ex));
  }

 private:
  Helpers() {
    ctx = JSGlobalContextCreate(nullptr);
    JsString src(kHelpers);
    JSValueRef list = JSEvaluateScript(ctx, src.get(), nullptr, nullptr, 1, nullptr);
    JSObjectRef a = JSValueToObject(ctx, list, nullptr);
    // Must follow the order of the functions in kHelpers, as they are matched by position alone.
    JSObjectRef* slots[] = {&test, &exec, &replace};
    for (unsigned i = 0; i < 3; ++i) {
      *slots[i] = JSValueToObject(ctx, JSObjectGetPropertyAtIndex(ctx, a, i, nullptr), nullptr);
      // The collector does not look for references in this heap object's fields, so without
      // protection the functions could be freed between calls.
      JSValueProtect(ctx, *slots[i]);
    }
  }
};

std::int32_t Index(JSContextRef ctx, JSObjectRef a, unsigned i) {
  return static_cast<std::int32_t>(JSValueToNumber(ctx, JSObjectGetPropertyAtIndex(ctx, a, i, nullptr), nullptr));
}

std::int32_t Length(JSContextRef ctx, JSObjectRef a) {
  return static_cast<std::int32_t>(JSValueToNumber(ctx, detail::GetProperty(ctx, a, "length"), nullptr));
}

// UTF-16 length of a JavaScript string.
std::int32_t Units(JSContextRef ctx, JSValueRef s) {
  // Counted on the JavaScript string because the UTF-8 text has other lengths: "é" is one unit but
  // two bytes, and a character outside the basic plane is two units but four bytes.
  JsString held(JSValueToStringCopy(ctx, s, nullptr));
  return static_cast<std::int32_t>(JSStringGetLength(held.get()));
}

[[noreturn]] void RaiseBadIndex(std::string_view source) {
  throw com::ComError::FromNumber(5, std::string(source));
}

}  // namespace

// ---- SubMatches, Match, Matches ----

const com::DispatchTable& SubMatches::Table() const {
  // Built once on first use and shared by all SubMatches objects. DISPID_VALUE makes Item the
  // default member.
  static const auto table = com::DispatchTable::Build<SubMatches>("SubMatches")
      .Get("Item", &SubMatches::Item, com::DISPID_VALUE)
      .Get("Count", &SubMatches::Count)
      .NewEnum(&SubMatches::NewEnum)
      .Done();
  return table;
}

Variant SubMatches::Item(std::int32_t index) const {
  // Checked while still signed, since a negative index cast to size_t would become a huge one.
  // With two groups, 0 and 1 are valid.
  if (index < 0 || index >= Count()) RaiseBadIndex("SubMatches");
  return items_[static_cast<std::size_t>(index)];
}

com::ComPtr<com::IEnumVARIANT> SubMatches::NewEnum() const { return com::MakeSnapshotEnum(items_); }

// The groups are wrapped once, here, so repeated reads of SubMatches return the same object, and a
// caller holding it can outlive the Match.
Match::Match(std::string value, std::int32_t firstIndex, std::int32_t length, std::vector<Variant> groups)
    : value_(std::move(value)), firstIndex_(firstIndex), length_(length),
      subMatches_(com::MakeObject<SubMatches>(std::move(groups))) {}

const com::DispatchTable& Match::Table() const {
  static const auto table = com::DispatchTable::Build<Match>("Match")
      .Get("Value", &Match::Value, com::DISPID_VALUE)
      .Get("FirstIndex", &Match::FirstIndex)
      .Get("Length", &Match::Length)
      .Get("SubMatches", &Match::GetSubMatches)
      .Done();
  return table;
}

const com::DispatchTable& MatchCollection::Table() const {
  static const auto table = com::DispatchTable::Build<MatchCollection>("Matches")
      .Get("Item", &MatchCollection::Item, com::DISPID_VALUE)
      .Get("Count", &MatchCollection::Count)
      .NewEnum(&MatchCollection::NewEnum)
      .Done();
  return table;
}

com::ComPtr<Match> MatchCollection::Item(std::int32_t index) const {
  if (index < 0 || index >= Count()) RaiseBadIndex("Matches");
  return items_[static_cast<std::size_t>(index)];
}

com::ComPtr<com::IEnumVARIANT> MatchCollection::NewEnum() const {
  std::vector<Variant> items(items_.begin(), items_.end());
  return com::MakeSnapshotEnum(std::move(items));
}

// ---- RegExp ----

const com::DispatchTable& RegExp::Table() const {
  static const auto table = com::DispatchTable::Build<RegExp>("RegExp")
      .Property("Pattern", &RegExp::Pattern, &RegExp::SetPattern)
      .Property("IgnoreCase", &RegExp::IgnoreCase, &RegExp::SetIgnoreCase)
      .Property("Global", &RegExp::Global, &RegExp::SetGlobal)
      .Property("Multiline", &RegExp::Multiline, &RegExp::SetMultiline)
      .Method("Test", &RegExp::Test)
      .Method("Execute", &RegExp::Execute)
      .Method("Replace", &RegExp::Replace)
      .Done();
  return table;
}

// The properties are read afresh for each call, so a change takes effect at the next Test, Execute
// or Replace. IgnoreCase with Multiline gives "im".
std::string RegExp::Flags(bool forceGlobal) const {
  std::string f;
  if (forceGlobal || global_) f += 'g';
  if (ignoreCase_) f += 'i';
  if (multiline_) f += 'm';
  return f;
}

// Global does not alter the answer: the helper makes a new expression each time, so the search
// starts at index 0 and no position carries over.
bool RegExp::Test(const std::string& text) const {
  Helpers& h = Helpers::Current();
  JSValueRef argv[3] = {detail::MakeString(h.ctx, pattern_), detail::MakeString(h.ctx, Flags(false)),
                        detail::MakeString(h.ctx, text)};
  return JSValueToBoolean(h.ctx, h.Call(h.test, 3, argv));
}

com::ComPtr<MatchCollection> RegExp::Execute(const std::string& text) const {
  Helpers& h = Helpers::Current();
  JSContextRef ctx = h.ctx;
  JSValueRef argv[3] = {detail::MakeString(ctx, pattern_), detail::MakeString(ctx, Flags(false)),
                        detail::MakeString(ctx, text)};
  // The helper returns an array even when nothing matched, so Execute then gives an empty
  // collection, not a null one. A bad pattern throws from Call before any Match exists.
  JSObjectRef found = JSValueToObject(ctx, h.Call(h.exec, 3, argv), nullptr);
  std::vector<com::ComPtr<Match>> matches;
  const std::int32_t n = Length(ctx, found);
  matches.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    JSObjectRef m = JSValueToObject(ctx, JSObjectGetPropertyAtIndex(ctx, found, static_cast<unsigned>(i), nullptr), nullptr);
    const std::int32_t parts = Length(ctx, m);
    JSValueRef whole = JSObjectGetPropertyAtIndex(ctx, m, 1, nullptr);
    std::vector<Variant> groups;
    // Slots 0 and 1 hold the index and the whole match, so a row of four parts has two groups,
    // which become items 0 and 1 of SubMatches.
    for (std::int32_t g = 2; g < parts; ++g) {
      JSValueRef v = JSObjectGetPropertyAtIndex(ctx, m, static_cast<unsigned>(g), nullptr);
      // A group that took no part is undefined and becomes Empty, while one that matched no
      // characters becomes an empty string.
      groups.push_back(JSValueIsUndefined(ctx, v) ? Variant() : Variant(detail::ToUtf8(ctx, v)));
    }
    matches.push_back(com::MakeObject<Match>(detail::ToUtf8(ctx, whole), Index(ctx, m, 0), Units(ctx, whole),
                                             std::move(groups)));
  }
  return com::MakeObject<MatchCollection>(std::move(matches));
}

std::string RegExp::Replace(const std::string& text, const Variant& replacement) const {
  Helpers& h = Helpers::Current();
  // A missing or Null replacement deletes the matched text. Anything else is passed as a string,
  // in which JavaScript's replace expands the $ sequences: "(a)(b)" with "$2$1" turns "abab" into
  // "baab", or "baba" when Global is set.
  const std::string with = replacement.IsMissing() || replacement.IsNull() ? std::string() : replacement.ToString();
  JSValueRef argv[4] = {detail::MakeString(h.ctx, pattern_), detail::MakeString(h.ctx, Flags(false)),
                        detail::MakeString(h.ctx, text), detail::MakeString(h.ctx, with)};
  return detail::ToUtf8(h.ctx, h.Call(h.replace, 4, argv));
}

}  // namespace script
