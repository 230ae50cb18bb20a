// The host members the SDK calls late-bound, in one place: the application object kept by the
// module-wide references, error reports, the event bus of the add-in loader and new XML
// documents.
#pragma once

#include <string>
#include <vector>

#include "com/guarded.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"

namespace bvsdk::host {

constexpr std::int32_t kUnexpectedCode = 1717;

com::ComPtr<com::IDispatch> App();
// App.Shell.ErrorUnexpected(message, code); in the ordinary case the host's report fails and
// the failure ends the caller. A code of -1 leaves the code out.
void ReportUnexpected(const std::string& message, std::int32_t code = kUnexpectedCode);
// App.Modules.Loader.FireEvent(key), with no data and no module named; the result is not used.
void FireEvent(const std::string& key);
// The key of App.Modules.Loader.CurrentEvent.
std::string CurrentEventKey();
// App.Utils.NewXmlDocument with XPath selection and synchronous loading.
com::Variant NewXmlDocument();
// Loads `path` into `document`; a file that is missing or does not parse raises an error
// carrying the parser's reason.
void LoadParsed(const com::Variant& document, const std::string& path);
// A new document loaded from `path` with LoadParsed.
com::Variant LoadXmlDocument(const std::string& path);

// The nodes of a DOM node list, and of a selection from `node`.
std::vector<com::Variant> ListOf(const com::Variant& nodes);
std::vector<com::Variant> Select(const com::Variant& node, const std::string& xpath);

// Removes the first item of `collection` as many times as it counted items at the start.
void RemoveEach(const com::Variant& collection);

// Runs `fn` for a contract member: a raised error becomes the member's result, its text kept
// as the thread's error information.
using com::Guarded;

// Runs `fn` and ignores its error: for the statements that go on after a failing one.
template <class F>
void Ignoring(F&& fn) {
  try {
    fn();
  } catch (const com::ComError&) {
  }
}

// A member table without members of its own, one per class.
template <class C>
const com::DispatchTable& PlainTable(std::string_view className) {
  static const auto table = com::DispatchTable::Build<C>(className).Done();
  return table;
}

}  // namespace bvsdk::host
