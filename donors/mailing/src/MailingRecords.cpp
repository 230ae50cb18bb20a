// The mailing records: templates, their collection and the exclusion list (see MailingManage.h).
#include "ContactHost.h"
#include "com/error.h"
#include "com/late.h"
#include "mailing/MailingManage.h"

namespace donors::mailing {

using com::Variant;

// Builds a template's history entry and sort key on demand, keeps the exclusion list as pairs of
// text, and exposes these records by member name. Each Table() builds its dispatch table once, in
// a function-local static, and returns that table for every object of the type. The exclusion list
// turns keys and values into display text before it stores or finds them, so a lookup depends on
// that text and not on the variant's kind.
Variant MailingTemplate::HistoryEntry() {
  // The entry is requested on first use and then kept, so later reads hand back the same one.
  if (historyEntry_.IsEmpty()) {
    const Variant history = com::Get(com::Get(com::Get(donors::contact::App(), "Modules"), "Provider"), "History");
    historyEntry_ = com::Call(history, "GetNewHistoryEntry");
  }
  return historyEntry_;
}

std::string MailingTemplate::SortOrder() const {
  // Fifteen zeros in front make the text long enough for the cut below, so order 42 gives
  // 000000000000042 and orders from zero up sort as text in numeric order.
  const std::string padded = "000000000000000" + std::to_string(order);
  return padded.substr(padded.size() - 15);
}

const com::DispatchTable& MailingTemplate::Table() const {
  using T = MailingTemplate;
  static const auto t = com::DispatchTable::Build<T>("MailingTemplate")
                            .Property("IsNew", &T::GetIsNew, &T::SetIsNew)
                            .Property("IsDirty", &T::GetIsDirty, &T::SetIsDirty)
                            .Property("id", &T::GetId, &T::SetId)
                            .Property("Name", &T::GetName, &T::SetName)
                            .Property("Visible", &T::GetVisible, &T::SetVisible)
                            .Property("Content", &T::GetContent, &T::SetContent)
                            .Property("HistoryRecord", &T::GetHistoryRecord, &T::SetHistoryRecord)
                            .Get("HistoryEntry", &T::HistoryEntry)
                            .Property("TextContent", &T::GetTextContent, &T::SetTextContent)
                            .Property("ContentType", &T::GetContentType, &T::SetContentType)
                            .Property("ListId", &T::GetListId, &T::SetListId)
                            .Property("Order", &T::GetOrder, &T::SetOrder)
                            .Property("FKCategory", &T::GetFKCategory, &T::SetFKCategory)
                            .Get("SortOrder", &T::SortOrder)
                            .Done();
  return t;
}

const com::DispatchTable& MailingTemplates::Table() const {
  static const auto t = com::DispatchTable::Build<MailingTemplates>("MailingTemplates").Inherit(Members()).Done();
  return t;
}

void MailingExcludeList::Add(const Variant& pKey, const Variant& pValue) {
  try {
    // A key that is already present gets its value replaced.
    entries_[pKey.Deref().ToDisplayString()] = pValue.Deref().ToDisplayString();
  } catch (const com::ComError& e) {
    // The number and description pass through unchanged; initialized is not set on this path.
    com::Raise(e.number(), "MailingExcludeList.Add", e.description());
  }
  initialized = Variant(true);
}

Variant MailingExcludeList::GetValue(const Variant& pKey) const {
  try {
    auto at = entries_.find(pKey.Deref().ToDisplayString());
    // An unknown key gives an Empty variant, not an error.
    return at == entries_.end() ? Variant() : Variant(at->second);
  } catch (const com::ComError& e) {
    com::Raise(e.number(), "MailingExcludeList.GetValue", e.description());
  }
}

void MailingExcludeList::Update(const Variant& pKey, const Variant& pValue) {
  // Erasing an absent key does nothing, so Update also serves to add one.
  entries_.erase(pKey.Deref().ToDisplayString());
  Add(pKey, pValue);
}

void MailingExcludeList::Clear() {
  entries_.clear();
  // Add raises only initialized again, so a refilled list reads as not filled until something sets
  // that flag.
  initialized = Variant(false), filled = Variant(false);
}

const com::DispatchTable& MailingExcludeList::Table() const {
  using X = MailingExcludeList;
  static const auto t = com::DispatchTable::Build<X>("MailingExcludeList")
                            .Property("Initialized", &X::GetInitialized, &X::SetInitialized)
                            .Property("Filled", &X::GetFilled, &X::SetFilled)
                            .Method("Add", &X::Add)
                            .Method("GetValue", &X::GetValue)
                            .Method("Update", &X::Update)
                            .Method("Clear", &X::Clear)
                            .Get("Count", &X::Count)
                            .Done();
  return t;
}

}  // namespace donors::mailing
