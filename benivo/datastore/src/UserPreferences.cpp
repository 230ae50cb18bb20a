// The user's preference document (see UserPreferences.h).
#include "datastore/UserPreferences.h"

#include "com/strings.h"
#include "host_calls.h"
#include "trim.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace benivo {

using com::Variant;

namespace {
// Keeps the current user's preferences as one XML document under a single user-data key. Get and
// Put load it on first use, Put changes it in memory, and Write stores it whole. A null document_
// means not loaded, so Drop and Reset make the next use read the store again.
constexpr const char* kKey = "preferences";
constexpr const char* kEmptyDocument = "<prefs/>";
}  // namespace

UserPreferences::UserPreferences() = default;
UserPreferences::~UserPreferences() = default;

void UserPreferences::Load(UserDataRows& store) {
  auto document = com::MakeObject<xml::Document>();
  document->put_async(false);
  std::string text = store.GetUserData(datastore::CurrentUserId(), kKey).ToDisplayString();
  // Tells whether any text was stored, not whether it could be parsed: blank text gives false, a
  // damaged document true.
  hadDocument_ = !datastore::Trim(text).empty();
  if (!hadDocument_) text = kEmptyDocument;
  // A damaged stored document is replaced by an empty one, written back at the next change.
  if (!document->LoadXml(text) || !document->documentElement()) document->LoadXml(kEmptyDocument);
  document_ = document;
}

void UserPreferences::EnsureLoaded(UserDataRows& store) {
  if (document_) return;
  Load(store);
  // document_ is already set, so a Get or Put made by the callback returns at the first test
  // instead of loading again.
  if (afterFirstLoad_) afterFirstLoad_(hadDocument_);
}

// Entries are matched by walking the children, never by an expression built from the names.
com::ComPtr<xml::Node> UserPreferences::Find(const std::string& category, const std::string& name) const {
  // Only the arguments are lowered; stored attributes match because Put writes them in lower case.
  std::string cat = com::ToLower(category), nm = com::ToLower(name);
  for (auto node = document_->documentElement()->firstChild(); node; node = node->nextSibling()) {
    if (node->nodeName() != "pref") continue;
    if (node->Attribute("cat").value_or("") == cat && node->Attribute("name").value_or("") == nm) return node;
  }
  return nullptr;
}

Variant UserPreferences::Get(UserDataRows& store, const std::string& category, const std::string& name,
                             const Variant& defaultValue) {
  EnsureLoaded(store);
  if (auto entry = Find(category, name)) return Variant(entry->text());
  return defaultValue.IsMissing() ? Variant() : defaultValue;
}

void UserPreferences::Put(UserDataRows& store, const std::string& category, const std::string& name,
                          const Variant& value, bool writeThrough) {
  EnsureLoaded(store);
  bool nothing = value.IsEmpty() || value.IsMissing();
  auto entry = Find(category, name);
  if (entry) {
    // Only an empty or missing Variant removes the entry. A zero-length string is a value: it is
    // kept, and Get returns it instead of the default.
    if (nothing) document_->documentElement()->RemoveChild(*entry);
    else entry->put_text(value.ToDisplayString());
  } else if (!nothing) {
    auto element = document_->CreateElement("pref");
    element->SetAttribute("cat", com::ToLower(category));
    element->SetAttribute("name", com::ToLower(name));
    element->AppendChild(*document_->CreateCDATASection(value.ToDisplayString()));
    document_->documentElement()->AppendChild(*element);
  } else {
    // Nothing to remove and nothing changed, so the write below is skipped.
    return;
  }
  if (writeThrough) Write(store, false);
}

void UserPreferences::Reset(UserDataRows& store, bool reInitialize) {
  store.PutUserData(datastore::CurrentUserId(), kKey, Variant(reInitialize ? "" : kEmptyDocument));
  document_ = nullptr;
  // Without reInitialize the stored text is an empty document, so this load reports true to the
  // callback. Otherwise loading waits for the next use.
  if (!reInitialize) EnsureLoaded(store);
}

void UserPreferences::Drop() { document_ = nullptr; }

void UserPreferences::Write(UserDataRows& store, bool release) {
  // If the store raises, document_ is kept even when release is set.
  if (document_) store.PutUserData(datastore::CurrentUserId(), kKey, Variant(document_->documentElement()->xml()));
  if (release) document_ = nullptr;
}

}  // namespace benivo
