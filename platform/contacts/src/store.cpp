#include "contacts/store.h"

#include <cstdlib>
#include <mutex>

#include "com/strings.h"
#include "contacts/vcard.h"

namespace contacts {

namespace {
std::mutex storeMutex;
std::shared_ptr<Store> current;
}  // namespace

std::string Contact::Get(const std::string& name) const {
  auto it = properties.find(name);
  return it == properties.end() ? std::string() : it->second;
}

std::string Folder::Path() const {
  if (!parent) return {};
  const std::string above = parent->Path();
  return (above.empty() ? "\\\\" : above + "\\") + name;
}

std::shared_ptr<Folder> Folder::Find(const std::string& wanted) const {
  for (const auto& f : folders)
    if (com::EqualsNoCase(f->name, wanted)) return f;
  return nullptr;
}

std::shared_ptr<Folder> Folder::Add(const std::string& folderName) {
  auto f = std::make_shared<Folder>();
  f->name = folderName;
  f->parent = this;
  folders.push_back(f);
  return f;
}

void SetCurrentStore(std::shared_ptr<Store> store) {
  std::lock_guard lock(storeMutex);
  current = std::move(store);
}

std::shared_ptr<Store> CurrentStore() {
  std::lock_guard lock(storeMutex);
  if (!current) current = LoadVCardTree(ContactsFolder());
  return current;
}

std::string ContactsFolder() {
  if (const char* dir = std::getenv("BV_CONTACTS_DIR"); dir && *dir) return dir;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/Benivo/Contacts";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share/Benivo/Contacts";
}

}  // namespace contacts
