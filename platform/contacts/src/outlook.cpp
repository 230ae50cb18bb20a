// The mail client's object model over the contact store (see outlook.h).
#include "contacts/outlook.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"

namespace contacts {

namespace {

// The first id given to a property name; later names count up from it, so the third name gets
// 0x10002. NameOf answers "" for a lower id.
constexpr com::DISPID kFirstDynamic = 0x10000;

// Property names met so far, each with its own number, shared by every contact.
class NameTable {
 public:
  // Answers the id of a name, giving it the next free one when it is new. The name is upper-cased
  // first, so "FirstName" and "FIRSTNAME" share an id. Entries are not removed, so an id stays
  // valid as long as the table.
  com::DISPID IdOf(std::string_view name) {
    std::lock_guard lock(mutex_);
    const std::string upper = com::ToUpper(std::string(name));
    // For a known name emplace keeps the old number and added is false. names_ may grow only when
    // added is true, or the ids would no longer match its indexes.
    auto [it, added] = ids_.emplace(upper, kFirstDynamic + static_cast<com::DISPID>(names_.size()));
    if (added) names_.push_back(upper);
    return it->second;
  }
  // The reverse of IdOf. It returns a copy, because another thread's IdOf may reallocate names_
  // once the lock is released.
  std::string NameOf(com::DISPID id) {
    std::lock_guard lock(mutex_);
    const auto at = static_cast<std::size_t>(id - kFirstDynamic);
    // The lower bound is tested first: an id below the start would turn into a huge unsigned
    // index.
    return id >= kFirstDynamic && at < names_.size() ? names_[at] : std::string();
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, com::DISPID> ids_;
  // The name at index n has the id kFirstDynamic + n.
  std::vector<std::string> names_;
};

// One table for the process, built on first use, so an id means the same name for every object.
NameTable& Names() {
  static NameTable table;
  return table;
}

// A method call counts as a read too, since late-bound callers may fetch a property with call
// syntax. A plain property write does not.
bool IsGet(com::WORD flags) { return (flags & com::DISPATCH_PROPERTYGET) || (flags & com::DISPATCH_METHOD); }

// Wraps each sub-folder in a new FolderObject, keyed by its name. The collection is a snapshot: a
// folder added to the parent later is not in it.
com::ComPtr<com::Collection> FolderCollection(const Folder& parent) {
  auto folders = com::MakeObject<com::Collection>();
  for (const auto& f : parent.folders)
    folders->Add(com::Variant(static_cast<com::IDispatch*>(com::MakeObject<FolderObject>(f).get())), f->name);
  return folders;
}

}  // namespace

// ---- contacts ----

ContactItem::ContactItem(std::shared_ptr<Contact> contact, std::shared_ptr<Folder> folder)
    : contact_(std::move(contact)), folder_(std::move(folder)) {}

// The card's properties are keyed in upper case, so the name is upper-cased before the lookup.
com::Variant ContactItem::Property(const std::string& name) const {
  const std::string upper = com::ToUpper(name);
  const std::string value = contact_->Get(upper);
  // An absent value must be tested first, since std::stoi throws on empty text; it reads as 0,
  // while "2" reads as the number 2.
  if (upper == "SENSITIVITY") return com::Variant(static_cast<std::int32_t>(value.empty() ? 0 : std::stoi(value)));
  // The message class is a field of the contact, so an entry of that name among the properties is
  // ignored.
  if (upper == "MESSAGECLASS") return com::Variant(contact_->messageClass);
  return com::Variant(value);
}

// Each read makes a new FolderObject over the same shared Folder, so two reads give different
// objects with the same data.
com::Variant ContactItem::Parent() const {
  return com::Variant(static_cast<com::IDispatch*>(com::MakeObject<FolderObject>(folder_).get()));
}

// Every name resolves, even one that no card has: a misspelt property therefore reads as "" on a
// contact instead of raising an error.
com::HRESULT NamedProperties::ResolveName(std::string_view name, com::DISPID& id) {
  id = Names().IdOf(name);
  return com::S_OK;
}

// Turns the id back into its upper-case name and lets the derived class read it through
// ReadProperty. Arguments are ignored. An id not handed out, or a write, answers
// DISP_E_MEMBERNOTFOUND, so these properties are read-only.
com::HRESULT NamedProperties::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant>,
                                            com::Variant* result, com::ExcepInfo*) {
  const std::string name = Names().NameOf(id);
  if (name.empty() || !IsGet(flags)) return com::DISP_E_MEMBERNOTFOUND;
  // Without a place for the result the read is skipped, and so is any error it would raise.
  if (result) *result = ReadProperty(name);
  return com::S_OK;
}

const com::DispatchTable& ContactItem::Table() const {
  static const auto table = com::DispatchTable::Build<ContactItem>("ContactItem")
                                .Get("Class", &ContactItem::Class)
                                .Get("Parent", &ContactItem::Parent)
                                .Done();
  return table;
}

// ---- item sets ----

com::ComPtr<Items> Items::Restrict(const std::string& filter) const {
  // The one filter the importer applies; the client's filter language is not modelled.
  if (filter != "[MessageClass] = 'IPM.Contact'")
    com::Raise(5, "Outlook.Items", "Cannot parse condition. Error at \"" + filter + "\".");
  auto kept = com::MakeObject<Items>();
  // The base's method needs its full name, because a bare Items here means this class. An entry
  // that is no ContactItem is dropped; those kept are added as the same objects, not wrapped anew.
  for (const auto& item : com::Collection::Items())
    if (auto* contact = dynamic_cast<ContactItem*>(item.ToDispatch().get()); contact && contact->contact().messageClass == "IPM.Contact")
      kept->Add(item);
  return kept;
}

const com::DispatchTable& Items::Table() const {
  static const auto table = com::DispatchTable::Build<contacts::Items>("Items")
                                .Method("Restrict", &Items::Restrict)
                                .Inherit(com::Collection::Members())
                                .Done();
  return table;
}

// ---- folders ----

com::ComPtr<com::Collection> FolderObject::Folders() const { return FolderCollection(*folder_); }

// Each contact gets a new ContactItem that also holds this folder, which its Parent needs. The
// list is a snapshot, but the contacts are shared with the store.
com::ComPtr<Items> FolderObject::GetItems() const {
  auto items = com::MakeObject<contacts::Items>();
  for (const auto& c : folder_->contacts)
    items->Add(com::Variant(static_cast<com::IDispatch*>(com::MakeObject<ContactItem>(c, folder_).get())));
  return items;
}

const com::DispatchTable& FolderObject::Table() const {
  // Name is the default member, so a folder used as a plain value gives its name.
  static const auto table = com::DispatchTable::Build<FolderObject>("MAPIFolder")
                                .Get("Name", &FolderObject::Name, com::DISPID_VALUE)
                                .Get("FolderPath", &FolderObject::FolderPath)
                                .Get("Folders", &FolderObject::Folders)
                                .Get("Items", &FolderObject::GetItems)
                                .Done();
  return table;
}

// ---- the namespace and the application ----

com::ComPtr<FolderObject> Namespace::GetDefaultFolder(std::int32_t kind) const {
  // Both levels must exist; if either is missing, control falls through to the same error as for
  // an unsupported number.
  if (kind == 18) {
    if (auto top = store_->root.Find("Public Folders"))
      if (auto all = top->Find("All Public Folders")) return com::MakeObject<FolderObject>(all);
  }
  com::Raise(5, "Outlook.NameSpace", "The folder does not exist.");
}

// The root itself is not shown, only the top-level folders in it.
com::ComPtr<com::Collection> Namespace::Folders() const { return FolderCollection(store_->root); }

const com::DispatchTable& Namespace::Table() const {
  static const auto table = com::DispatchTable::Build<Namespace>("NameSpace")
                                .Method("GetDefaultFolder", &Namespace::GetDefaultFolder)
                                .Get("Folders", &Namespace::Folders)
                                .Done();
  return table;
}

// Takes the store that is current at the call. The namespace keeps it, even if another store is
// made current later.
com::ComPtr<Namespace> Application::GetNamespace(const std::string& type) const {
  if (!com::EqualsNoCase(type, "MAPI")) com::Raise(5, "Outlook.Application");
  return com::MakeObject<Namespace>(CurrentStore());
}

const com::DispatchTable& Application::Table() const {
  static const auto table = com::DispatchTable::Build<Application>("Application")
                                .Method("GetNamespace", &Application::GetNamespace)
                                .Done();
  return table;
}

// ---- the safe contact item ----

void SafeContactItem::SetItem(const com::Variant& item) {
  // The item may arrive by reference, hence Deref. For a value that is no object both casts start
  // from null and give null, which leads to the error below.
  auto* object = item.Deref().IsObject() ? item.Deref().RawDispatch() : nullptr;
  auto* folder = dynamic_cast<FolderObject*>(object);
  auto* contact = dynamic_cast<ContactItem*>(object);
  // Raised before any member changes, so a failed write leaves the previous item in place.
  if (!folder && !contact) com::Raise(13, "diZaz.bvSafeContactItem", "The item is neither a folder nor a contact.");
  // item_ holds the object that folder_ and contact_ point into without owning it, so the three
  // must change together. One of the two pointers is null after each successful write.
  item_ = item.Deref();
  folder_ = folder;
  contact_ = contact;
}

com::Variant SafeContactItem::GetItems() const {
  // Raises both when nothing has been written yet and when the item is a contact.
  if (!folder_) com::RaiseObjectRequired("diZaz.bvSafeContactItem");
  return com::Variant(static_cast<com::IDispatch*>(folder_->GetItems().get()));
}

com::Variant SafeContactItem::Folders() const {
  if (!folder_) com::RaiseObjectRequired("diZaz.bvSafeContactItem");
  return com::Variant(static_cast<com::IDispatch*>(folder_->Folders().get()));
}

// Names arrive in upper case from the name table. CLASS and PARENT are answered by the contact
// item itself and must come before Property, which looks only at the card.
com::Variant SafeContactItem::ReadProperty(const std::string& name) const {
  if (!contact_) com::RaiseObjectRequired("diZaz.bvSafeContactItem");
  if (name == "CLASS") return com::Variant(contact_->Class());
  if (name == "PARENT") return contact_->Parent();
  return contact_->Property(name);
}

const com::DispatchTable& SafeContactItem::Table() const {
  static const auto table = com::DispatchTable::Build<SafeContactItem>("bvSafeContactItem")
                                .Property("Item", &SafeContactItem::GetItem, &SafeContactItem::SetItem)
                                .Get("Items", &SafeContactItem::GetItems)
                                .Get("Folders", &SafeContactItem::Folders)
                                .Done();
  return table;
}

// Cleanup does nothing; it is listed so that a caller's call to it succeeds.
const com::DispatchTable& MapiUtils::Table() const {
  static const auto table = com::DispatchTable::Build<MapiUtils>("BVMAPIUtils").Method("Cleanup", &MapiUtils::Cleanup).Done();
  return table;
}

// Only these three classes can be created by name. Namespaces, folders, item sets and contacts are
// reached through them.
void RegisterContactClasses(com::ClassRegistry& r) {
  r.RegisterClass<Application>("Outlook.Application", com::MakeGuid("0006F03A-0000-0000-C000-000000000046"));
  r.RegisterClass<SafeContactItem>("diZaz.bvSafeContactItem", com::MakeGuid("5B1E2C71-7A3D-4F0E-9C6B-2D8E4A1F3B01"));
  r.RegisterClass<MapiUtils>("DIZAZ.BVMAPIUtils", com::MakeGuid("5B1E2C71-7A3D-4F0E-9C6B-2D8E4A1F3B02"));
}

}  // namespace contacts

// Exports the entry through which the class registry registers this library's classes when it
// loads it.
BV_EXPORT_CLASSES(contacts::RegisterContactClasses)
