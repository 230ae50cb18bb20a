// The list builder's context: the run's state, its dialogs, its end; description macros.
#include "sievra/Context.h"

#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/international.h"
#include "sievra/SmartList.h"
#include "host.h"
#include "text.h"

namespace sievra {

using namespace text;  // the shared helpers (text.h)

namespace {

// A closing tag does not contain its opening tag, so a search for the opening one cannot stop
// inside it. CreateDescriptionMacro writes the same tags as literals; a change here has to be made
// there too.
struct MacroKind {
  const char* open;
  const char* close;
  int kind;  // 0 date, 1 currency, 2 number
};
constexpr MacroKind kKinds[] = {{"#DATE#", "#/DATE#", 0}, {"#CURRENCY#", "#/CURRENCY#", 1}, {"#DOUBLE#", "#/DOUBLE#", 2}};

com::Variant Clip() { return com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "ClipBoard"); }
// Objects are assigned by reference and plain values by value, the distinction COM makes between
// Set and Let. A plain Put of an object could store its default value instead.
void ClipPut(const std::string& key, const com::Variant& value) {
  if (value.Deref().IsObject()) com::PutRef(Clip(), "Value", key, value.Deref());
  else com::Put(Clip(), "Value", key, value.Deref());
}
// The answer is read as soon as LoadDialog returns, so this relies on the call lasting until the
// dialog is closed.
com::Variant OpenDialog(const std::string& page, const com::Variant& width, const com::Variant& height) {
  com::Call(benivo::modQuorvane::GetModuleContext(), "LoadDialog", std::int32_t{1}, page, std::string(), width, height,
            com::Missing());
  return com::Get(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "ReturnValue");
}
void ClearClip() { com::Call(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "ClearClipboard"); }
void GoNext(const std::string& page) {
  com::Call(com::Get(com::Get(host::App(), "Shell"), "Dialog"), "GoNext", page);
}

}  // namespace

// Stored descriptions hold values in US form between tags; this turns them into the display form
// when the text is shown. Each kind is worked through the whole text before the next one starts.
std::string ReplaceDescriptionMacros(const std::string& input) {
  std::string text = input;
  for (const auto& k : kKinds) {
    for (;;) {
      const std::size_t open = text.find(k.open);
      if (open == std::string::npos) break;
      const std::size_t start = open + std::string_view(k.open).size();
      const std::size_t close = text.find(k.close, start);
      // An opening tag without its closing tag stays in the text as it is, and the search moves on
      // to the next kind. Without this exit the loop would find the same tag for ever.
      if (close == std::string::npos) break;
      const std::string value = text.substr(start, close - start);
      std::string shown;
      if (k.kind == 0) {
        shown = com::Variant(benivo::modInternational::USStringToDate(value)).ToDisplayString();
      } else {
        const double d = benivo::modInternational::USStringToDouble(value);
        // Money as the regional settings show it (symbol, grouping, two decimals, debts as they write them).
        shown = k.kind == 1 ? com::FormatMoney(com::Variant(d).ToCurrency()) : com::Variant(d).ToDisplayString();
      }
      // The span covers both tags. In "#DOUBLE#1.5#/DOUBLE#" the value starts at 8, the closing
      // tag at 11 and is 9 long, so 20 characters are replaced.
      text.replace(open, close + std::string_view(k.close).size() - open, shown);
    }
  }
  return text;
}

// The counterpart of ReplaceDescriptionMacros. Type 7 makes a date, 5 a number and 6 a currency
// macro; other types return the value unchanged. Text that is no date gives an empty string.
std::string CreateDescriptionMacro(const std::string& value, std::int16_t type) {
  try {
    com::Variant v(value);
    if (type == 7) {
      if (!com::IsDate(v)) return {};
      return "#DATE#" + benivo::modInternational::DateToUSString(v.ToDate()) + "#/DATE#";
    }
    if (type == 5 || type == 6) {
      double d = 0;
      try {
        d = v.ToDouble();
      } catch (const com::ComError&) {
        // Text that is no number gives a bare 0 without tags, which ReplaceDescriptionMacros later
        // leaves alone. This inner catch keeps such text from ending in error 1717 below.
        return "0";
      }
      const std::string n = benivo::modInternational::DoubleToString(d);
      return type == 5 ? "#DOUBLE#" + n + "#/DOUBLE#" : "#CURRENCY#" + n + "#/CURRENCY#";
    }
    return value;
  } catch (const com::ComError& e) {
    com::Raise(1717, "", "Error creating description macro (err=" + e.description() + ", value=" + value +
                             ", type=" + std::to_string(type) + ")");
  }
}

const com::DispatchTable& ListBuilderContext::Table() const {
  // Two published names differ from the members behind them: "ReplaceDescriptionMacros" leads to
  // ReplaceMacros and "CreateDescriptionMacro" to CreateMacro.
  static const auto table = com::DispatchTable::Build<ListBuilderContext>("ListBuilderContext")
      .Property("ReturnTask", &ListBuilderContext::GetReturnTask, &ListBuilderContext::SetReturnTask)
      .Property("ReturnTaskArgs", &ListBuilderContext::GetReturnTaskArgs, &ListBuilderContext::SetReturnTaskArgs)
      .Property("Title", &ListBuilderContext::GetTitle, &ListBuilderContext::SetTitle)
      .Property("SubTitle", &ListBuilderContext::GetSubTitle, &ListBuilderContext::SetSubTitle)
      .Property("Editing", &ListBuilderContext::GetEditing, &ListBuilderContext::SetEditing)
      .Get("CurrentList", &ListBuilderContext::CurrentList)
      .Get("Named", &ListBuilderContext::Named)
      .Get("Identifier", &ListBuilderContext::Identifier)
      .Get("InProcess", &ListBuilderContext::InProcess)
      .Method("SetContentType", &ListBuilderContext::SetContentType)
      .Method("ClearList", &ListBuilderContext::ClearList)
      .Method("SetEditList", &ListBuilderContext::SetEditList)
      .Method("ModifyCriteriaSet", &ListBuilderContext::ModifyCriteriaSet)
      .Method("AddListFilterFromDialog", &ListBuilderContext::AddListFilterFromDialog)
      .Method("AddListFilter", &ListBuilderContext::AddListFilter)
      .Method("EditListFilterFromDialog", &ListBuilderContext::EditListFilterFromDialog)
      .Method("EditListFilter", &ListBuilderContext::EditListFilter)
      .Method("SaveListDialog", &ListBuilderContext::SaveListDialog)
      .Method("Done", &ListBuilderContext::Done)
      .Method("ReplaceDescriptionMacros", &ListBuilderContext::ReplaceMacros)
      .Method("CreateDescriptionMacro", &ListBuilderContext::CreateMacro)
      // After the published members: the builder pages' hook for being left by navigation.
      .Method("LeaveTo", &ListBuilderContext::LeaveTo)
      .Done();
  return table;
}

com::ComPtr<SmartList> ListBuilderContext::Current() const { return list_; }

// Without a list the result holds a null object and nothing is reported. Current returns the same
// list typed and without the check.
com::Variant ListBuilderContext::CurrentList() const {
  if (list_ && !list_->designMode) host::ReportUnexpected("The current list should be in design mode but is not.");
  return com::Variant(com::ComPtr<com::IDispatch>(list_));
}

// SetList keeps the design mode flag in step with the held list: taking a list turns it on, and
// null turns it off before the list is let go.
void ListBuilderContext::SetList(com::ComPtr<SmartList> list) {
  if (list) {
    list->designMode = true;
    list_ = list;
  } else if (list_) {
    list_->designMode = false;
    list_ = nullptr;
  }
}

void ListBuilderContext::SetContentType(const std::string& type) {
  if (!list_) com::Raise(91, "ListBuilderContext.SetContentType");
  // Setting the type it already has keeps the list and its criteria. Another type starts a fresh,
  // untitled list instead, so the old criteria are not carried over.
  if (list_->contentType == type) return;
  auto fresh = AsSmartList(com::Call(com::Get(host::Services(), "ListManager"), "CreateList"));
  SetList(fresh);
  fresh->SetContentType(type);
}

// The callers must have made sure that a list is held. An unchanged list may be left without a
// question; otherwise only the answer 7 keeps the user on the page.
bool ListBuilderContext::MayLeaveUnsaved() const {
  if (!list_->IsDirty()) return true;
  const std::int32_t answer = com::Call(com::Get(host::App(), "Shell"), "MsgPrompt",
                                        "Are you sure you want to leave without saving changes?", std::int32_t{36},
                                        "Leaving Your SmartList").ToInt32();
  return answer != 7;
}

// False means that the user chose to stay, and then nothing has been reset. The question is asked
// unless the caller passes false for check.
bool ListBuilderContext::ClearList(const com::Variant& check) {
  if (!list_) return true;
  const bool checkModified = check.Deref().IsMissing() ? true : check.Deref().ToBool();
  if (checkModified && !MayLeaveUnsaved()) return false;
  ResetContext();
  return true;
}

bool ListBuilderContext::LeaveTo(const std::string& url) {
  static constexpr std::string_view kBuilderPages = "quorvane://sievra/list-process-builder-";
  // Moving between builder pages is part of the same run, so it neither asks nor resets anything.
  // The prefix is compared without regard to case.
  if (!list_ || (url.size() >= kBuilderPages.size() && com::EqualsNoCase(std::string_view(url).substr(0, kBuilderPages.size()), kBuilderPages)))
    return true;
  if (!MayLeaveUnsaved()) return false;
  // The shell is on its way to `url` (through the history, when going back): the run ends
  // without rewinding the history under it.
  originTask.clear();
  ResetContext();
  return true;
}

// Ends the run by dropping the list and the return data. It leaves fromBatchUpdates alone, and
// Done depends on that because it tests the flag after calling this.
void ListBuilderContext::ResetContext() {
  SetList(nullptr);
  title.clear();
  subTitle.clear();
  identifier.clear();
  returnTask.clear();
  returnTaskArgs.clear();
  // The batch-update pages are never kept in the history (their routes answer SaveTask false):
  // rewinding to one would empty the history instead, so a run started there leaves it alone.
  if (!originTask.empty() && originTask.rfind("quorvane://sievra/manage-batchupdates", 0) != 0)
    com::Call(com::Get(com::Get(host::App(), "Shell"), "History"), "ClearTo", originTask);
  originTask.clear();
}

// This must run while the selection page is still the current task in the history; after
// navigating on, the comparison fails.
void ListBuilderContext::DetectBatchUpdates() {
  fromBatchUpdates = com::Get(com::Get(com::Get(com::Get(host::App(), "Shell"), "History"), "CurrentTask"), "Url").ToString() ==
                     "quorvane://sievra/manage-batchupdates-select-smartlist";
}

void ListBuilderContext::Done(const com::Variant& cancel) {
  const bool cancelling = !cancel.Deref().IsMissing() && cancel.Deref().ToBool();
  com::Variant shell = com::Get(host::App(), "Shell");
  // A cancelled batch-update run goes back to its selection page and keeps the session values,
  // which are blanked only when the run is completed.
  if (fromBatchUpdates && cancelling) {
    ResetContext();
    com::Call(shell, "Navigate", "quorvane://sievra/manage-batchupdates-select-smartlist");
    return;
  }
  // The address is put together before ResetContext, which clears both parts. Arguments replace an
  // existing query: "page?a=1" with "b=2" gives "page?b=2".
  std::string url = returnTask;
  if (!returnTaskArgs.empty()) {
    const std::size_t q = url.find('?');
    if (q != std::string::npos) url = url.substr(0, q);
    url += "?" + returnTaskArgs;
  }
  ResetContext();
  if (fromBatchUpdates) {
    com::Variant session = com::Get(host::App(), "Session");
    for (const char* k : {"batch-updates-choice", "batch-updates-smartlist", "batch-updates-caller"})
      com::Put(session, "Value", std::string(k), std::string());
  }
  com::Variant history = com::Get(shell, "History");
  // A cancelled run steps back if the history allows it. Otherwise, as for a completed run, the
  // shell goes to the return address.
  if (cancelling && com::Get(history, "CanGoBack").ToBool()) {
    com::Call(history, "GoBack");
    return;
  }
  com::Call(shell, "Navigate", url);
}

// The flag is set last, so an error while the list is taken over leaves it as it was.
void ListBuilderContext::SetEditList(const com::Variant& list) {
  SetList(AsSmartList(list));
  editing = true;
}

// Arguments travel to the dialog through the shell's clipboard, so they must be put there before
// it opens. The clipboard is cleared afterwards so that the next dialog does not find old values.
com::Variant ListBuilderContext::ModifyCriteriaSet(const com::Variant& list, const com::Variant& setId) {
  ClipPut("list", list);
  ClipPut("filtersetid", setId);
  com::Variant answer = OpenDialog("list-dialog-criteria.htm", com::Variant(std::int32_t{550}), com::Variant(std::int32_t{468}));
  ClearClip();
  return answer;
}

// The filter page replaces the page of a dialog that is already open, so there is no answer yet
// and the result is always false. The clipboard is not cleared here because the next page still
// needs it.
bool ListBuilderContext::AddListFilterFromDialog(const com::Variant& list, const com::Variant& setId, const com::Variant& setType) {
  ClipPut("list", list);
  ClipPut("action", com::Variant("add"));
  ClipPut("filtersetid", setId);
  ClipPut("settype", setType);
  GoNext("list-dialog-filters2.htm");
  return false;
}

bool ListBuilderContext::AddListFilter(const com::Variant& list, const com::Variant& setId, const com::Variant& setType) {
  ClipPut("list", list);
  ClipPut("action", com::Variant("add"));
  ClipPut("filtersetid", setId);
  ClipPut("settype", setType);
  // Here a dialog of its own is opened, so its answer can be returned and the clipboard cleared at
  // once.
  const bool answer = AsBool(OpenDialog("list-dialog-filters.htm", com::Variant(std::int32_t{550}), com::Variant(std::int32_t{468})));
  ClearClip();
  return answer;
}

// Differs from the adding variant in the action "edit" and in naming the filter to change; false
// again means only that no answer is known yet.
bool ListBuilderContext::EditListFilterFromDialog(const com::Variant& list, std::int32_t setId, std::int32_t filterId) {
  ClipPut("list", list);
  ClipPut("action", com::Variant("edit"));
  ClipPut("filtersetid", com::Variant(setId));
  ClipPut("filterid", com::Variant(filterId));
  GoNext("list-dialog-filters2.htm");
  return false;
}

bool ListBuilderContext::EditListFilter(const com::Variant& list, std::int32_t setId, std::int32_t filterId) {
  ClipPut("list", list);
  ClipPut("action", com::Variant("edit"));
  ClipPut("filtersetid", com::Variant(setId));
  ClipPut("filterid", com::Variant(filterId));
  const bool answer = AsBool(OpenDialog("list-dialog-filters.htm", com::Variant(std::int32_t{550}), com::Variant(std::int32_t{468})));
  ClearClip();
  return answer;
}

bool ListBuilderContext::SaveListDialog(const com::Variant& list, com::Variant& id) {
  ClipPut("list", list);
  const bool answer = AsBool(OpenDialog("list-dialog-save.htm", com::Missing(), com::Missing()));
  // The dialog leaves the saved id on the clipboard, so it has to be fetched before ClearClip. The
  // caller's variable is left unchanged when the dialog is declined.
  if (answer && !id.Deref().IsMissing()) id.Deref() = com::Get(Clip(), "Value", "listid");
  ClearClip();
  return answer;
}

}  // namespace sievra
