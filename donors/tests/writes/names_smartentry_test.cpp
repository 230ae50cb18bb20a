// The naming rules as tables of cases, and smart entry storage: designs round trip with a
// sort clause limited to their columns, saved entries saved twice without a second row, and
// only the owner's own save writing an entry's sharing.
#include "procedures/donor_names.h"
#include "donors/SmartEntry.h"
#include "procedures/ListItems.h"
#include "write_fixture.h"

namespace donors::writetest {
namespace {

using names::NameParts;

const NameParts kJohn{"Mr.", "John", "Andrew", "Smith", "Jr.", "", "Mrs.", "Mary", "", "Smith", ""};

NameParts With(NameParts p, std::string NameParts::*field, const std::string& value) {
  p.*field = value;
  return p;
}

struct NameCase {
  std::int16_t format;
  std::string display;
  NameParts parts;
  std::int32_t order;
  std::optional<std::string> want;
};

TEST(NamesTest, DisplayNames) {
  const NameParts single = With(kJohn, &NameParts::spouseFirst, "");
  const NameParts jones = With(kJohn, &NameParts::spouseLast, "Jones");
  const NameParts noSpouseLast = With(kJohn, &NameParts::spouseLast, "");
  const NameCase cases[] = {
      {0, "  john smith", kJohn, 1, "John Smith"},
      {0, "John and mary", kJohn, 1, "John and Mary"},
      {3, "", kJohn, 1, "John and Mary Smith"},
      {3, "", kJohn, 2, "Smith, John and Mary"},
      {3, "", jones, 1, "John Smith and Mary Jones"},
      {3, "", jones, 2, "Smith, John and Jones, Mary"},
      {3, "", single, 1, "John Andrew Smith"},
      {3, "", single, 2, "Smith, John Andrew"},
      {3, "", With(kJohn, &NameParts::spouseLast, "smith"), 1, "John Smith and Mary smith"},
      {3, "", NameParts{"", "john", "", "smith", "", "", "", "mary", "", "smith", ""}, 1, "john and mary smith"},
      // A household whose second person has no last name gets no name, under either order,
      // while its salutations greet the first person.
      {3, "", noSpouseLast, 1, std::nullopt},
      {3, "", noSpouseLast, 2, std::nullopt},
      {1, "", With(kJohn, &NameParts::company, "acme widgets"), 2, "Acme Widgets"},
      {2, "", kJohn, 1, std::nullopt},
      {0, "", NameParts{"", "John", "", "Smith", "", "", "", "", "", "", ""}, 2, "Smith, John"},
      {0, "", NameParts{"", "", "", "Smith", "", "", "", "", "", "", ""}, 2, "Smith"},
      {0, "", NameParts{"", "", "Andrew", "Smith", "", "", "", "", "", "", ""}, 2, "Smith,  Andrew"},
      {0, "", NameParts{"", "", "", "Van Buren", "", "", "", "", "", "", ""}, 2, "Van Buren,"},
      {0, "", kJohn, 5, std::nullopt},
      {1, "", With(kJohn, &NameParts::company, "Acme"), 5, "Acme"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display + "/" + std::to_string(c.format) + "/" + std::to_string(c.order));
    EXPECT_EQ(names::DisplayName(c.format, c.display, c.parts, c.order), c.want);
  }
}

struct TextCase {
  std::int16_t format;
  NameParts parts;
  std::string formal, informal;
};

TEST(NamesTest, Salutations) {
  const NameParts none{};
  const TextCase cases[] = {
      {0, kJohn, "Mr. Smith", "John"},
      {0, With(kJohn, &NameParts::last, ""), "Mr. John A.  Jr.", "John"},
      {0, NameParts{"Mr.", "John", "", "", "", "", "", "", "", "", ""}, "Mr. John ", "John"},
      {0, NameParts{"Mr.", "", "", "", "", "", "", "", "", "", ""}, "Mr.  ", "Shown"},
      {0, NameParts{"Mr.", "", "", "", "Jr.", "", "", "", "", "", ""}, "Mr.  ", "Mr.  "},
      {0, NameParts{"", "", "Andrew", "Smith", "", "", "", "", "", "", ""}, " A. Smith", " A. Smith"},
      {3, kJohn, "Mr. and Mrs. Smith", "John and Mary"},
      {3, With(kJohn, &NameParts::spouseLast, "Jones"), "Mr. Smith and Mrs. Jones", "John and Mary"},
      // Last names that differ only in letter case are two last names.
      {3, With(kJohn, &NameParts::spouseLast, "smith"), "Mr. Smith and Mrs. smith", "John and Mary"},
      {3, With(With(kJohn, &NameParts::spouseLast, "smith"), &NameParts::spousePrefix, ""), "John Smith and Mary smith",
       "John and Mary"},
      {3, With(kJohn, &NameParts::spousePrefix, ""), "John and Mary Smith", "John and Mary"},
      {3, With(kJohn, &NameParts::spouseLast, ""), "Mr. Smith", "John"},
      {3, With(kJohn, &NameParts::spouseFirst, ""), "Mr. Smith", "John"},
      {1, With(kJohn, &NameParts::company, "Acme"), "Mr. Smith", "John"},
      {1, none, "Shown", "Shown"},
      // An organisation with no person named is greeted by its display name, not its company.
      {1, NameParts{"", "", "", "", "", "Acme", "", "", "", "", ""}, "Shown", "Shown"},
      {2, kJohn, "Shown", "Shown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formal);
    EXPECT_EQ(names::FormalSalutation(c.format, "Shown", c.parts), c.formal);
    EXPECT_EQ(names::InformalSalutation(c.format, "Shown", c.parts), c.informal);
  }
}

struct AddresseeCase {
  std::int16_t format;
  NameParts parts;
  std::string layout, formal, informal;
};

TEST(NamesTest, Addressees) {
  const NameParts acme = With(kJohn, &NameParts::company, "Acme Widgets");
  const AddresseeCase cases[] = {
      {0, kJohn, "1", "Mr. John Smith Jr.", "John Smith"},
      {0, NameParts{"", "", "Andrew", "Smith", "", "", "", "", "", "", ""}, "1", " A. Smith", " A. Smith"},
      {0, NameParts{"Mr.", "", "Andrew", "Smith", "", "", "", "", "", "", ""}, "1", "Mr.  Smith", " A. Smith"},
      {0, NameParts{"Mr.", "", "", "", "", "", "", "", "", "", ""}, "1", "Mr.  ", "Shown"},
      {3, kJohn, "1", "Mr. and Mrs. John Smith", "John and Mary Smith"},
      {3, With(kJohn, &NameParts::spousePrefix, ""), "1", "John and Mary Smith", "John and Mary Smith"},
      {3, With(kJohn, &NameParts::spouseLast, "smith"), "1", "Mr. John Smith and Mrs. Mary smith",
       "John Smith and Mary smith"},
      {3, With(kJohn, &NameParts::spouseLast, ""), "1", "Mr. John Smith Jr.", "John Smith"},
      {1, acme, "1", "Acme Widgets\r\nATTN Mr. John Smith", "Acme Widgets\r\nATTN John Smith"},
      {1, acme, "2", "ATTN Mr. John Smith\r\nAcme Widgets", "ATTN John Smith\r\nAcme Widgets"},
      {1, acme, "3", "Acme Widgets\r\nMr. John Smith", "Acme Widgets\r\nJohn Smith"},
      {1, acme, "4", "Mr. John Smith\r\nAcme Widgets", "John Smith\r\nAcme Widgets"},
      {1, acme, "5", "Acme Widgets", "Acme Widgets"},
      {1, acme, " 2", "Acme Widgets\r\nATTN Mr. John Smith", "Acme Widgets\r\nATTN John Smith"},
      {1, NameParts{"", "John", "", "", "", "Acme Widgets", "", "", "", "", ""}, "1", "Acme Widgets", "Acme Widgets"},
      {1, kJohn, "1", "Mr. John Smith", "Mr. John Smith"},
      {1, With(kJohn, &NameParts::last, ""), "1", "Shown", "Shown"},
      {2, kJohn, "1", "", ""},
      // A household without the second first name is addressed as the individual.
      {3, With(kJohn, &NameParts::spouseFirst, ""), "1", "Mr. John Smith Jr.", "John Smith"},
      {3, With(With(kJohn, &NameParts::spouseLast, ""), &NameParts::prefix, ""), "1", "John Smith", "John Smith"},
      // Prefix and suffix alone: the informal form uses the prefix only with a suffix.
      {0, NameParts{"Mr.", "", "", "", "Jr.", "", "", "", "", "", ""}, "1", "Mr.   Jr.", "Mr.  "},
      {1, acme, "6", "Acme Widgets\r\nATTN Mr. John Smith", "Acme Widgets\r\nATTN John Smith"},
      {1, NameParts{"Mr.", "", "", "Smith", "", "Acme Widgets", "", "", "", "", ""}, "3", "Acme Widgets\r\nMr. Smith",
       "Acme Widgets\r\nMr. Smith"},
      // Parts come back in the case they were given.
      {1, NameParts{"", "jOHN", "", "smith", "", "acme wIDGETS", "", "", "", "", ""}, "4", "jOHN smith\r\nacme wIDGETS",
       "jOHN smith\r\nacme wIDGETS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formal);
    EXPECT_EQ(names::FormalAddressee(c.format, "Shown", c.parts, c.layout, "ATTN"), c.formal);
    EXPECT_EQ(names::InformalAddressee(c.format, "Shown", c.parts, c.layout, "ATTN"), c.informal);
  }
}

struct InfoCase {
  names::Person one, two;
  std::string e8, e9, e10, e11;
};

TEST(NamesTest, TheNameFormsOfTwoPeople) {
  const names::Person john{"Mr.", "John", "A.", "Smith", "Jr."}, mary{"Mrs.", "Mary", "B.", "Smith", ""};
  const InfoCase cases[] = {
      {john, mary, "Mr. and Mrs. Smith", "John and Mary", "Mr. and Mrs. John A. and Mary B. Smith", "John and Mary Smith"},
      {john, {"Mrs.", "Mary", "B.", "Jones", ""}, "Mr. Smith and Mrs. Jones", "John and Mary",
       "Mr. and Mrs. John A. Smith and Mary B. Jones", "John Smith and Mary Jones"},
      {john, {"Mrs.", "Mary", "B.", "SMITH", ""}, "Mr. and Mrs. SMITH", "John and Mary",
       "Mr. and Mrs. John A. and Mary B. SMITH", "John and Mary SMITH"},
      {{"Mrs.", "Mary", "B.", "Smith", ""}, {"Mr.", "John", "A.", "Smith", ""}, "Mrs. and Mr. Smith", "Mary and John",
       "Mrs. Mary B. Smith and Mr. John A. Smith", "Mary and John Smith"},
      {{"Mr.", "", "", "Smith", ""}, {"Mrs.", "Mary", "", "Smith", ""}, "Mr. and Mrs. Smith", "Mr. and Mrs. Smith",
       "Mr. and Mrs. Smith", "Mr. and Mrs. Smith"},
      {{"", "John", "", "Smith", ""}, {"Mrs.", "", "", "Smith", ""}, "John and Mrs.", "John and Mrs. Smith",
       "John Smith and Mrs. Smith", "John and Mrs. Smith"},
      {{"Mr.", "", "", "", ""}, {"", "Mary", "", "", ""}, "Mr. and Mary", "Mr. and Mary", "Mr. and Mary", "Mr. and Mary"},
      // Two different last names are never merged under one.
      {{"Mr.", "John", "", "Smith", ""}, {"Mrs.", "", "", "Jones", ""}, "Mr. Smith and Mrs. Jones",
       "Mr. Smith and Mrs. Jones", "Mr. John Smith and Mrs. Jones", "Mr. John Smith and Mrs. Jones"},
      // Titles that do not pair, one first name missing: each person by name, never empty.
      {{"Ms.", "Jane", "", "Smith", ""}, {"Mr.", "", "", "Smith", ""}, "Ms. and Mr. Smith", "Ms. and Mr. Smith",
       "Ms. Jane Smith and Mr. Smith", "Ms. and Mr. Smith"},
      // Dr. pairs with Mrs. like Mr.; titles and last names match in any case, letters beyond ASCII too.
      {{"Dr.", "John", "A.", "Smith", ""}, mary, "Dr. and Mrs. Smith", "John and Mary",
       "Dr. and Mrs. John A. and Mary B. Smith", "John and Mary Smith"},
      {{"Mr", "John", "A.", "Müller", ""}, {"MRS", "Mary", "B.", "MÜLLER", ""}, "Mr and MRS MÜLLER", "John and Mary",
       "Mr and MRS John A. and Mary B. MÜLLER", "John and Mary MÜLLER"},
      // Only the first person's first name: the paired titles keep it.
      {{"Mr.", "John", "", "Smith", ""}, {"Mrs.", "", "", "Smith", ""}, "Mr. and Mrs. Smith", "Mr. and Mrs. Smith",
       "Mr. and Mrs. John Smith", "Mr. and Mrs. Smith"},
      // A title of blanks is present and used as it is.
      {{" ", "John", "", "Smith", ""}, {"Mrs.", "Mary", "", "Smith", ""}, "  and Mrs. Smith", "John and Mary",
       "  John Smith and Mrs. Mary Smith", "John and Mary Smith"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.e8);
    auto info = names::DonorInfo(c.one, c.two);
    EXPECT_EQ(info[8].value_or("<none>"), c.e8);
    EXPECT_EQ(info[9].value_or("<none>"), c.e9);
    EXPECT_EQ(info[10].value_or("<none>"), c.e10);
    EXPECT_EQ(info[11].value_or("<none>"), c.e11);
    EXPECT_FALSE(info[12].has_value());
  }
  auto alone = names::DonorInfo(john, std::nullopt);
  EXPECT_EQ(alone[0].value_or(""), "Mr. Smith");
  EXPECT_EQ(alone[1].value_or(""), "John");
  EXPECT_EQ(alone[2].value_or(""), "Mr. John A. Smith Jr.");
  EXPECT_EQ(alone[3].value_or(""), "John Smith Jr.");
  for (std::size_t i = 4; i < 13; ++i) EXPECT_FALSE(alone[i].has_value()) << i;
  for (const auto& e : names::DonorInfo(std::nullopt, std::nullopt)) EXPECT_FALSE(e.has_value());
  // One person's four forms, as the first person and as the second.
  const struct {
    names::Person who;
    const char* forms[4];
  } single[] = {
      {{"", "", "", "Smith", "Jr."}, {"Smith", "Smith", "Smith Jr.", "Smith Jr."}},
      {{"Mr.", "John", "", "", ""}, {"John", "John", "Mr. John", "John"}},
      {{"Mr.", "", "", "", ""}, {"", "", "Mr.", ""}},
  };
  for (const auto& c : single) {
    SCOPED_TRACE(c.forms[2]);
    const auto first = names::DonorInfo(c.who, std::nullopt), second = names::DonorInfo(std::nullopt, c.who);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(first[i].value_or("<none>"), c.forms[i]) << i;
      EXPECT_EQ(second[i + 4].value_or("<none>"), c.forms[i]) << i;
      EXPECT_FALSE(second[i].has_value()) << i;
    }
  }
  EXPECT_EQ(names::CapitalizeWords("  ann  AND bob "), "Ann  AND Bob");
}

class SmartEntryTest : public WriteFixture {
 protected:
  void SetUp() override {
    WriteFixture::SetUp();
    OpenJetDatabase();
  }
  com::ComPtr<SmartEntrySaveManage> saves = com::MakeObject<SmartEntrySaveManage>();
  com::ComPtr<SmartEntrySave> NewSave(const std::string& name) {
    auto save = com::ComPtr<SmartEntrySave>(dynamic_cast<SmartEntrySave*>(saves->GetNewSmartEntrySave().RawDispatch()));
    save->SetName(name);
    save->SetSmartEntryId(lastDesign);
    save->SetEntryData("<rows/>");
    return save;
  }
  std::int32_t Design(const std::string& name) {
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetInfo(com::Variant("Name"), com::Variant(name));
    item->SetInfo(com::Variant("DefinitionXML"), com::Variant("<grid/>"));
    lastDesign = manage->InsertSmartEntryDefinition(com::Variant(static_cast<com::IDispatch*>(item.get())));
    return lastDesign;
  }
  // The design a new entry is made on: the last one the test made (a new database holds the
  // three standard designs before it).
  std::int32_t lastDesign = 1;
};

TEST_F(SmartEntryTest, DesignsRoundTripAndSortOnlyByTheirColumns) {
  const std::int32_t b = Design("Beta's"), a = Design("Alpha");
  ASSERT_GT(a, b);
  com::Variant item = manage->GetSmartEntryDefinition(com::Variant(b));
  EXPECT_EQ(com::Get(item, "Info", "Name").ToString(), "Beta's");
  EXPECT_EQ(com::Get(item, "Info", "LastUpdateDate").ToString(), "");
  // A new database holds the three standard designs, whose names sort before these two.
  com::Variant list = manage->GetSmartEntryDefinitions(com::Variant("Name DESC"));
  EXPECT_EQ(com::Get(com::Call(list, "Item", std::int32_t{1}), "Info", "Name").ToString(), "Simple Donors and Donations");
  EXPECT_EQ(com::Get(com::Call(list, "Item", std::int32_t{4}), "id").ToInt32(), b);
  EXPECT_TRUE(manage->GetSmartEntryDefinition(com::Variant(std::int32_t{0})).IsNothing());
  app->shell->errors.clear();
  manage->GetSmartEntryDefinitions(com::Variant("Name; DROP TABLE donor_donors"));
  EXPECT_NE(LastError().find("sorted only by the design's columns"), std::string::npos);
  // Deleting a design deletes its saved entries, whoever saved them.
  auto save = NewSave("work");
  save->SetSmartEntryId(b);
  ASSERT_TRUE(saves->InsertSmartEntrySave(com::Variant(static_cast<com::IDispatch*>(save.get()))).ToBool());
  EXPECT_TRUE(manage->DeleteSmartEntryDefinition(com::Variant(b)).ToBool());
  EXPECT_EQ(Count("donor_saved_smartentry"), 0);
  EXPECT_EQ(Count("donor_list_batchentry_definitions"), 3 + 1);
}

// The design members check no right and no owner: without any right a user adds a design, and
// changes and deletes one another user created.
TEST_F(SmartEntryTest, DesignsAreWrittenWhateverTheRightsAndWhoeverCreatedThem) {
  app->security->allowAll = false;
  const std::int32_t id = Design("Theirs");
  ASSERT_GT(id, 0) << LastError();
  Sql("UPDATE donor_list_batchentry_definitions SET CreateUser = 4242 WHERE id = " + std::to_string(id));
  com::Variant item = manage->GetSmartEntryDefinition(com::Variant(id));
  com::Put(item, "Info", "Name", "Mine now");
  EXPECT_TRUE(manage->UpdateSmartEntryDefinition(item)) << LastError();
  EXPECT_EQ(Count("donor_list_batchentry_definitions WHERE Name = 'Mine now' AND LastUpdateUser = 7"), 1);
  EXPECT_TRUE(manage->DeleteSmartEntryDefinition(com::Variant(id)).ToBool()) << LastError();
  EXPECT_EQ(Count("donor_list_batchentry_definitions WHERE id = " + std::to_string(id)), 0);
  EXPECT_TRUE(app->shell->errors.empty());
}

// What the design members answer where there is nothing to find or to write: no object, no row,
// an empty table; and the caller's design keeps its own id and flags after an insert.
TEST_F(SmartEntryTest, DesignsAnswerForMissingArgumentsAndRows) {
  const std::string before = Dump();
  EXPECT_EQ(manage->InsertSmartEntryDefinition(com::Variant::Nothing()), 0);
  EXPECT_FALSE(manage->UpdateSmartEntryDefinition(com::Variant::Nothing()));
  EXPECT_EQ(Count("donor_list_batchentry_definitions"), 3);
  for (const com::Variant& id : {com::Variant(), com::Variant(std::int32_t{0}), com::Variant(std::int32_t{99999})})
    EXPECT_TRUE(manage->GetSmartEntryDefinition(id).IsNothing());

  auto item = com::MakeObject<benivo::ListItem>();
  item->SetId(-7);
  item->SetIsNew(true);
  item->SetInfo(com::Variant("Name"), com::Variant("Pledges"));
  const com::Variant itemArg(static_cast<com::IDispatch*>(item.get()));
  const std::int32_t id = manage->InsertSmartEntryDefinition(itemArg);
  ASSERT_GT(id, 0) << LastError();
  EXPECT_EQ(item->id(), -7);
  EXPECT_TRUE(com::Get(itemArg, "IsNew").ToBool());
  const com::Variant stored = manage->GetSmartEntryDefinition(com::Variant(id));
  EXPECT_NE(com::Get(stored, "Info", "CreateDate").ToString(), "");
  EXPECT_EQ(com::Get(stored, "Info", "LastUpdateUser").ToString(), "");
  EXPECT_FALSE(com::Get(stored, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(stored, "IsDirty").ToBool());

  // A design deleted meanwhile: the update answers True and writes nothing.
  ASSERT_TRUE(manage->DeleteSmartEntryDefinition(com::Variant(id)).ToBool());
  item->SetId(id);
  const std::string gone = Dump();
  EXPECT_TRUE(manage->UpdateSmartEntryDefinition(itemArg)) << LastError();
  EXPECT_EQ(Dump(), gone);
  EXPECT_EQ(Dump(), before);

  Sql("DELETE FROM donor_list_batchentry_definitions");
  const com::Variant none = manage->GetSmartEntryDefinitions(com::Missing());
  ASSERT_TRUE(none.IsObject());
  EXPECT_EQ(com::Get(none, "Count").ToInt32(), 0);
}

TEST_F(SmartEntryTest, SavingAListTwiceWritesEachEntryOnce) {
  Design("Gifts");
  auto list = com::MakeObject<SmartEntrySaves>();
  std::vector<com::ComPtr<SmartEntrySave>> made;
  for (const char* name : {"one", "two", "three"}) {
    made.push_back(NewSave(name));
    com::Variant key(std::int32_t{0});
    list->Add(com::Variant(static_cast<com::IDispatch*>(made.back().get())), key);
  }
  EXPECT_EQ(com::Variant(list->ItemByKey(com::Variant(-3))).RawDispatch(), made[2].get());
  com::Variant arg(static_cast<com::IDispatch*>(list.get()));
  ASSERT_TRUE(saves->UpdateSmartEntrySaves(arg).ToBool()) << LastError();
  ASSERT_TRUE(saves->UpdateSmartEntrySaves(arg).ToBool()) << LastError();
  EXPECT_EQ(Count("donor_saved_smartentry"), 3);
  for (auto& s : made) {
    EXPECT_GT(s->id(), 0);
    EXPECT_FALSE(s->IsNew());
    EXPECT_TRUE(s->IsDirty());  // the saves leave the flag as it was (taking the id set it)
    EXPECT_EQ(s->UserId(), 0);  // stored under the signed-in user; the object keeps its own value
  }
  EXPECT_EQ(Count("donor_saved_smartentry WHERE UserId = 7"), 3);
  list->Remove(1);
  ASSERT_TRUE(saves->UpdateSmartEntrySaves(arg).ToBool());
  ASSERT_TRUE(saves->UpdateSmartEntrySaves(arg).ToBool());
  EXPECT_EQ(Count("donor_saved_smartentry"), 2);
  EXPECT_EQ(com::Get(list->DeletedItems(), "Count").ToInt32(), 1);  // kept; deleting again is harmless
  // Listed: the user's own entries, newest first, as stored.
  com::Variant mine = saves->GetSmartEntrySavesByUser(7);
  EXPECT_EQ(com::Get(mine, "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(com::Call(mine, "Item", std::int32_t{1}), "PageName").ToString(), "Gifts");
}

// No right is checked: another user changes and deletes an entry whatever its AllowEdit, but
// the sharing columns are written only when the entry's owner is the signed-in user.
TEST_F(SmartEntryTest, AnyUserChangesAnEntryAndOnlyItsOwnerItsSharing) {
  Design("Gifts");
  struct Case {
    bool allowEdit;
    std::int32_t objectOwner;  // the UserId the saving object carries
    bool sharedWritten;
  } cases[] = {{false, 7, false}, {true, 7, false}, {false, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.allowEdit) + " " + std::to_string(c.objectOwner));
    user->userId = 7;
    auto save = NewSave("mine");
    save->SetAllowEdit(c.allowEdit);
    ASSERT_TRUE(saves->InsertSmartEntrySave(com::Variant(static_cast<com::IDispatch*>(save.get()))).ToBool());
    user->userId = 8;  // another user
    com::Variant loaded = saves->GetSmartEntrySave(save->id());
    com::Put(loaded, "Name", "theirs");
    com::Put(loaded, "SharedFlag", true);
    com::Put(loaded, "UserId", c.objectOwner);
    EXPECT_TRUE(saves->UpdateSmartEntrySave(loaded).ToBool()) << LastError();
    const std::string where = " FROM donor_saved_smartentry WHERE id = " + std::to_string(save->id());
    EXPECT_EQ(Scalar("SELECT name" + where).ToString(), "theirs");
    EXPECT_EQ(Scalar("SELECT userId" + where).ToInt32(), 7);  // the owner is never written
    EXPECT_EQ(Scalar("SELECT shared" + where).ToBool(), c.sharedWritten);
    EXPECT_TRUE(saves->DeleteSmartEntrySave(save->id()).ToBool());
    EXPECT_EQ(Count("donor_saved_smartentry WHERE id = " + std::to_string(save->id())), 0);
  }
}

TEST_F(SmartEntryTest, LayoutsAndEntriesAreStoredExactly) { SmartEntryDocumentsKeptWhole(); }

TEST_F(SmartEntryTest, SavedEntriesAreListedInOneStatement) { SavedEntriesAreListedInOneStatement(); }

}  // namespace
// Listing and storing saved entries: the user's own and every shared one, newest first and the
// higher id first on the same date; an entry whose design is gone as a blank entry under its id.
TEST_F(SmartEntryTest, SavedEntriesAreListedAndStoredAsTheyStand) {
  const std::int32_t kept = Design("Gifts"), gone = Design("Old gifts");
  struct Entry {
    std::int32_t owner, design;
    double date;
    bool shared;
  };
  const Entry entries[] = {{7, kept, 45000, false}, {8, kept, 45000, true}, {8, kept, 45001, false}, {7, gone, 45002, false}};
  std::vector<std::int32_t> ids;
  for (const auto& e : entries) {
    user->userId = e.owner;
    auto save = NewSave("  O'Brien's  ");
    save->SetSmartEntryId(e.design);
    save->SetDateEntered(com::Date{e.date});
    save->SetSharedFlag(e.shared);
    ASSERT_TRUE(saves->InsertSmartEntrySave(com::Variant(static_cast<com::IDispatch*>(save.get()))).ToBool()) << LastError();
    ids.push_back(save->id());
  }
  user->userId = 7;
  Sql("DELETE FROM donor_list_batchentry_definitions WHERE id = " + std::to_string(gone));
  EXPECT_EQ(Scalar("SELECT name FROM donor_saved_smartentry WHERE id = " + std::to_string(ids[0])).ToString(), "O'Brien's");

  com::Variant listed = saves->GetSmartEntrySavesByUser(7);
  ASSERT_EQ(com::Get(listed, "Count").ToInt32(), 3) << "another owner's private entry is not listed";
  const std::pair<std::int32_t, std::int32_t> order[] = {{0, ids[3]}, {ids[1], ids[1]}, {ids[0], ids[0]}};
  for (std::int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(com::Get(com::Call(listed, "Item", i + 1), "id").ToInt32(), order[i].first);
    EXPECT_EQ(com::Get(com::Call(listed, "ItemByKey", order[i].second), "id").ToInt32(), order[i].first);
  }
  com::Variant blank = saves->GetSmartEntrySave(999);
  EXPECT_EQ(com::Get(blank, "id").ToInt32(), 0);
  EXPECT_FALSE(com::Get(blank, "IsNew").ToBool());

  // The removed list is the collection's own: it sees a removal made after it was handed out.
  com::Variant removed = com::Get(listed, "DeletedItems");
  com::Call(listed, "Remove", 3);
  EXPECT_EQ(com::Get(removed, "Count").ToInt32(), 1);

  auto undated = NewSave("undated");
  ASSERT_TRUE(saves->InsertSmartEntrySave(com::Variant(static_cast<com::IDispatch*>(undated.get()))).ToBool());
  EXPECT_TRUE(Scalar("SELECT dateEntered FROM donor_saved_smartentry WHERE id = " + std::to_string(undated->id())).IsNull());
  EXPECT_TRUE(saves->DeleteSmartEntrySave(0).ToBool());
  EXPECT_TRUE(saves->DeleteSmartEntrySaves(0).ToBool());
  EXPECT_EQ(Count("donor_saved_smartentry"), 5);
}

}  // namespace donors::writetest
