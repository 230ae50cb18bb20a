// The mail client's object model over the current contact store, with exactly the members the
// importer uses: Outlook.Application (GetNamespace("MAPI")), the namespace (GetDefaultFolder
// of the public folders, Folders), folders (Name, FolderPath, Folders, Items), item sets
// (Count, Item, Restrict of the contact filter alone: any other filter raises, as a filter the
// client cannot apply), contact items (every contact property by name, Class, Parent), the
// safe contact item diZaz.bvSafeContactItem (Item written with a folder or a contact; then the
// folder's Items and Folders, or the contact's properties) and DIZAZ.BVMAPIUtils (Cleanup).
#pragma once

#include <memory>
#include <string>

#include "com/collection.h"
#include "com/object.h"
#include "contacts/store.h"

namespace com {
class ClassRegistry;
}

namespace contacts {

class FolderObject;

// An object whose properties are read by any name (a contact's properties); a name it does
// not hold reads as "".
class NamedProperties : public com::Object {
 protected:
  virtual com::Variant ReadProperty(const std::string& upperName) const = 0;
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;
};

class ContactItem : public NamedProperties {
 public:
  ContactItem(std::shared_ptr<Contact> contact, std::shared_ptr<Folder> folder);
  // A contact property by its name (any case): its text, "" when the card has none;
  // SENSITIVITY as a number.
  com::Variant Property(const std::string& name) const;
  com::Variant Parent() const;
  std::int32_t Class() const { return 40; }  // a contact item
  const Contact& contact() const { return *contact_; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Outlook.ContactItem"; }

 protected:
  com::Variant ReadProperty(const std::string& upperName) const override { return Property(upperName); }

 private:
  std::shared_ptr<Contact> contact_;
  std::shared_ptr<Folder> folder_;
};

// An item set: a folder's items, or those a Restrict kept.
class Items : public com::Collection {
 public:
  com::ComPtr<Items> Restrict(const std::string& filter) const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Outlook.Items"; }
};

class FolderObject : public com::Object {
 public:
  explicit FolderObject(std::shared_ptr<Folder> folder) : folder_(std::move(folder)) {}
  std::string Name() const { return folder_->name; }
  std::string FolderPath() const { return folder_->Path(); }
  com::ComPtr<com::Collection> Folders() const;
  com::ComPtr<Items> GetItems() const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Outlook.MAPIFolder"; }

 private:
  std::shared_ptr<Folder> folder_;
};

class Namespace : public com::Object {
 public:
  explicit Namespace(std::shared_ptr<Store> store) : store_(std::move(store)) {}
  // 18: "All Public Folders" under the top-level "Public Folders"; other numbers raise.
  com::ComPtr<FolderObject> GetDefaultFolder(std::int32_t kind) const;
  com::ComPtr<com::Collection> Folders() const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Outlook.NameSpace"; }

 private:
  std::shared_ptr<Store> store_;
};

class Application : public com::Object {
 public:
  com::ComPtr<Namespace> GetNamespace(const std::string& type) const;  // "MAPI" only
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Outlook.Application"; }
};

class SafeContactItem : public NamedProperties {
 public:
  com::Variant GetItem() const { return item_; }
  void SetItem(const com::Variant& item);
  com::Variant GetItems() const;
  com::Variant Folders() const;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "diZaz.bvSafeContactItem"; }

 protected:
  com::Variant ReadProperty(const std::string& upperName) const override;

 private:
  com::Variant item_;
  FolderObject* folder_ = nullptr;
  ContactItem* contact_ = nullptr;
};

class MapiUtils : public com::Object {
 public:
  void Cleanup() {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DIZAZ.BVMAPIUtils"; }
};

void RegisterContactClasses(com::ClassRegistry& registry);

}  // namespace contacts
