// The contact store: vCards read into the mail client's property names, a folder tree of
// cards, and the object model over it (folders by name and path, the contact filter, the
// safe contact item).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "contacts/outlook.h"
#include "contacts/vcard.h"
#include "testing/temp_dir.h"

namespace contacts {
namespace {

TEST(VCards, PropertiesTakeTheMailClientsNames) {
  const auto cards = ReadVCards(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;B.;Dr.;Jr.\r\nFN:Dr. Ann B. Lee Jr.\r\nORG:Lee & Sons;Sales\r\n"
      "EMAIL;TYPE=INTERNET:ann@example.org\r\nEMAIL:ann@work.example.org\r\n"
      "TEL;TYPE=HOME,VOICE:555-0100\r\nTEL;TYPE=CELL:555-0101\r\nTEL;TYPE=WORK,FAX:555-0102\r\n"
      "ADR;TYPE=WORK:;Suite 5;1 Main St;Springfield;IL;62701;USA\r\n"
      "ADR;TYPE=HOME,PREF:;;22 Oak\\nBack door;Shelbyville;IL;62565;\r\n"
      "BDAY:1980-01-02\r\nNOTE:Met at the gala\\, twice\r\nCLASS:PRIVATE\r\n"
      "CATEGORIES:Donor,Board\r\nEND:VCARD\r\n"
      // 2.1 with a folded line and a quoted-printable note; no FN, no CLASS.
      "BEGIN:VCARD\nVERSION:2.1\nN:O'Brien;Bo\nNOTE;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9\n !\nEND:VCARD\n");
  ASSERT_EQ(cards.size(), 2u);
  struct Case { std::size_t card; const char* name; std::string value; };
  const Case cases[] = {
      {0, "LASTNAME", "Lee"}, {0, "FIRSTNAME", "Ann"}, {0, "MIDDLENAME", "B."}, {0, "TITLE", "Dr."}, {0, "SUFFIX", "Jr."},
      {0, "FULLNAME", "Dr. Ann B. Lee Jr."}, {0, "FILEAS", "Lee, Ann"}, {0, "COMPANYNAME", "Lee & Sons"},
      {0, "DEPARTMENT", "Sales"}, {0, "EMAIL1ADDRESS", "ann@example.org"}, {0, "EMAIL2ADDRESS", "ann@work.example.org"},
      {0, "HOMETELEPHONENUMBER", "555-0100"}, {0, "MOBILETELEPHONENUMBER", "555-0101"},
      {0, "BUSINESSFAXNUMBER", "555-0102"}, {0, "BUSINESSADDRESSSTREET", "1 Main St\r\nSuite 5"},
      {0, "BUSINESSADDRESSCITY", "Springfield"}, {0, "HOMEADDRESSSTREET", "22 Oak\r\nBack door"},
      {0, "MAILINGADDRESS", "22 Oak\r\nBack door\r\nShelbyville, IL 62565"},  // the preferred one
      {0, "MAILINGADDRESSCITY", "Shelbyville"}, {0, "SELECTEDMAILINGADDRESS", "1"}, {0, "BIRTHDAY", "1/2/1980"},
      {0, "BODY", "Met at the gala, twice"}, {0, "SENSITIVITY", "2"}, {0, "CATEGORIES", "Donor,Board"},
      {0, "MESSAGECLASS", "IPM.Contact"}, {0, "GOVERNMENTIDNUMBER", ""},
      {1, "FULLNAME", "Bo O'Brien"}, {1, "FILEAS", "O'Brien, Bo"}, {1, "BODY", "Caf\xC3\xA9!"}, {1, "SENSITIVITY", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(cards[c.card].Get(c.name), c.value) << c.card << " " << c.name;
}

class Model : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterContactClasses(com::ClassRegistry::Instance());
    auto store = std::make_shared<Store>();
    auto contactsFolder = store->root.Add("Personal Folders")->Add("Contacts");
    auto ann = std::make_shared<Contact>();
    ann->properties = {{"FULLNAME", "Ann Lee"}, {"SENSITIVITY", "0"}, {"FILEAS", "Lee, Ann"}};
    auto list = std::make_shared<Contact>();
    list->messageClass = "IPM.DistList";
    contactsFolder->contacts = {ann, list};
    contactsFolder->Add("Board");
    store->root.Add("Public Folders")->Add("All Public Folders")->Add("Donors");
    SetCurrentStore(store);
  }
  void TearDown() override { SetCurrentStore(nullptr); }
};

TEST_F(Model, FoldersItemsAndTheSafeItem) {
  auto app = com::Variant(com::ClassRegistry::Instance().CreateObject("Outlook.Application"));
  auto ns = com::Call(app, "GetNamespace", std::string("MAPI"));
  auto personal = com::Call(com::Get(ns, "Folders"), "Item", std::string("personal folders"));
  auto folder = com::Call(com::Get(personal, "Folders"), "Item", std::string("Contacts"));
  EXPECT_EQ(com::Get(folder, "FolderPath").ToString(), "\\\\Personal Folders\\Contacts");
  EXPECT_EQ(com::Get(com::Call(ns, "GetDefaultFolder", std::int32_t{18}), "FolderPath").ToString(),
            "\\\\Public Folders\\All Public Folders");
  EXPECT_THROW(com::Call(com::Get(folder, "Folders"), "Item", std::string("Nope")), com::ComError);

  auto safe = com::Variant(com::ClassRegistry::Instance().CreateObject("diZaz.bvSafeContactItem"));
  com::Put(safe, "Item", folder);
  auto items = com::Get(safe, "Items");
  EXPECT_EQ(com::Get(items, "Count").ToInt32(), 2);
  auto contactsOnly = com::Call(items, "Restrict", std::string("[MessageClass] = 'IPM.Contact'"));
  ASSERT_EQ(com::Get(contactsOnly, "Count").ToInt32(), 1);  // the distribution list is left out
  EXPECT_THROW(com::Call(items, "Restrict", std::string("[FullName] = 'Ann Lee'")), com::ComError);
  EXPECT_EQ(com::Get(com::Get(safe, "Folders"), "Count").ToInt32(), 1);

  com::Put(safe, "Item", com::Call(contactsOnly, "Item", std::int32_t{1}));
  EXPECT_EQ(com::Get(safe, "FullName").ToString(), "Ann Lee");
  EXPECT_EQ(com::Get(safe, "FILEAS").ToString(), "Lee, Ann");
  EXPECT_EQ(com::Get(safe, "SENSITIVITY").ToInt32(), 0);
  EXPECT_EQ(com::Get(safe, "Class").ToInt32(), 40);
  EXPECT_EQ(com::Get(com::Get(safe, "Parent"), "Name").ToString(), "Contacts");
  EXPECT_EQ(com::Get(safe, "Spouse").ToString(), "");
  EXPECT_THROW(com::Put(safe, "Item", std::string("not an item")), com::ComError);
}

TEST(VCardTree, FoldersOfCardFilesAreTheStore) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "Personal Folders" / "Contacts" / "Board");
  std::ofstream(dir / "Personal Folders" / "Contacts" / "two.vcf")
      << "BEGIN:VCARD\nN:Lee;Ann\nEND:VCARD\nBEGIN:VCARD\nN:Diaz;Cy\nEND:VCARD\n";
  std::ofstream(dir / "Personal Folders" / "Contacts" / "Board" / "one.VCF") << "BEGIN:VCARD\nFN:Bo\nEND:VCARD\n";
  std::ofstream(dir / "Personal Folders" / "Contacts" / "notes.txt") << "BEGIN:VCARD\nFN:No\nEND:VCARD\n";
  auto store = LoadVCardTree(dir.path().string());
  auto contactsFolder = store->root.Find("Personal Folders")->Find("contacts");
  ASSERT_TRUE(contactsFolder);
  ASSERT_EQ(contactsFolder->contacts.size(), 2u);
  EXPECT_EQ(contactsFolder->contacts[1]->Get("FULLNAME"), "Cy Diaz");
  EXPECT_EQ(contactsFolder->Find("Board")->contacts.size(), 1u);
  EXPECT_TRUE(LoadVCardTree((dir / "missing").string())->root.folders.empty());
}

}  // namespace
}  // namespace contacts
