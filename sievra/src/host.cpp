// The module's ways into the host (see host.h).
#include "host.h"

#include <atomic>
#include <cmath>

#include "com/convert.h"
#include "com/error.h"
#include "com/registry.h"
#include "procedures/accessors.h"

namespace sievra::host {

// Fetched anew on each call, and the other accessors here start from it, so none of them keeps an
// application reference between calls.
com::Variant App() { return com::Variant(benivo::RequireApplication()); }
com::Variant Document() { return com::Get(App(), "Document"); }

bool SqlServer() {
  // A provider that raises a COM error counts as a file document, so the caller goes on with the
  // file dialect.
  try {
    return com::Call(com::Get(App(), "Provider"), "GetDocumentType").ToInt32() == 1;
  } catch (const com::ComError&) {
    return false;
  }
}

void ReportUnexpected(const std::string& message) {
  com::Call(com::Get(App(), "Shell"), "ErrorUnexpected", message, std::int32_t{1717});
}

void Fail(std::string_view source, const std::string& message) { com::Raise(1717, std::string(source), message); }

com::Variant Services() { return com::Get(com::Get(App(), "Modules"), "Sievra"); }

com::Variant RegisteredListType(const std::string& contentType) {
  return com::Get(com::Get(com::Get(com::Get(App(), "Modules"), "Benivo"), "Sievra"), "Types", contentType);
}

com::Variant ListType(const std::string& contentType) {
  // A COM error at any step of the path, not just a type that is not registered, comes back as
  // Empty.
  try {
    return RegisteredListType(contentType);
  } catch (const com::ComError&) {
    return {};
  }
}

bool IsAllowed(const std::string& operation) {
  return com::Call(com::Get(App(), "Security"), "IsAllowed", operation).ToBool();
}

bool IsModuleLoaded(const std::string& name) {
  return com::Call(com::Get(App(), "Modules"), "IsModuleLoaded", name).ToBool();
}

com::Variant NewXmlDocument() {
  com::Variant doc = com::CreateObject("MSXML2.DOMDocument");
  com::Call(doc, "setProperty", "SelectionLanguage", "XPath");
  // With async off, a load returns only once the document is parsed, so callers can read it
  // straight away.
  com::Put(doc, "async", false);
  return doc;
}

com::Variant Field(const com::Variant& recordset, std::string_view name) {
  return com::Get(com::Call(com::Get(recordset, "Fields"), "Item", std::string(name)), "Value");
}

bool Eof(const com::Variant& recordset) { return com::Get(recordset, "EOF").ToBool(); }

void Execute(const std::string& sql) {
  com::Variant rs = com::Call(Document(), "Execute", sql);
  // The result may be no object, or one without Close; only a record set that can be closed is.
  if (rs.IsObject() && com::HasMember(rs, "Close")) {
    try {
      com::Call(rs, "Close");
    } catch (const com::ComError&) {  // a statement without rows has nothing to close
    }
  }
}

com::Variant OpenKeyset(const std::string& sql) {
  // ADO's adOpenKeyset (1) and adLockOptimistic (3), in named variants because they are passed by
  // reference.
  com::Variant cursor(std::int32_t{1}), lock(std::int32_t{3});
  return com::Call(Document(), "GetDataSet", sql, com::Ref(cursor), com::Ref(lock));
}

void Trace(const std::string& text) { com::Call(com::Get(App(), "Shell"), "Trace", text, text); }

namespace {
// NaN means no day is fixed, which leaves every real number, 0 included, usable as a day.
std::atomic<double> fixedFileToday{std::nan("")};
}  // namespace

double FileToday() {
  // Read once, so the test and the answer use the same value even if another thread sets it in
  // between. The clock's time of day is dropped (45000.75 gives 45000); a fixed day is returned as
  // given.
  const double fixed = fixedFileToday.load(std::memory_order_relaxed);
  return std::isnan(fixed) ? std::floor(com::Now()) : fixed;
}

void SetFileTodayForTesting(std::optional<double> day) { fixedFileToday.store(day.value_or(std::nan(""))); }

}  // namespace sievra::host
