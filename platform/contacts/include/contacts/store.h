// The contact store: folders of contacts, each contact a set of named properties (the mail
// client's contact property names, upper case) with text values. One store is current for the
// process: the one a test or the program set, else the folders of vCard files under the
// user's contacts folder, read when first asked for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace contacts {

struct Contact {
  std::map<std::string, std::string> properties;  // "FIRSTNAME" → "Ann"; absent reads as ""
  std::string messageClass = "IPM.Contact";
  std::string Get(const std::string& name) const;
};

struct Folder {
  std::string name;
  std::vector<std::shared_ptr<Folder>> folders;
  std::vector<std::shared_ptr<Contact>> contacts;
  Folder* parent = nullptr;
  // Where the folder sits, as the mail client writes it: "\\Store\Contacts\Friends".
  std::string Path() const;
  // The sub-folder of that name (without regard to case), or null.
  std::shared_ptr<Folder> Find(const std::string& name) const;
  // Adds a sub-folder (its parent set) and answers it.
  std::shared_ptr<Folder> Add(const std::string& name);
};

// The top-level folders (one per store, "Personal Folders"); the public folders are the
// top-level folder "Public Folders" and its "All Public Folders".
struct Store {
  Folder root;
};

void SetCurrentStore(std::shared_ptr<Store> store);
std::shared_ptr<Store> CurrentStore();

// The folder the vCard store is read from: $BV_CONTACTS_DIR, else the user's data folder's
// Benivo/Contacts. Each sub-folder is a top-level folder; the .vcf files of a folder are its
// contacts (a file may hold several cards).
std::string ContactsFolder();

}  // namespace contacts
