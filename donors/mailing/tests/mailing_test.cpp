// The mailing lists and the mailing manager over a Jet file from the schema description: the
// records' flags, templates and their order, list saves that clear their flags, the delete of a
// list with its members and aggregate texts in one transaction, membership rules as a table,
// the acknowledgement flags of lists 2 and 4, field definitions and items, the list contents, the
// dialog controllers, and the mailing job with its validation and progress window. Built
// twice: over a Jet file, and (BV_MAILING_PG) over a SQL Server database on the test run's
// PostgreSQL server.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <tuple>

#include "ado/row_reader.h"
#include "com/collection.h"
#include "loopback_server.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "mailing/MailingProcess.h"
#include "mailing_fixture.h"
#include "com/safearray.h"
#include "mailinglists/FieldItems.h"
#include "mailinglists/MailingUtils.h"
#include "../src/Recipients.h"
#include "../src/Sources.h"
#include "procedures/ListItems.h"
#include "procedures/accessors.h"
#include "services/CustomFields.h"

namespace donors::mailing::testing {

using com::Variant;
using mailinglists::ListManage;
using mailinglists::MailingList;

class MailingTest : public MailingFixture {
 protected:
  void SetUp() override {
    MailingFixture::SetUp();
    OpenDocument("Mailing");
  }
  // The dialect's text join for the tests' own statements.
  static std::string Join(const std::string& a, const std::string& b) {
    return kServer ? a + " + '|' + " + b : a + " & '|' & " + b;
  }

  std::int32_t NewList(const std::string& name, std::int32_t order, std::int32_t type = -1, bool visible = true,
                       const std::string& service = "") {
    auto l = com::MakeObject<MailingList>();
    l->isNew = true, l->name = name, l->order = order, l->contentType = type, l->visible = visible;
    l->emailServiceListId = service;
    return lists->InsertMailingList(Variant(l), Variant::Missing(), Variant::Missing());
  }
  std::string Count(const std::string& from) { return Scalar("SELECT Count(*) FROM " + from).ToDisplayString(); }
  bool Add(std::int32_t entity, std::int32_t list, const std::string& guid = "", bool showServiceError = false) {
    Variant handle(showServiceError);
    return mailing->AddToMailingList(Variant(entity), list, Variant(true), handle, Variant(guid));
  }
};

TEST_F(MailingTest, RecordsMarkDirtyOnlyForTheirDataAndTemplatesSortByPaddedOrder) {
  auto list = com::MakeObject<MailingList>();
  EXPECT_FALSE(list->isNew);
  EXPECT_TRUE(list->historyRecord);
  com::Put(Variant(list), "id", 5);
  EXPECT_FALSE(list->isDirty);
  com::Put(Variant(list), "EmailServiceListId", std::string("   "));
  EXPECT_TRUE(list->isDirty);
  EXPECT_FALSE(list->IsEmailServiceList());

  const struct {
    std::int32_t order;
    const char* sort;
  } orders[] = {{0, "000000000000000"}, {7, "000000000000007"}, {-3, "0000000000000-3"}};
  for (const auto& c : orders) {
    MailingTemplate t;
    t.order = c.order;
    EXPECT_EQ(t.SortOrder(), c.sort) << c.order;
  }

  MailingExcludeList x;
  x.Add(Variant("a"), Variant(1));
  x.Add(Variant("A"), Variant(2));
  EXPECT_EQ(x.Count(), 1);
  EXPECT_EQ(x.GetValue(Variant("a")).ToString(), "2");
  EXPECT_TRUE(x.GetValue(Variant("missing")).IsEmpty());
  EXPECT_TRUE(x.GetInitialized().ToBool());
  x.SetFilled(Variant(true));
  x.Clear();
  EXPECT_EQ(x.Count(), 0);
  EXPECT_FALSE(x.GetInitialized().ToBool());
  EXPECT_FALSE(x.GetFilled().ToBool());
}

TEST_F(MailingTest, TemplatesComeWithTheDatabaseAndASecondSaveInsertsNothing) {
  for (std::int32_t id : {1, 16, 17, 18, 19}) {
    Variant t = mailing->GetMailingTemplate(id);
    ASSERT_TRUE(t.IsObject() && !t.IsNothing()) << id;
    EXPECT_EQ(com::Get(t, "FKCategory").ToInt32(), 1);
  }
  EXPECT_EQ(com::Get(mailing->GetMailingTemplate(-2), "Name").ToString(), "Blank Letter");
  EXPECT_TRUE(mailing->GetMailingTemplate(999).IsNothing());

  // New templates go after the highest order of their category.
  Sql("INSERT INTO donor_mailing_template_categories ([value]) VALUES ('Spring')");
  const std::int32_t category = Scalar("SELECT Max(id) FROM donor_mailing_template_categories").ToInt32();
  Sql("INSERT INTO donor_mailing_templates ([name], [type], FKCategory, [order]) VALUES ('x', -1, " +
      std::to_string(category) + ", 5)");
  auto collection = com::MakeObject<MailingTemplates>();
  auto fresh = com::MakeObject<MailingTemplate>();
  fresh->isNew = true, fresh->name = "O'Brien letter", fresh->contentType = -1, fresh->fkCategory = category;
  Variant key(0);
  collection->Add(Variant(fresh), key);
  ASSERT_TRUE(mailing->UpdateMailingTemplates(Variant(collection)));
  EXPECT_FALSE(fresh->isNew);
  EXPECT_FALSE(fresh->isDirty);
  EXPECT_EQ(Scalar("SELECT [order] FROM donor_mailing_templates WHERE id = " + std::to_string(fresh->id)).ToInt32(), 6);
  EXPECT_EQ(Scalar("SELECT [name] FROM donor_mailing_templates WHERE id = " + std::to_string(fresh->id)).ToString(),
            "O'Brien letter");
  const std::string before = Count("donor_mailing_templates");
  ASSERT_TRUE(mailing->UpdateMailingTemplates(Variant(collection)));
  EXPECT_EQ(Count("donor_mailing_templates"), before);
  EXPECT_EQ(Column("SELECT Description FROM history ORDER BY Id"), std::vector<std::string>{"Added letter \"O'Brien letter\""});

  // Listing by type leaves out the receipt templates (the database's "Canadian Gift Receipt" too);
  // hidden ones only when asked. The database's own: the donation and soft-credit thank-you letters.
  Sql("INSERT INTO donor_mailing_templates ([name], [type], listid, [visible]) VALUES ('receipt', 2, 3, " + True() + ")");
  Sql("INSERT INTO donor_mailing_templates ([name], [type], listid, [visible]) VALUES ('hidden', 2, 0, 0)");
  EXPECT_EQ(com::Get(mailing->GetMailingTemplates(Variant(2), Variant::Missing(), Variant::Missing(), Variant::Missing()),
                     "Count").ToInt32(), 2);
  EXPECT_EQ(com::Get(mailing->GetMailingTemplates(Variant(2), Variant::Missing(), Variant(true), Variant::Missing()),
                     "Count").ToInt32(), 3);
}

// The templates' collection answers the keyed collection's members in their order, its
// enumerator by the name NewEnum as well as by the enumerator's DISPID.
TEST_F(MailingTest, TheTemplatesCollectionAnswersItsMembersInOrder) {
  auto collection = com::MakeObject<MailingTemplates>();
  std::vector<std::string> names;
  for (const auto& m : collection->Table().members())
    if (names.empty() || names.back() != m.name) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Add", "Item", "ItemByKey", "SortedItems", "Count", "Remove", "RemoveByKey",
                                             "RemoveAll", "NewEnum", "DeletedItems", "Items", "Move", "MoveByKey", "Sort",
                                             "Direction"}));
  Variant key(0);
  collection->Add(Variant(com::MakeObject<MailingTemplate>()), key);
  const Variant byName = com::Get(Variant(collection), "NewEnum");
  EXPECT_TRUE(byName.IsObject() && !byName.IsNothing());

  // Direction is only kept: the sort goes by the column alone, whatever it holds.
  auto b = com::MakeObject<MailingTemplate>(), a = com::MakeObject<MailingTemplate>();
  b->name = "B", a->name = "A";
  Variant bKey(0), aKey(0);
  collection->Add(Variant(b), bKey);
  collection->Add(Variant(a), aKey);
  com::Put(Variant(collection), "Direction", std::string("DESC"));
  EXPECT_EQ(com::Get(Variant(collection), "Direction").ToString(), "DESC");
  com::Call(Variant(collection), "Sort", std::string("Name"));
  std::vector<std::string> sorted;
  // The sorted array's first slot is empty; the display order follows it.
  com::ForEach(com::Get(Variant(collection), "SortedItems"), [&](const Variant& t) {
    if (t.IsObject()) sorted.push_back(com::Get(t, "Name").ToString());
  });
  EXPECT_EQ(sorted, (std::vector<std::string>{"", "A", "B"}));
  EXPECT_EQ(com::Get(Variant(collection), "Direction").ToString(), "DESC");
}

TEST_F(MailingTest, DefaultTemplatesByContentType) {
  const struct {
    Variant type;
    const char* answer;
  } cases[] = {{Variant(-1), "1"},  {Variant("2"), "16"}, {Variant(4), "17"}, {Variant("5"), "19"},
               {Variant(5), "19"},  {Variant(3), ""},     {Variant(4.5), ""}, {Variant("donors"), ""}};
  for (const auto& c : cases) EXPECT_EQ(mailing->GetDefaultTemplate(c.type, Variant(false)).ToDisplayString(), c.answer);
  // Without the soft-credit letter's setting, soft credits take the donation letter.
  Sql("UPDATE INTERNAL_settings SET settingValue = '' WHERE settingName = 'soft_credit_thankyou_letters_template'");
  EXPECT_EQ(mailing->GetDefaultTemplate(Variant(5), Variant(false)).ToDisplayString(), "16");
  EXPECT_TRUE(Boxes().empty());
  mailing->GetDefaultTemplate(Variant(9), Variant::Missing());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Default Letter: No default template defined for this type"});
}

// Which templates a listing gives, in its order: the type wins over a list and a category, the
// list over a category; a receipt template (list 3) never comes with a type, a hidden one only
// when asked for.
TEST_F(MailingTest, TemplateListingsFilterByTheFirstArgumentGivenAndSortByIt) {
  Sql("DELETE FROM donor_mailing_templates");
  const struct {
    const char* name;
    const char* type;
    const char* listid;
    const char* category;
    const char* order;
    bool visible;
  } rows[] = {{"a", "2", "NULL", "1", "2", true},  {"b", "2", "0", "2", "1", true}, {"c", "2", "3", "1", "3", true},
              {"d", "2", "0", "1", "4", false}, {"e", "-1", "0", "2", "5", true}};
  for (const auto& r : rows)
    Sql(std::string("INSERT INTO donor_mailing_templates ([name], [type], listid, FKCategory, [order], [visible]) VALUES ('") +
        r.name + "', " + r.type + ", " + r.listid + ", " + r.category + ", " + r.order + ", " + (r.visible ? True() : "0") +
        ")");
  const Variant no = Variant::Missing();
  const struct {
    Variant type, list, hidden, category;
    const char* names;
  } cases[] = {
      {Variant(2), no, no, no, "b a"},
      {Variant(2), Variant(3), no, no, "b a"},
      {Variant(2), no, no, Variant(2), "b a"},
      {Variant(2), no, Variant(true), no, "b a d"},
      {no, no, no, Variant(1), "a c"},
      {no, Variant(3), no, Variant(2), "c"},
      {no, no, Variant(true), no, "a c d b e"},
      {no, no, Variant(false), Variant(7), ""},
  };
  for (const auto& c : cases) {
    std::string names;
    com::ForEach(mailing->GetMailingTemplates(c.type, c.list, c.hidden, c.category), [&](const Variant& t) {
      names += (names.empty() ? "" : " ") + com::Get(t, "Name").ToString();
    });
    EXPECT_EQ(names, c.names) << c.type.ToDisplayString() << "/" << c.list.ToDisplayString() << "/"
                              << c.category.ToDisplayString();
  }
  // A Null list id leaves the template's own value.
  const std::int32_t a = Scalar("SELECT id FROM donor_mailing_templates WHERE [name] = 'a'").ToInt32();
  EXPECT_EQ(com::Get(mailing->GetMailingTemplate(a), "ListId").ToInt32(), 0);
  EXPECT_FALSE(com::Get(mailing->GetMailingTemplate(a), "IsDirty").ToBool());
  EXPECT_TRUE(Reports().empty());
}

// An insert writes its history only when asked for, in the words the template's own entry holds
// where it holds any; it leaves the template's id and flags to the caller.
TEST_F(MailingTest, AnInsertsHistoryFollowsTheCallerAndTheTemplatesOwnEntry) {
  auto quiet = com::MakeObject<MailingTemplate>(), worded = com::MakeObject<MailingTemplate>();
  for (auto* t : {quiet.get(), worded.get()}) t->isNew = true, t->contentType = -1, t->fkCategory = 1;
  quiet->name = "Quiet", worded->name = "Worded";
  EXPECT_GT(mailing->InsertMailingTemplate(Variant(quiet), Variant(false)), 0);
  EXPECT_EQ(Count("history"), "0");
  com::Put(com::Get(Variant(worded), "HistoryEntry"), "Description", std::string("Imported the spring letter"));
  const std::int32_t id = mailing->InsertMailingTemplate(Variant(worded), Variant::Missing());
  EXPECT_EQ(Scalar("SELECT [name] FROM donor_mailing_templates WHERE id = " + std::to_string(id)).ToString(), "Worded");
  EXPECT_EQ(Column("SELECT Description FROM history ORDER BY Id"), std::vector<std::string>{"Imported the spring letter"});
  EXPECT_EQ(worded->id, 0);
  EXPECT_TRUE(worded->isNew);
}

TEST_F(MailingTest, AnUpdateLeavesTheFlagsAndATemplateWhoseRowHasGoneIsAFailure) {
  Variant stored = mailing->GetMailingTemplate(16);
  com::Put(stored, "Name", std::string("Thank you, again"));
  ASSERT_TRUE(com::Get(stored, "IsDirty").ToBool());
  EXPECT_TRUE(mailing->UpdateMailingTemplate(stored));
  EXPECT_TRUE(com::Get(stored, "IsDirty").ToBool());
  EXPECT_EQ(Scalar("SELECT [name] FROM donor_mailing_templates WHERE id = 16").ToString(), "Thank you, again");

  Sql("DELETE FROM donor_mailing_templates WHERE id = 16");
  const std::string before = Count("donor_mailing_templates");
  EXPECT_FALSE(mailing->UpdateMailingTemplate(stored));
  EXPECT_EQ(Count("donor_mailing_templates"), before);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back().rfind("Error Source::UpdateMailingTemplate::Either BOF or EOF is True", 0), 0u)
      << Reports().back();
}

// The letter library page asks for the right; the member deletes for any caller.
TEST_F(MailingTest, DeletingATemplateAsksForNoRight) {
  app->security->allowAll = false;
  app->security->allowed = {"mailings/managelists"};
  Variant t = mailing->GetMailingTemplate(16);
  EXPECT_TRUE(mailing->DeleteMailingTemplate(t));
  EXPECT_EQ(Count("donor_mailing_templates WHERE id = 16"), "0");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MailingTest, ANewItemIsATemplateOnlyAndTheTypeIgnoresCase) {
  for (const char* type : {"template", "Template", "TEMPLATE"}) {
    Variant t = mailing->GetNewItem(type);
    ASSERT_TRUE(t.IsObject()) << type;
    EXPECT_TRUE(com::Get(t, "IsNew").ToBool()) << type;
    EXPECT_EQ(com::Get(t, "id").ToInt32(), 0) << type;
  }
  for (const char* type : {"mailing", "", "templates"}) {
    try {
      mailing->GetNewItem(type);
      ADD_FAILURE() << type;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 91) << type;
      EXPECT_EQ(e.description(), "Object variable or With block variable not set") << type;
    }
  }
}

// The delete reads the template by its members' names: any object that has them is deleted by
// its id, with its name in the history entry; Nothing is the member's own reported failure.
TEST_F(MailingTest, ADeleteTakesAnyObjectWithTheTemplatesMembers) {
  auto other = com::MakeObject<MailingList>();
  other->id = 16, other->name = "Thank you";
  EXPECT_TRUE(mailing->DeleteMailingTemplate(Variant(other)));
  EXPECT_EQ(Count("donor_mailing_templates WHERE id = 16"), "0");
  EXPECT_EQ(Column("SELECT Description FROM history WHERE Description LIKE 'Deleted%'"),
            std::vector<std::string>{"Deleted letter \"Thank you\""});
  other->id = 17, other->historyRecord = false;
  EXPECT_TRUE(mailing->DeleteMailingTemplate(Variant(other)));
  EXPECT_EQ(Count("donor_mailing_templates WHERE id = 17"), "0");
  EXPECT_EQ(Count("history WHERE Description LIKE 'Deleted%'"), "1");
  EXPECT_FALSE(mailing->DeleteMailingTemplate(Variant::Nothing()));
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back().rfind("Error Source::DeleteMailingTemplate::", 0), 0u) << Reports().back();
}

// A collection's save: one new, one changed, one unchanged, one changed whose row has gone and
// one removed stored template. The failure is the update's own report and stops nothing.
TEST_F(MailingTest, ACollectionSaveGoesOnPastATemplateThatFails) {
  auto collection = com::MakeObject<MailingTemplates>();
  auto fresh = com::MakeObject<MailingTemplate>();
  fresh->isNew = true, fresh->name = "New one", fresh->contentType = -1, fresh->fkCategory = 1;
  Variant changed = mailing->GetMailingTemplate(16), unchanged = mailing->GetMailingTemplate(17),
          gone = mailing->GetMailingTemplate(18), removed = mailing->GetMailingTemplate(19);
  com::Put(changed, "Name", std::string("Changed"));
  com::Put(gone, "Name", std::string("Gone"));
  Sql("DELETE FROM donor_mailing_templates WHERE id = 18");
  for (const Variant& v : {Variant(fresh), changed, unchanged, gone, removed}) {
    Variant key(com::Get(v, "id").ToInt32());
    collection->Add(v, key);
  }
  const std::string removedName = com::Get(removed, "Name").ToString();
  collection->RemoveByKey(Variant(19), Variant::Missing());
  const std::int32_t before = Scalar("SELECT Count(*) FROM donor_mailing_templates").ToInt32();

  ASSERT_TRUE(mailing->UpdateMailingTemplates(Variant(collection)));
  EXPECT_GT(fresh->id, 19);
  EXPECT_EQ(Count("donor_mailing_templates WHERE id = " + std::to_string(fresh->id) + " AND [name] = 'New one'"), "1");
  EXPECT_EQ(Scalar("SELECT [name] FROM donor_mailing_templates WHERE id = 16").ToString(), "Changed");
  EXPECT_EQ(Count("donor_mailing_templates WHERE id = 19"), "0");
  EXPECT_EQ(Scalar("SELECT Count(*) FROM donor_mailing_templates").ToInt32(), before);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].rfind("Error Source::UpdateMailingTemplate::", 0), 0u) << Reports()[0];
  EXPECT_EQ(Column("SELECT Description FROM history ORDER BY Id"),
            (std::vector<std::string>{"Added letter \"New one\"", "Edited letter \"Changed\"",
                                      "Deleted letter \"" + removedName + "\""}));
}

TEST_F(MailingTest, AnInsertPastTheLastOrderNumberIsAReportedOverflow) {
  Sql("INSERT INTO donor_mailing_templates ([name], [type], FKCategory, [order]) VALUES ('last', -1, 1, 2147483647)");
  auto t = com::MakeObject<MailingTemplate>();
  t->isNew = true, t->name = "after", t->contentType = -1, t->fkCategory = 1;
  EXPECT_EQ(mailing->InsertMailingTemplate(Variant(t), Variant(true)), 0);
  EXPECT_EQ(Count("donor_mailing_templates WHERE [name] = 'after'"), "0");
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "Error Source::InsertMailingTemplate::Overflow");
}

TEST_F(MailingTest, ListSavesClearTheirFlagsAndRepeatedNamesAreTheCallersTest) {
  auto collection = com::MakeObject<mailinglists::MailingLists>();
  Variant made = lists->GetNewList("mailing");
  com::Put(made, "Name", std::string("Board"));
  com::Put(made, "ContentType", -1);
  com::Put(made, "Visible", true);
  Variant key(0);
  collection->Add(made, key);
  EXPECT_EQ(key.ToInt32(), -1);
  ASSERT_TRUE(lists->UpdateMailingLists(Variant(collection)));
  EXPECT_FALSE(com::Get(made, "IsNew").ToBool());
  EXPECT_FALSE(com::Get(made, "IsDirty").ToBool());
  const std::string before = Count("donor_list_mailinglists");
  ASSERT_TRUE(lists->UpdateMailingLists(Variant(collection)));
  EXPECT_EQ(Count("donor_list_mailinglists"), before);

  EXPECT_TRUE(lists->IsDuplicateValue(Variant("Board"), Variant::Missing()));
  EXPECT_FALSE(lists->IsDuplicateValue(Variant("Board"), com::Get(made, "id")));
  EXPECT_TRUE(lists->IsDuplicateValue(Variant("Donor Letters"), Variant::Missing())) << "hidden lists count";

  // The manager itself refuses no repeated name: a second "Board" is stored.
  auto twin = com::MakeObject<MailingList>();
  twin->isNew = true, twin->name = "Board";
  EXPECT_GT(lists->InsertMailingList(Variant(twin), Variant(true), Variant::Missing()), 0);
  EXPECT_EQ(Count("donor_list_mailinglists WHERE [value] = 'Board'"), "2");
  EXPECT_TRUE(Boxes().empty());
  Sql("DELETE FROM donor_list_mailinglists WHERE [value] = 'Board' AND id <> " + com::Get(made, "id").ToDisplayString());

  // A duplicate key the database refuses is told in the box when asked for, in either wording,
  // and reported as a failure of the member otherwise.
  Sql("CREATE UNIQUE INDEX test_unique_list_name ON donor_list_mailinglists ([value])");
  const struct {
    bool insert;
    Variant handle, message;
    const char* box;
  } cases[] = {
      {true, Variant(true), Variant::Missing(),
       "Duplicate Mailing List: The mailing list name 'Board' already exists and was not added.\r\n"
       "It may be hidden or have been added by someone else."},
      {false, Variant(true), Variant("Choose another name."),
       "Duplicate Mailing List: Mailing list name 'Board' - Choose another name."},
      {true, Variant::Missing(), Variant::Missing(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box ? c.box : "not handled");
    const std::size_t boxes = Boxes().size(), reports = Reports().size();
    auto other = com::MakeObject<MailingList>();
    other->name = "Board";
    if (c.insert) {
      EXPECT_EQ(lists->InsertMailingList(Variant(other), c.handle, c.message), 0);
    } else {
      other->name = "Other";
      other->id = lists->InsertMailingList(Variant(other), Variant::Missing(), Variant::Missing());
      ASSERT_GT(other->id, 0);
      other->name = "Board";
      EXPECT_FALSE(lists->UpdateMailingList(Variant(other), c.handle, c.message));
      EXPECT_EQ(Count("donor_list_mailinglists WHERE [value] = 'Other'"), "1");
      Sql("DELETE FROM donor_list_mailinglists WHERE id = " + std::to_string(other->id));
    }
    if (c.box) {
      ASSERT_EQ(Boxes().size(), boxes + 1);
      EXPECT_EQ(Boxes().back(), c.box);
    } else {
      EXPECT_EQ(Boxes().size(), boxes);
      ASSERT_GT(Reports().size(), reports);
      EXPECT_EQ(Reports().back().rfind("Error Source::InsertMailingList::", 0), 0u) << Reports().back();
    }
  }
  EXPECT_EQ(Count("donor_list_mailinglists WHERE [value] = 'Board'"), "1");

  // Only visible lists by default, in order; the hidden built-ins when asked.
  const std::int32_t visibleBefore = com::Get(lists->GetMailingLists(Variant(-1), Variant::Missing(), Variant::Missing(),
                                                                     Variant::Missing()), "Count").ToInt32();
  EXPECT_EQ(visibleBefore, 1);
  EXPECT_EQ(com::Get(lists->GetMailingLists(Variant(-1), Variant(true), Variant::Missing(), Variant::Missing()), "Count")
                .ToInt32(), 2);
}

// The manager asks for no right of its own (the dialog does); the lists that come with the
// program are never deleted.
TEST_F(MailingTest, ListWritesAskNoRightAndBuiltInListsAreRefused) {
  Variant letters = lists->GetMailingList(1000, Variant::Missing());
  ASSERT_TRUE(letters.IsObject() && !letters.IsNothing());
  EXPECT_EQ(com::Get(letters, "Name").ToString(), "Donor Letters");
  for (std::int32_t id : {2, 3, 4, 7, 8, 1000}) EXPECT_FALSE(lists->DeleteMailingList(lists->GetMailingList(id, Variant())));
  EXPECT_EQ(Count("donor_list_mailinglists"), "6");

  app->security->allowAll = false;
  const std::int32_t gala = NewList("Gala", 3);
  EXPECT_GT(gala, 0);
  EXPECT_EQ(Count("donor_list_mailinglists"), "7");
  EXPECT_TRUE(lists->DeleteMailingList(lists->GetMailingList(gala, Variant())));
  EXPECT_EQ(Count("donor_list_mailinglists"), "6");
}

TEST_F(MailingTest, DeletingAListTakesItsMembersAndTheAggregateTextsInOneTransaction) {
  const std::int32_t donor = InsertDonor({{"display", "'Ada Byron'"}});
  const std::int32_t board = NewList("Board", 1), gala = NewList("Spring Gala", 2);
  ASSERT_TRUE(Add(donor, gala));
  ASSERT_TRUE(Add(donor, board));
  ASSERT_TRUE(Add(donor, board, "RUN-GUID"));
  const std::string aggregate = "SELECT " + Join("FKMailingListIdString", "MailingListNameString") +
                                " FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(donor);
  EXPECT_EQ(Scalar(aggregate).ToString(),
            "~" + std::to_string(board) + "~~" + std::to_string(gala) + "~|Board, Spring Gala");

  // A failure after the members went takes everything back.
  app->document->failOn = "DELETE FROM donor_list_mailinglists";
  EXPECT_FALSE(lists->DeleteMailingList(lists->GetMailingList(board, Variant())));
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = " + std::to_string(board)), "2");
  EXPECT_EQ(Count("donor_list_mailinglists WHERE id = " + std::to_string(board)), "1");
  app->document->failOn.clear();

  ASSERT_TRUE(lists->DeleteMailingList(lists->GetMailingList(board, Variant())));
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = " + std::to_string(board)), "0");
  EXPECT_EQ(Scalar(aggregate).ToString(), "~" + std::to_string(gala) + "~|Spring Gala");
  EXPECT_EQ(Column("SELECT Description FROM history WHERE Description LIKE 'Deleted%'"),
            std::vector<std::string>{"Deleted mailing list \"Board\""});
}

// The donor lists a kind of list answers, in order; new items' keys; the sort by Order as
// numbers or as texts; and a save of an emptied collection deleting every list it held.
TEST_F(MailingTest, ListKindsKeysSortsAndAnEmptiedCollection) {
  const std::int32_t appeal = NewList("Appeal", 10), board = NewList("Board", 2);
  NewList("Service", 5, -1, true, "svc-1");
  const std::int32_t hidden = NewList("Hidden", 1, -1, false);
  const auto names = [](const Variant& lists) {
    std::vector<std::string> out;
    com::ForEach(lists, [&](const Variant& l) { out.push_back(com::Get(l, "Name").ToString()); });
    return out;
  };
  using Names = std::vector<std::string>;
  const struct {
    Variant hidden, kinds;
    Names listed;
  } cases[] = {
      {Variant::Missing(), Variant::Missing(), {"Board", "Service", "Appeal"}},
      {Variant(false), Variant("alllists"), {"Board", "Service", "Appeal"}},
      {Variant(false), Variant("excluderegularlists"), {"Service"}},
      {Variant(false), Variant("excludeemailservicelists"), {"Board", "Appeal"}},
      {Variant(false), Variant("ExcludeRegularLists"), {"Board", "Service", "Appeal"}},
      {Variant(false), Variant("sometimes"), {"Board", "Service", "Appeal"}},
      {Variant(true), Variant::Missing(), {"Hidden", "Board", "Service", "Appeal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kinds.IsMissing() ? std::string("(none)") : c.kinds.ToString());
    Names got = names(lists->GetMailingLists(Variant(-1), c.hidden, c.kinds, Variant::Missing()));
    // The hidden built-in "Donor Letters" comes with the hidden lists, at its own place.
    const bool withHidden = c.hidden.IsBool() && c.hidden.ToBool();
    EXPECT_EQ(std::erase(got, std::string("Donor Letters")), withHidden ? 1u : 0u);
    EXPECT_EQ(got, c.listed);
  }

  auto collection = com::MakeObject<mailinglists::MailingLists>();
  for (std::int32_t expected : {-1, -2, -3}) {
    Variant key(0);
    collection->Add(lists->GetNewList("MAILING"), key);
    EXPECT_EQ(key.ToInt32(), expected);
  }

  const Variant loaded = lists->GetMailingLists(Variant(-1), Variant::Missing(), Variant::Missing(), Variant::Missing());
  auto* sorted = dynamic_cast<mailinglists::MailingLists*>(loaded.RawDispatch());
  ASSERT_NE(sorted, nullptr);
  for (const auto& [numeric, order] : {std::pair{true, Names{"Board", "Service", "Appeal"}},
                                       std::pair{false, Names{"Appeal", "Board", "Service"}}}) {
    Variant property("Order"), keyField = Variant::Missing(), compare(numeric);
    sorted->SortCollection(Variant::Missing(), property, keyField, compare);
    EXPECT_EQ(names(loaded), order) << numeric;
  }

  const Variant stored = lists->GetMailingLists(Variant(-1), Variant::Missing(), Variant::Missing(), Variant::Missing());
  com::Call(stored, "RemoveAll");
  ASSERT_TRUE(lists->UpdateMailingLists(stored));
  EXPECT_EQ(Count("donor_list_mailinglists WHERE id IN (" + std::to_string(appeal) + ", " + std::to_string(board) + ")"), "0");
  EXPECT_EQ(Count("donor_list_mailinglists WHERE [value] = 'Service'"), "0");
  EXPECT_EQ(Count("donor_list_mailinglists WHERE id = " + std::to_string(hidden)), "1");
}

// A single insert or update leaves the caller's list as it was; a failed delete still marks it
// new; a collection save that fails names the member whose write failed.
TEST_F(MailingTest, ListWritesLeaveTheObjectAndNameTheFailingMember) {
  auto single = com::MakeObject<MailingList>();
  single->isNew = true, single->isDirty = true, single->name = "Board", single->contentType = -1;
  const std::int32_t board = lists->InsertMailingList(Variant(single), Variant::Missing(), Variant::Missing());
  ASSERT_GT(board, 0);
  EXPECT_EQ(single->id, 0);
  EXPECT_TRUE(single->isNew && single->isDirty);
  single->id = board, single->isNew = false;
  ASSERT_TRUE(lists->UpdateMailingList(Variant(single), Variant::Missing(), Variant::Missing()));
  EXPECT_TRUE(single->isDirty);

  app->document->failOn = "DELETE FROM donor_list_mailinglists";
  EXPECT_FALSE(lists->DeleteMailingList(Variant(single)));
  EXPECT_TRUE(single->isNew);
  app->document->failOn.clear();

  const struct {
    bool stored;
    std::string failOn, report;
  } cases[] = {
      {false, "INSERT INTO donor_list_mailinglists", "Error Source::InsertMailingList::"},
      {true, "UPDATE donor_list_mailinglists", "Error Source::UpdateMailingList::"},
  };
  std::int32_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const std::size_t reported = Reports().size();
    auto collection = com::MakeObject<mailinglists::MailingLists>();
    auto l = com::MakeObject<MailingList>();
    l->name = "Elsewhere", l->contentType = -1, l->isDirty = true;
    if (c.stored)
      l->id = NewList("Other " + std::to_string(++n), 5);
    else
      l->isNew = true;
    Variant key(0);
    collection->Add(Variant(l), key);
    app->document->failOn = c.failOn, app->document->seen = 0;
    const std::string before = Count("donor_list_mailinglists");
    EXPECT_FALSE(lists->UpdateMailingLists(Variant(collection)));
    app->document->failOn.clear();
    EXPECT_EQ(Count("donor_list_mailinglists"), before);
    ASSERT_EQ(Reports().size(), reported + 1);
    EXPECT_EQ(Reports().back().rfind(c.report, 0), 0u) << Reports().back();
  }
}

// Given no list, an insert or update stores nothing and answers 0 or False without a word; a
// delete reports its failure; an object that is no mailing list is reported by each.
TEST_F(MailingTest, AWriteGivenNoListStoresNothing) {
  const Variant stranger(com::MakeObject<benivo::ListItem>());
  const struct {
    Variant list;
    bool reported;
  } cases[] = {{Variant::Nothing(), false}, {Variant(), false}, {Variant::Missing(), false}, {stranger, true}};
  const std::string before = Count("donor_list_mailinglists");
  const std::size_t boxes = Boxes().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported ? "another object" : "no list");
    const std::size_t reported = Reports().size();
    EXPECT_EQ(lists->InsertMailingList(c.list, Variant(true), Variant::Missing()), 0);
    EXPECT_FALSE(lists->UpdateMailingList(c.list, Variant(true), Variant::Missing()));
    EXPECT_EQ(Reports().size(), reported + (c.reported ? 2 : 0));
    EXPECT_FALSE(lists->DeleteMailingList(c.list));
    ASSERT_EQ(Reports().size(), reported + (c.reported ? 3 : 1));
    EXPECT_EQ(Reports().back().rfind("Error Source::DeleteMailingList::", 0), 0u) << Reports().back();
  }
  EXPECT_EQ(Count("donor_list_mailinglists"), before);
  EXPECT_EQ(Boxes().size(), boxes);
}

// A donor's aggregate row holds every visible donor list it is on: all the ids, and the names as
// far as they fit in 255 characters (a name that does not fit is left out, a later shorter one
// still goes in). Hidden lists, lists of other kinds (content types 0 and 2) and a run's rows
// are left out; a second refresh leaves the one row as it was.
TEST_F(MailingTest, AggregateTextsKeepVisibleDonorListsWithinTheNamesWidth) {
  const std::string l200(200, 'L'), m100(100, 'M'), n255(255, 'N');
  const struct {
    std::vector<std::string> names;
    std::string shown;
  } cases[] = {{{"Board", "Spring Gala"}, "Board, Spring Gala"},
               {{l200, m100, "Short"}, l200 + ", Short"},
               {{n255, "A"}, n255},
               {{}, ""}};
  std::int32_t order = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::int32_t donor = InsertDonor({{"display", "'Ada Byron'"}});
    std::string ids;
    for (const std::string& name : c.names) {
      const std::int32_t list = NewList(name, ++order);
      ASSERT_TRUE(Add(donor, list));
      ids += "~" + std::to_string(list) + "~";
    }
    const std::int32_t hidden = NewList("Hidden " + std::to_string(order), ++order, -1, false);
    const std::int32_t other = NewList("Other " + std::to_string(order), ++order, 0);
    const std::int32_t gifts = NewList("Gifts " + std::to_string(order), ++order, 2);
    ASSERT_TRUE(Add(donor, hidden));
    for (std::int32_t l : {other, gifts})
      Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(l) + ", " +
          std::to_string(donor) + ", '')");
    if (!c.names.empty()) ASSERT_TRUE(Add(donor, NewList("Run " + std::to_string(order), ++order), "RUN-GUID"));
    ASSERT_TRUE(lists->UpdateDonorMailingListsAggregates(donor));
    ASSERT_TRUE(lists->UpdateDonorMailingListsAggregates(donor));
    const std::string row = " FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(donor);
    EXPECT_EQ(Count("donor_ext_aggregates WHERE FKDonorId = " + std::to_string(donor)), "1");
    EXPECT_EQ(Scalar("SELECT FKMailingListIdString" + row).ToString(), ids);
    EXPECT_EQ(Scalar("SELECT MailingListNameString" + row).ToString(), c.shown);
    EXPECT_EQ(com::Get(lists->GetDonorMailingLists(Variant(donor)), "Count").ToInt32(),
              static_cast<std::int32_t>(c.names.size()));
  }
  EXPECT_EQ(com::Get(lists->GetDonorMailingLists(Variant(99999)), "Count").ToInt32(), 0);
}

// A refresh whose insert fails for another reason than an existing row tells the database's words
// alone, leaves the row as it was and still answers True.
TEST_F(MailingTest, AFailedAggregateInsertIsToldAndTheRowIsLeftAsItWas) {
  const std::int32_t donor = InsertDonor({{"display", "'Ada Byron'"}});
  ASSERT_TRUE(Add(donor, NewList("Board", 1)));
  ASSERT_TRUE(lists->UpdateDonorMailingListsAggregates(donor));
  const std::string row = " FROM donor_ext_aggregates WHERE FKDonorId = " + std::to_string(donor);
  const std::string before = Scalar("SELECT FKMailingListIdString" + row).ToString();
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(NewList("Spring Gala", 2)) +
      ", " + std::to_string(donor) + ", '')");
  const std::size_t reported = Reports().size();
  app->document->failOn = "INSERT INTO donor_ext_aggregates", app->document->seen = 0;
  EXPECT_TRUE(lists->UpdateDonorMailingListsAggregates(donor));
  app->document->failOn.clear();
  ASSERT_EQ(Reports().size(), reported + 1);
  EXPECT_EQ(Reports().back().rfind("An injected failure at: INSERT INTO donor_ext_aggregates", 0), 0u) << Reports().back();
  EXPECT_EQ(Scalar("SELECT FKMailingListIdString" + row).ToString(), before);
  EXPECT_EQ(Scalar("SELECT MailingListNameString" + row).ToString(), "Board");
}

// The lists the loaders answer, checked against statements of the test's own on lists of several
// kinds (accented names, hidden and e-mail service lists, pledges and gifts) whose members are
// kept under several list GUIDs: the same lists in the same order, each with all of its rows.
TEST_F(MailingTest, ListLoadersAnswerWhatTheTablesHold) {
  const auto list = [&](const std::string& name, std::int32_t order, std::int32_t type, bool visible,
                        const std::string& service, std::int32_t templ) {
    auto l = com::MakeObject<MailingList>();
    l->isNew = true, l->name = name, l->order = order, l->contentType = type, l->visible = visible;
    l->emailServiceListId = service, l->fkTemplate = templ;
    return lists->InsertMailingList(Variant(l), Variant::Missing(), Variant::Missing());
  };
  const std::int32_t gala = list("\xC5\x8Ckawa Gala", 12, -1, true, "", 16);
  const std::int32_t friends = list("Zo\xC3\xAB's Friends", 4, -1, false, "", 16);
  const std::int32_t pledges = list("Pledges due 29 February", 9, 4, true, "", 17);
  list("Spring Appeal \xE2\x80\x94 service", 6, -1, true, "svc-9", 16);
  list("Gifts", 1, 2, true, "", 17);
  const std::int32_t ada = InsertDonor({{"display", "'Ada Byron'"}}), bo = InsertDonor({{"display", "'Bo Brown'"}});
  for (const auto& [member, at, guid] : {std::tuple{ada, gala, ""}, std::tuple{ada, gala, "RUN-1"},
                                         std::tuple{bo, gala, "RUN-2"}, std::tuple{bo, friends, ""},
                                         std::tuple{ada, pledges, ""}, std::tuple{bo, pledges, "RUN-1"}})
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(at) + ", " +
        std::to_string(member) + ", '" + guid + "')");

  // "<id>/<member rows>" of each list, in the collection's order.
  const auto loaded = [](const Variant& got) {
    std::vector<std::string> out;
    com::ForEach(got, [&](const Variant& l) {
      out.push_back(com::Get(l, "id").ToDisplayString() + "/" + com::Get(l, "TotalCount").ToDisplayString());
    });
    return out;
  };
  const auto expected = [&](const std::string& where) {
    std::vector<std::string> out;
    for (const std::string& id : Column("SELECT id FROM donor_list_mailinglists" + where + " ORDER BY [order], id"))
      out.push_back(id + "/" + Count("donor_mailing_lists WHERE FKListId = " + id));
    return out;
  };
  const std::string visible = " visible = " + True();
  const struct {
    Variant type, hidden, kinds;
    std::string where;
  } cases[] = {
      {Variant::Missing(), Variant::Missing(), Variant::Missing(), " WHERE" + visible},
      {Variant::Missing(), Variant(true), Variant::Missing(), ""},
      {Variant(-1), Variant(true), Variant("excludeemailservicelists"), " WHERE ContentType = -1 AND emailservicelistid = ''"},
      {Variant(-1), Variant(false), Variant("excluderegularlists"),
       " WHERE ContentType = -1 AND" + visible + " AND emailservicelistid <> ''"},
      {Variant(4), Variant::Missing(), Variant("alllists"), " WHERE ContentType = 4 AND" + visible},
      {Variant(2), Variant(true), Variant("unknown"), " WHERE ContentType = 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::vector<std::string> want = expected(c.where);
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(loaded(lists->GetMailingLists(c.type, c.hidden, c.kinds, Variant::Missing())), want);
  }
  for (const std::int32_t templ : {16, 17}) {
    SCOPED_TRACE(templ);
    std::vector<std::string> got = loaded(lists->GetTemplateMailingLists(templ)),
                             want = expected(" WHERE FKtemplate = " + std::to_string(templ));
    EXPECT_FALSE(want.empty());
    std::sort(got.begin(), got.end()), std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(com::Get(lists->GetMailingList(gala, Variant::Missing()), "TotalCount").ToInt32(), 3);
  EXPECT_EQ(com::Get(lists->GetMailingList(gala, Variant(false)), "TotalCount").ToInt32(), 0);
}

// A database brought up from an older schema keys its memberships by list, record and GUID and
// has no id column of its own there: a donor's lists and their member counts read all the same.
TEST_F(MailingTest, ADonorsListsReadWhereMembershipsAreKeyedWithoutAnId) {
  Sql("DROP TABLE donor_mailing_lists");
  Sql("CREATE TABLE donor_mailing_lists (FKListId INTEGER NOT NULL, FKContentId INTEGER NOT NULL, ListGuid "
      "VARCHAR(255) NOT NULL DEFAULT '', CONSTRAINT PrimaryKey PRIMARY KEY (FKListId, FKContentId, ListGuid))");
  const std::int32_t ada = InsertDonor({{"display", "'Ada Byron'"}}), bo = InsertDonor({{"display", "'Bo Brown'"}});
  const std::int32_t board = NewList("Board", 1), gala = NewList("Spring Gala", 2);
  for (const auto& [donor, list] : {std::pair{ada, board}, std::pair{bo, board}, std::pair{ada, gala}})
    Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(list) + ", " +
        std::to_string(donor) + ", '')");
  const Variant mine = lists->GetDonorMailingLists(Variant(ada));
  ASSERT_TRUE(mine.IsObject()) << "the donor's lists were not read";
  ASSERT_EQ(com::Get(mine, "Count").ToInt32(), 2);
  std::vector<std::string> read;
  for (std::int32_t i = 1; i <= 2; ++i) {
    const Variant list = com::Call(mine, "Item", i);
    read.push_back(com::Get(list, "Name").ToString() + "/" + std::to_string(com::Get(list, "TotalCount").ToInt32()));
  }
  EXPECT_EQ(read, (std::vector<std::string>{"Board/2", "Spring Gala/1"}));
}

// Without the memberships table both members report the failure under their own names: the read
// answers Nothing and the refresh False.
TEST_F(MailingTest, ADonorsListsThatCannotBeReadAnswerNothing) {
  const std::int32_t ada = InsertDonor({{"display", "'Ada Byron'"}});
  Sql("DROP TABLE donor_mailing_lists");
  EXPECT_TRUE(lists->GetDonorMailingLists(Variant(ada)).IsNothing());
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back().rfind("Error Source::GetDonorMailingLists::", 0), 0u) << Reports().back();
  EXPECT_FALSE(lists->UpdateDonorMailingListsAggregates(ada));
  EXPECT_EQ(Reports().back().rfind("Error Source::UpdateDonorMailingListsAggregates::", 0), 0u) << Reports().back();
}

// A list loader that fails reports it, last, under its own name and answers Nothing.
TEST_F(MailingTest, ListLoadersThatFailAnswerNothing) {
  Sql("DROP TABLE donor_mailing_lists");
  const struct {
    const char* member;
    std::function<Variant()> load;
  } cases[] = {
      {"GetMailingLists", [&] { return lists->GetMailingLists(Variant(-1), Variant(true), Variant::Missing(), Variant::Missing()); }},
      {"GetTemplateMailingLists", [&] { return lists->GetTemplateMailingLists(1); }},
      {"GetMailingList", [&] { return lists->GetMailingList(1000, Variant::Missing()); }},
  };
  for (const auto& c : cases) {
    const std::size_t reported = Reports().size();
    EXPECT_TRUE(c.load().IsNothing()) << c.member;
    ASSERT_GT(Reports().size(), reported) << c.member;
    EXPECT_EQ(Reports().back().rfind(std::string("Error Source::") + c.member + "::", 0), 0u) << Reports().back();
  }
}

TEST_F(MailingTest, MembershipRules) {
  // Individuals, as the donor's save leaves every row with a profile.
  const std::int32_t withMail = InsertDonor({{"display", "'Ada Byron'"}, {"profile", "0"}});
  Sql("UPDATE donor_donors SET FKEmail = " + std::to_string(InsertEmail(withMail, "Home", "ada@example.org")) +
      " WHERE id = " + std::to_string(withMail));
  const std::int32_t noMail = InsertDonor({{"display", "'Bo Nomail'"}, {"profile", "0"}});
  const std::int32_t plain = NewList("Board", 1), service = NewList("Newsletter", 2, -1, true, "svc-17");
  // Bo already in the service list under a run's GUID (put there before the service was bound).
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(service) + ", " +
      std::to_string(noMail) + ", 'RUN-0')");
  const struct {
    const char* what;
    std::int32_t donor, list;
    const char* guid;
    bool show, added, refused;
    const char* box;
  } cases[] = {
      {"first add", noMail, plain, "", false, true, false, nullptr},
      {"again under the same GUID", noMail, plain, "", false, false, false,
       "Add to Mailing List: This donor/donation is already in the mailing list you have selected"},
      {"again under a run's GUID", noMail, plain, "RUN-1", false, true, false, nullptr},
      {"a primary address under a run's GUID", withMail, service, "RUN-9", false, true, false, nullptr},
      {"a member under another GUID is not checked again", noMail, service, "RUN-2", true, true, false, nullptr},
      {"a primary address, already a member", withMail, service, "", false, true, false, nullptr},
      {"list 0 takes the row unchecked", withMail, 0, "", false, true, false, nullptr},
      {"entity 0 takes the row unchecked", 0, service, "", true, true, false, nullptr},
  };
  const std::int32_t newcomer = InsertDonor({{"display", "'Cy Nomail'"}, {"profile", "0"}});
  for (const auto& c : cases) {
    app->shell->messageBoxes.clear();
    Variant handle(c.show);
    EXPECT_EQ(mailing->AddToMailingList(Variant(c.donor), c.list, Variant::Missing(), handle, Variant(c.guid)), c.added)
        << c.what;
    EXPECT_EQ(Boxes(), c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(handle.ToBool(), c.refused) << c.what;
  }
  // A new member of the service list without a primary address is refused, with the message when asked.
  for (const bool show : {false, true}) {
    app->shell->messageBoxes.clear();
    Variant handle(show);
    EXPECT_FALSE(mailing->AddToMailingList(Variant(newcomer), service, Variant::Missing(), handle, Variant("")));
    EXPECT_TRUE(handle.ToBool());
    EXPECT_EQ(Boxes(), show ? std::vector<std::string>{"Add to Mailing List: Cy Nomail does not have a primary email and "
                                                       "cannot be added to the Newsletter mailing list."}
                            : std::vector<std::string>{});
  }
  // A list that is not there has no e-mail binding to ask for: the missing object is reported.
  {
    Variant handle(false);
    EXPECT_FALSE(mailing->AddToMailingList(Variant(newcomer), 987654, Variant::Missing(), handle, Variant("")));
    EXPECT_EQ(Reports().back(), "Error Source::AddToMailingList::Object variable or With block variable not set");
  }
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKContentId = " + std::to_string(newcomer)), "0");
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 0"), "1");
  EXPECT_TRUE(mailing->IsInMailingList(Variant(noMail), plain));
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKContentId = " + std::to_string(noMail)), "4");
  EXPECT_FALSE(Scalar("SELECT mailinglistdatelastupdate FROM donor_donors WHERE id = " + std::to_string(withMail)).IsNull());
  // Only a new member of a service list is stamped.
  EXPECT_TRUE(Scalar("SELECT mailinglistdatelastupdate FROM donor_donors WHERE id = " + std::to_string(noMail)).IsNull());
  EXPECT_TRUE(mailing->IsInEmailServiceMailingList(Variant(withMail)));
  EXPECT_FALSE(mailing->IsInEmailServiceMailingList(Variant(newcomer)));

  // An e-mail-service list is never emptied in one call; an ordinary list keeps the runs' rows.
  EXPECT_FALSE(mailing->RemoveFromMailingList(Variant::Missing(), Variant(service), Variant::Missing()));
  EXPECT_EQ(Reports().back(), "Error Source::RemoveFromMailingList::Donor id is required when deleting from Email Service list");
  ASSERT_TRUE(mailing->RemoveFromMailingList(Variant::Missing(), Variant(plain), Variant::Missing()));
  EXPECT_EQ(Column("SELECT ListGuid FROM donor_mailing_lists WHERE FKListId = " + std::to_string(plain)),
            std::vector<std::string>{"RUN-1"});
  // A list that is not there: the missing object is reported and no row goes, with or without an entity.
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (987654, " + std::to_string(noMail) + ", '')");
  for (const Variant& entity : {Variant(noMail), Variant::Missing()}) {
    EXPECT_FALSE(mailing->RemoveFromMailingList(entity, Variant(987654), Variant::Missing()));
    EXPECT_EQ(Reports().back(), "Error Source::RemoveFromMailingList::Object variable or With block variable not set");
  }
  EXPECT_EQ(Count("donor_mailing_lists WHERE FKListId = 987654"), "1");
}

// Only primary addresses count, on both sides; the donor asked about is left out.
TEST_F(MailingTest, OtherDonorsWithTheDonorsAddress) {
  auto donor = [&](const char* name, const char* address, bool primary) {
    const std::int32_t id = InsertDonor({{"display", std::string("'") + name + "'"}, {"profile", "0"}});
    const std::int32_t email = InsertEmail(id, "Home", address);
    if (primary) Sql("UPDATE donor_donors SET FKEmail = " + std::to_string(email) + " WHERE id = " + std::to_string(id));
    return id;
  };
  const std::int32_t ada = donor("Ada", "home@example.org", true), ben = donor("Ben", "home@example.org", true);
  donor("Cy", "home@example.org", false);
  const std::int32_t dot = donor("Dot", "dot@example.org", false);
  auto ids = [&](const Variant& answer) {
    std::vector<std::int32_t> out;
    auto* items = dynamic_cast<benivo::ListItems*>(answer.IsObject() ? answer.RawDispatch() : nullptr);
    if (!items) return std::vector<std::int32_t>{-1};
    for (std::int32_t i = 1; i <= items->Count(); ++i) out.push_back(com::Get(items->Item(Variant(i)), "id").ToInt32());
    return out;
  };
  const struct {
    const char* what;
    std::int32_t donor;
    const char* email;
    std::vector<std::int32_t> others;
  } cases[] = {
      {"the donor's own primary address", ada, "", {ben}},
      {"the other side", ben, "", {ada}},
      {"an address given", dot, "home@example.org", {ada, ben}},
      {"an address given, the donor among its holders", ada, "home@example.org", {ben}},
      {"no primary address", dot, "", {}},
      {"an address nobody holds as primary", ada, "dot@example.org", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(mailing->GetOtherDonorsWithDonorEmail(Variant(c.donor), Variant(c.email))), c.others) << c.what;
}

TEST_F(MailingTest, AServiceListIsNamedWithItsServiceOnlyWhileTheIntegrationIsActive) {
  const std::int32_t id = NewList("Newsletter", 1, -1, true, "svc-17");
  EXPECT_EQ(com::Get(lists->GetMailingList(id, Variant()), "NameWithEmailService").ToString(), "Newsletter");
  doc->SetSetting("email_service_name", Variant("ConstantContact"));
  EXPECT_EQ(com::Get(lists->GetMailingList(id, Variant()), "NameWithEmailService").ToString(),
            "Newsletter (Constant Contact)");
  EXPECT_TRUE(Reports().empty());
}

// The service follows the active integration, else the session's pick (without regard to case),
// and is made again only when the wanted service changes; its members answer for it, the
// account's password to the caller who asks. MailChimp has no account and no key.
TEST_F(MailingTest, TheServiceFollowsTheIntegrationOrThePick) {
  app->provider->emailServiceUser = "office@example.org";
  app->provider->emailServicePassword = "s3cret";
  const struct {
    const char* setting;
    const char* picked;
    const char* classType;
    const char* description;
    const char* user;
    const char* password;
  } cases[] = {{"constantcontact", "MailChimp", "ConstantContact", "Constant Contact", "office@example.org", "s3cret"},
               {"", "MailChimp", "MailChimp", "MailChimp", "", ""},
               {"", "CONSTANTCONTACT", "ConstantContact", "Constant Contact", "office@example.org", "s3cret"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + "/" + c.picked);
    doc->SetSetting("email_service_name", Variant(std::string(c.setting)));
    app->session->values["selected-emailservice-provider-key"] = Variant(c.picked);
    auto manage = com::MakeObject<mailinglists::EmailServiceManage>();
    const Variant m(manage);
    EXPECT_EQ(com::Get(m, "IsIntegrationActive").ToBool(), *c.setting != 0);
    EXPECT_EQ(com::Get(m, "ClassType").ToString(), c.classType);
    EXPECT_EQ(com::Get(m, "Description").ToString(), c.description);
    EXPECT_EQ(com::Get(m, "UserName").ToString(), c.user);
    EXPECT_EQ(com::Get(m, "Password").ToString(), c.password);
  }
  auto manage = com::MakeObject<mailinglists::EmailServiceManage>();
  const Variant m(manage);
  // With nothing picked, or a name of neither service, there is no service object to read.
  for (const char* picked : {"", "Other"}) {
    app->session->values["selected-emailservice-provider-key"] = Variant(picked);
    try {
      com::Get(m, "ClassType");
      ADD_FAILURE() << "no service: " << picked;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 91) << picked;
      EXPECT_EQ(e.description(), "Object variable or With block variable not set");
    }
  }
  // The service object is made once per pick: its account is read when it is made, so a
  // change of the stored account shows only after the pick has changed and come back.
  app->session->values["selected-emailservice-provider-key"] = Variant("ConstantContact");
  EXPECT_EQ(com::Get(m, "ClassType").ToString(), "ConstantContact");
  app->provider->emailServiceUser = "events@example.org";
  EXPECT_EQ(com::Get(m, "UserName").ToString(), "office@example.org");
  app->session->values["selected-emailservice-provider-key"] = Variant("MailChimp");
  EXPECT_EQ(com::Get(m, "ClassType").ToString(), "MailChimp");
  app->session->values["selected-emailservice-provider-key"] = Variant("ConstantContact");
  EXPECT_EQ(com::Get(m, "UserName").ToString(), "events@example.org");
  app->provider->emailServiceUser = "office@example.org";
  // MailChimp has no key: the member is not there.
  app->session->values["selected-emailservice-provider-key"] = Variant("MailChimp");
  const Variant chimp(com::CreateObject("Donors.MailChimpManage"));
  EXPECT_NE(dynamic_cast<mailinglists::MailChimpManage*>(chimp.RawDispatch()), nullptr);
  for (const Variant& asked : {m, chimp}) {
    try {
      com::Call(asked, "GetApiKey");
      ADD_FAILURE() << "a key from MailChimp";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 438);
    }
  }
  // A service object written by the caller keeps both of its account's fields.
  const Variant contact(com::CreateObject("Donors.ConstantContactManage"));
  EXPECT_NE(dynamic_cast<mailinglists::ConstantContactManage*>(contact.RawDispatch()), nullptr);
  EXPECT_EQ(com::Get(contact, "ClassType").ToString() + "/" + com::Get(contact, "Description").ToString(),
            "ConstantContact/Constant Contact");
  com::Put(contact, "UserName", std::string("gala@example.org"));
  EXPECT_EQ(com::Get(contact, "Password").ToString(), "s3cret");
  com::Put(contact, "Password", std::string("n3w"));
  EXPECT_EQ(com::Get(contact, "UserName").ToString() + " " + com::Get(contact, "Password").ToString(), "gala@example.org n3w");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MailingTest, FieldItemsStayInTheirListsTable) {
  const auto addNew = [&](const Variant& collection, const char* name, bool visible) {
    Variant fresh = lists->GetNewFieldItem("lettercategories", Variant::Missing());
    com::Put(fresh, "Value", std::string(name));
    com::Put(fresh, "Visible", visible);
    Variant key(0);
    com::Call(collection, "Add", fresh, com::Ref(key));
  };
  // A page that points an item at another table is refused before any statement.
  Variant item = lists->GetNewFieldItem("lettercategories", Variant::Missing());
  EXPECT_EQ(com::Get(item, "ObjectTable").ToString(), "donor_mailing_template_categories");
  com::Put(item, "Value", std::string("Appeals"));
  com::Put(item, "ObjectTable", std::string("donor_donors; DROP TABLE donor_gifts"));
  const std::size_t before = app->document->statements.size();
  EXPECT_FALSE(lists->UpdateFieldItem(item));
  EXPECT_EQ(app->document->statements.size(), before);
  ASSERT_FALSE(Reports().empty());
  EXPECT_NE(Reports().back().find("is not the table of the list"), std::string::npos);
  EXPECT_THROW(lists->GetFieldItems("lettercategories", Variant("donor_donors"), Variant::Missing()), com::ComError);

  // Blanks only are stored as the empty name; a removed name can come back in the same save.
  auto collection = lists->GetFieldItems("lettercategories", Variant::Missing(), Variant(true));
  ASSERT_EQ(com::Get(collection, "Count").ToInt32(), 5);
  Variant first = com::Call(collection, "Item", 1);
  EXPECT_EQ(com::Get(first, "Value").ToString(), "Welcome Letters");
  com::Call(collection, "RemoveByKey", com::Get(first, "id"), Variant::Missing());
  for (const char* name : {"Welcome Letters", "   "}) addNew(collection, name, true);
  lists->UpdateFieldItems(collection);
  EXPECT_EQ(Column("SELECT [value] FROM donor_mailing_template_categories ORDER BY id"),
            (std::vector<std::string>{"Uncategorized", "Thank-You Letters", "Receipts", "Archived Letters", "Welcome Letters",
                                      ""}));
  EXPECT_EQ(com::Call(lists->GetFieldItems("lettercategories", Variant::Missing(), Variant::Missing()), "ToString",
                      Variant::Missing()).ToString(),
            "Welcome Letters, , Thank-You Letters, Receipts, Uncategorized, Archived Letters");

  // A second item of an existing name meets the unique index.
  Variant twin = lists->GetNewFieldItem("lettercategories", Variant::Missing());
  com::Put(twin, "Value", std::string("Uncategorized"));
  EXPECT_FALSE(lists->UpdateFieldItem(twin));
  EXPECT_EQ(Boxes().back(), "Duplicate Name: Item 'Uncategorized' - There was an error saving this item because a "
                            "duplicate name was found.");

  // In a collection's save the duplicate is told and the next item still goes in; a hidden item
  // is listed only when hidden ones are asked for.
  auto more = lists->GetFieldItems("lettercategories", Variant::Missing(), Variant(true));
  const std::size_t boxes = Boxes().size();
  for (const char* name : {"Uncategorized", "Appeals"}) addNew(more, name, false);
  lists->UpdateFieldItems(more);
  EXPECT_EQ(Boxes().size(), boxes + 1);
  EXPECT_EQ(Count("donor_mailing_template_categories WHERE [value] = 'Appeals'"), "1");
  const auto listed = [&](const Variant& hidden) {
    return com::Call(lists->GetFieldItems("lettercategories", Variant::Missing(), hidden), "ToString", Variant::Missing())
        .ToString();
  };
  EXPECT_EQ(listed(Variant::Missing()).find("Appeals"), std::string::npos);
  EXPECT_NE(listed(Variant(true)).find("Appeals"), std::string::npos);
}

TEST_F(MailingTest, FieldItemSortKeys) {
  auto items = com::MakeObject<mailinglists::cFieldItems>();
  auto a = com::MakeObject<mailinglists::cFieldItem>(), b = com::MakeObject<mailinglists::cFieldItem>();
  a->value = "Zeta", a->isDefault = true, a->order = 12, a->parent = items;
  b->value = "Alpha", b->order = -1, b->parent = items;
  EXPECT_EQ(a->SortOrder(), "000000000000012");
  EXPECT_EQ(b->SortOrder(), "0000000000000-1");
  items->SetDirection("0");
  EXPECT_LT(a->SortValue(), b->SortValue());
  items->SetDirection("1");
  EXPECT_GT(a->SortValue(), b->SortValue());
  EXPECT_EQ(items->ToString(Variant::Missing()), "");

  // The collection's members answer in their slot order (Item is the default member, NewEnum
  // the enumerator's).
  std::vector<std::string> names;
  for (const auto& m : items->Table().members())
    if (names.empty() || names.back() != m.name) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Add", "Item", "ItemByKey", "SortedItems", "Count", "Remove", "RemoveByKey",
                                             "RemoveAll", "NewEnum", "DeletedItems", "Items", "Move", "MoveByKey", "Sort",
                                             "ToString", "Direction"}));
  EXPECT_TRUE(com::Get(Variant(items), "NewEnum").IsObject());
}

// A changed entry is written back trimmed with its description, order and visibility, its
// default flag left as stored; an entry nothing was written to is not written, and an entry that
// was never stored is neither written by a delete nor counted as deleted.
TEST_F(MailingTest, AChangedFieldItemIsWrittenBackAndAnUntouchedOneIsNot) {
  auto collection = lists->GetFieldItems("lettercategories", Variant::Missing(), Variant(true));
  Variant first = com::Call(collection, "Item", 1), second = com::Call(collection, "Item", 2);
  const std::string id = std::to_string(com::Get(first, "id").ToInt32());
  const std::string row = " FROM donor_mailing_template_categories WHERE id = " + id;
  const Variant defaultBefore = Scalar("SELECT [default]" + row);
  com::Put(first, "Value", std::string("  Lettres d'\xc3\xa9t\xc3\xa9  "));
  com::Put(first, "Description", std::string("Spring's letters"));
  com::Put(first, "Order", std::int16_t{9});
  com::Put(first, "Default", !defaultBefore.ToBool());
  com::Put(first, "Visible", false);
  EXPECT_TRUE(lists->UpdateFieldItem(first));
  EXPECT_EQ(Scalar("SELECT [value]" + row).ToString(), "Lettres d'\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(Scalar("SELECT [description]" + row).ToString(), "Spring's letters");
  EXPECT_EQ(Scalar("SELECT [order]" + row).ToInt32(), 9);
  EXPECT_EQ(Scalar("SELECT [visible]" + row).ToBool(), false);
  EXPECT_EQ(Scalar("SELECT [default]" + row).ToBool(), defaultBefore.ToBool());

  const std::size_t before = app->document->statements.size();
  EXPECT_FALSE(lists->UpdateFieldItem(second));
  Variant fresh = lists->GetNewFieldItem("lettercategories", Variant::Missing());
  com::Put(fresh, "Value", std::string("Never stored"));
  EXPECT_FALSE(lists->DeleteFieldItem(fresh));
  EXPECT_EQ(app->document->statements.size(), before);
  // Reloaded, the renamed entry is hidden and sorts by its new order.
  EXPECT_EQ(com::Call(lists->GetFieldItems("lettercategories", Variant::Missing(), Variant::Missing()), "ToString",
                      Variant::Missing()).ToString().find("Lettres"),
            std::string::npos);
  const Variant reloaded = lists->GetFieldItems("lettercategories", Variant::Missing(), Variant(true));
  const std::int32_t count = com::Get(reloaded, "Count").ToInt32();
  EXPECT_EQ(com::Get(com::Call(reloaded, "Item", count), "id").ToInt32(), std::stoi(id));
}

// The collection's Sort by SortValue: with the direction 0 the default entry comes first and the
// others by name; with any other direction the default entry comes last. Order sorts by the
// padded SortOrder, negative orders included; ToString joins the values in the order added.
TEST_F(MailingTest, FieldItemsSortByTheirKeysThroughTheCollection) {
  const auto sorted = [](const char* direction, const char* column) {
    auto items = com::MakeObject<mailinglists::cFieldItems>();
    items->SetDirection(Variant(direction));
    const struct {
      const char* name;
      bool isDefault;
      std::int16_t order;
    } entries[] = {{"Receipts", false, 3}, {"Welcome", true, 1}, {"Appeals", false, 2}};
    for (const auto& e : entries) {
      auto item = com::MakeObject<mailinglists::cFieldItem>();
      item->value = e.name, item->isDefault = e.isDefault, item->order = e.order, item->parent = items;
      Variant key(0);
      com::Call(Variant(items), "Add", Variant(item), com::Ref(key));
    }
    com::Call(Variant(items), "Sort", std::string(column));
    std::string out;
    const Variant array = com::Get(Variant(items), "SortedItems");
    for (const Variant& item : array.RawArray()->items())
      if (item.IsObject()) out += (out.empty() ? "" : " ") + com::Get(item, "Value").ToString();
    return out + " | " + items->ToString(Variant::Missing());
  };
  const struct {
    const char* direction;
    const char* column;
    const char* expected;
  } cases[] = {
      {"0", "SortValue", "Welcome Appeals Receipts | Receipts, Welcome, Appeals"},
      {"1", "SortValue", "Appeals Receipts Welcome | Receipts, Welcome, Appeals"},
      {"0", "SortOrder", "Welcome Appeals Receipts | Receipts, Welcome, Appeals"},
  };
  for (const auto& c : cases) EXPECT_EQ(sorted(c.direction, c.column), c.expected) << c.direction << " " << c.column;

  auto two = com::MakeObject<mailinglists::cFieldItems>();
  for (const char* name : {"A", "B"}) {
    auto item = com::MakeObject<mailinglists::cFieldItem>();
    item->value = name;
    Variant key(0);
    com::Call(Variant(two), "Add", Variant(item), com::Ref(key));
  }
  EXPECT_EQ(two->ToString(Variant::Missing()), "A, B");
  EXPECT_EQ(two->ToString(Variant("/")), "A/B");
}

// Writing a stored member marks a loaded item changed; its grouping number, key, table and
// collection do not.
TEST_F(MailingTest, OnlyTheStoredMembersMarkAFieldItemChanged) {
  const struct {
    const char* member;
    Variant value;
    bool marks;
  } cases[] = {
      {"id", Variant(std::int32_t{9}), true},         {"Value", Variant("Appeals"), true},
      {"Description", Variant("Spring"), true},       {"Order", Variant(std::int16_t{3}), true},
      {"Default", Variant(true), true},               {"Visible", Variant(false), true},
      {"ItemType", Variant(std::int16_t{2}), false},  {"ObjectKey", Variant("lettercategories"), false},
      {"ObjectTable", Variant("donor_mailing_template_categories"), false},
  };
  for (const auto& c : cases) {
    auto item = com::MakeObject<mailinglists::cFieldItem>();
    com::Put(Variant(item), c.member, c.value);
    EXPECT_EQ(item->isDirty, c.marks) << c.member;
  }
  auto item = com::MakeObject<mailinglists::cFieldItem>();
  com::PutRef(Variant(item), "Parent", Variant(com::MakeObject<mailinglists::cFieldItems>()));
  EXPECT_FALSE(item->isDirty);

  // A stored position beyond the item's 16-bit order fails the read with an overflow.
  Sql("UPDATE donor_mailing_template_categories SET [Order] = 40000 WHERE [Value] = 'Receipts'");
  try {
    lists->GetFieldItems("lettercategories", Variant::Missing(), Variant(true));
    ADD_FAILURE() << "no overflow";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 6);
  }
}

TEST_F(MailingTest, EmptyingTheAcknowledgementListsClearsEveryRemovedMembersFlag) {
  const std::int32_t donor = InsertDonor({{"display", "'Ada Byron'"}});
  auto gift = [&](bool pledge) {
    Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledgedMailingList) VALUES (" + std::to_string(donor) + ", " +
        (pledge ? True() : "0") + ", " + True() + ")");
    return Scalar("SELECT Max(Id) FROM donor_gifts").ToInt32();
  };
  auto payment = [&](std::int32_t g) {
    Sql("INSERT INTO donor_gifts_payments (giftId, acknowledgedMailingList) VALUES (" + std::to_string(g) + ", " + True() + ")");
    return Scalar("SELECT Max(Id) FROM donor_gifts_payments").ToInt32();
  };
  const std::int32_t g1 = gift(false), g2 = gift(true), pl = gift(true), other = gift(true);
  const std::int32_t p1 = payment(g1), p2 = payment(g2);
  for (std::int32_t p : {p1, p2}) ASSERT_TRUE(Add(p, 2));
  ASSERT_TRUE(Add(pl, 4));
  ASSERT_TRUE(mailing->RemoveFromMailingList(Variant::Missing(), Variant(2), Variant::Missing()));
  ASSERT_TRUE(mailing->RemoveFromMailingList(Variant(pl), Variant(4), Variant::Missing()));
  EXPECT_EQ(Column("SELECT acknowledgedMailingList FROM donor_gifts_payments ORDER BY Id"),
            (std::vector<std::string>{"False", "False"}));
  // The pledge's own gift keeps its flag when its payment leaves list 2; an untouched pledge too.
  EXPECT_EQ(Column("SELECT acknowledgedMailingList FROM donor_gifts ORDER BY Id"),
            (std::vector<std::string>{"False", "True", "False", "True"}));
  // An entity named that is no longer a member still has its flag cleared.
  ASSERT_TRUE(mailing->RemoveFromMailingList(Variant(other), Variant(4), Variant::Missing()));
  const std::int32_t p3 = payment(g1);
  Sql("UPDATE donor_gifts SET acknowledgedMailingList = " + True() + " WHERE id = " + std::to_string(g1));
  ASSERT_TRUE(mailing->RemoveFromMailingList(Variant(p3), Variant(2), Variant::Missing()));
  EXPECT_EQ(Column("SELECT acknowledgedMailingList FROM donor_gifts ORDER BY Id"),
            (std::vector<std::string>{"False", "True", "False", "False"}));
  EXPECT_EQ(Column("SELECT acknowledgedMailingList FROM donor_gifts_payments ORDER BY Id"),
            (std::vector<std::string>{"False", "False", "False"}));
  EXPECT_EQ(Count("donor_mailing_lists"), "0");
}

TEST_F(MailingTest, FieldDefinitionsAndUnpagedContents) {
  Variant id = mailing->SaveMailingFieldDefinition(Variant("  <smarttable header='Date'/>  "));
  ASSERT_GT(id.ToInt32(), 0);
  EXPECT_EQ(mailing->GetMailingFieldDefinition(id), "<smarttable header='Date'/>");
  // A later write wins, trimmed like the first, its quotes kept; the id passed is left as it was.
  mailing->UpdateMailingFieldDefinition(id, Variant(" <smarttable header=\"Donor's Gift\"/> "));
  const Variant asked = id;
  EXPECT_EQ(mailing->GetMailingFieldDefinition(id), "<smarttable header=\"Donor's Gift\"/>");
  EXPECT_EQ(id.ToInt32(), asked.ToInt32());
  mailing->UpdateMailingFieldDefinition(Variant(0), Variant("x"));
  mailing->DeleteMailingFieldDefinition(Variant(0));
  EXPECT_EQ(Count("donor_list_mailing_definitions"), "2");  // with the receipt letter's donation table
  mailing->DeleteMailingFieldDefinition(id);
  EXPECT_EQ(mailing->GetMailingFieldDefinition(id), "");
  EXPECT_GT(mailing->SaveMailingFieldDefinition(Variant("")).ToInt32(), 0);

  // A Jet file reads the whole list, a member whose record is gone included, and leaves the
  // paging total alone; a server reads one page by display name, and its count includes the
  // member whose record is gone.
  const std::int32_t list = NewList("Board", 1);
  const std::int32_t b = InsertDonor({{"display", "'B'"}}), a = InsertDonor({{"display", "'A'"}});
  for (std::int32_t d : {b, a, 4242}) ASSERT_TRUE(Add(d, list));
  ASSERT_TRUE(Add(4243, list, "RUN"));
  Variant total(-7);
  Variant items = mailing->GetMailingListItemsComplete(Variant(-1), Variant(list), Variant(false), Variant(2), Variant(1),
                                                       total, Variant(false));
  if (!kServer) {
    EXPECT_EQ(com::Get(items, "Count").ToInt32(), 3);
    EXPECT_EQ(total.ToInt32(), -7);
    EXPECT_EQ(com::Get(com::Call(items, "ItemByKey", 4242), "FKEntityId").ToInt32(), 4242);
  } else {
    EXPECT_EQ(total.ToInt32(), 3);
    std::vector<std::int32_t> order;
    com::ForEach(items, [&](const Variant& i) { order.push_back(com::Get(i, "FKEntityId").ToInt32()); });
    EXPECT_EQ(order, (std::vector<std::int32_t>{a, b}));
  }
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// A list of 120 donors stored against the order of their names, 50 rows a page: a server reads
// the page's places by name and counts the list's rows; a page number 0 counts and reads
// nothing; a Jet file, and a call without a page, read the whole list and leave the count alone.
TEST_F(MailingTest, AListIsReadWholeOrOnePageByTheMembersNames) {
  const std::int32_t list = NewList("Board", 1);
  std::vector<std::int32_t> byName(120);
  for (int i = 119; i >= 0; --i) {
    char name[8];
    std::snprintf(name, sizeof name, "'M%03d'", i);
    byName[i] = InsertDonor({{"display", name}});
    ASSERT_TRUE(Add(byName[i], list));
  }
  ASSERT_TRUE(Add(byName[7], list, "RUN"));
  app->document->preferences["editmailinglist|rowsperpage"] = Variant(50);
  struct Case {
    Variant page;
    std::int32_t items, firstPlace, total;  // on a server; firstPlace -1: no item
  };
  const Case cases[] = {{Variant(3), 20, 100, 120},
                        {Variant(1), 50, 0, 120},
                        {Variant(0), 0, -1, 120},
                        {Variant::Missing(), 120, -1, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page.IsMissing() ? std::string("no page") : c.page.ToDisplayString());
    Variant total(-7);
    const std::size_t before = app->document->statements.size();
    Variant items = mailing->GetMailingListItemsComplete(Variant(-1), Variant(list), Variant(false), Variant(2), c.page,
                                                         total, Variant(false));
    std::vector<std::int32_t> got;
    com::ForEach(items, [&](const Variant& i) { got.push_back(com::Get(i, "FKEntityId").ToInt32()); });
    const bool paged = kServer && !c.page.IsMissing();
    EXPECT_EQ(total.ToInt32(), paged ? c.total : -7);
    EXPECT_EQ(std::count_if(app->document->statements.begin() + static_cast<std::ptrdiff_t>(before),
                            app->document->statements.end(),
                            [](const std::string& s) { return s.rfind("SELECT COUNT(*) FROM (", 0) == 0; }),
              paged ? 1 : 0);
    if (!paged) {
      EXPECT_EQ(got.size(), 120u);
      std::sort(got.begin(), got.end());
      std::vector<std::int32_t> all = byName;
      std::sort(all.begin(), all.end());
      EXPECT_EQ(got, all);
    } else if (c.firstPlace < 0) {
      EXPECT_TRUE(got.empty());
    } else {
      EXPECT_EQ(got, std::vector<std::int32_t>(byName.begin() + c.firstPlace, byName.begin() + c.firstPlace + c.items));
    }
  }
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// A server's page joins each kind of member to its donor for the display name the rows are
// numbered by; page 0 of 50 rows asks for the places -49 to 0.
TEST_F(MailingTest, APageJoinsEachKindOfMemberToItsDonor) {
  const std::string base =
      "SELECT donor_mailing_lists.id, donor_mailing_lists.FKListId, donor_mailing_lists.FKContentId , donor_donors.display "
      " FROM donor_mailing_lists ";
  const std::string where = " WHERE donor_mailing_lists.FKListId = 9 AND donor_mailing_lists.ListGuid = ''";
  const std::pair<std::int32_t, std::string> joins[] = {
      {-1, " INNER JOIN donor_donors ON donor_donors.Id = donor_mailing_lists.FKContentId "},
      {2, " INNER JOIN donor_gifts_payments ON donor_gifts_payments.Id = donor_mailing_lists.FKContentId "
          " INNER JOIN donor_gifts ON donor_gifts.Id = donor_gifts_payments.GiftId "
          " INNER JOIN donor_donors ON donor_donors.Id = donor_gifts.donorId "},
      {4, " INNER JOIN donor_gifts ON donor_gifts.Id = donor_mailing_lists.FKContentId "
          " INNER JOIN donor_donors ON donor_donors.Id = donor_gifts.donorId "},
      {5, " INNER JOIN donor_gifts_payments_credits ON donor_gifts_payments_credits.Id = donor_mailing_lists.FKContentId "
          " INNER JOIN donor_gifts_payments ON donor_gifts_payments.Id = donor_gifts_payments_credits.FKPayment "
          " INNER JOIN donor_gifts ON donor_gifts.Id = donor_gifts_payments.GiftId "
          " INNER JOIN donor_donors ON donor_donors.Id = donor_gifts.donorId "}};
  for (const auto& [type, join] : joins)
    EXPECT_EQ(MailingManage::ListContentsPage(9, type, -49, 0),
              " SELECT * FROM (SELECT ROW_NUMBER() OVER (ORDER BY display ASC) as SLInternalId, * FROM (" + base + join +
                  where + ") [intquery]) [mainquery] WHERE SLInternalId BETWEEN -49 AND 0")
        << type;
}

// The list's own rows are those stored with the empty tag, a run's only those with its tag; an
// item without merge data carries its ids, is active and hidden.
TEST_F(MailingTest, AListsOwnRowsAndARunsRowsAreReadApart) {
  const std::int32_t list = NewList("Board", 1);
  const std::int32_t a = InsertDonor({{"display", "'A'"}}), b = InsertDonor({{"display", "'B'"}});
  ASSERT_TRUE(Add(a, list));
  ASSERT_TRUE(Add(b, list, "RUN"));
  const std::pair<std::string, std::int32_t> cases[] = {{"", a}, {"RUN", b}};
  for (const auto& [guid, member] : cases) {
    SCOPED_TRACE(guid);
    Variant total;
    Variant items = GetMailingListContents(Variant(-1), Variant(list), Variant(false), Variant(2), Variant::Missing(),
                                           total, Variant(false), guid);
    ASSERT_EQ(com::Get(items, "Count").ToInt32(), 1);
    Variant item = com::Call(items, "ItemByKey", member);
    EXPECT_EQ(com::Get(item, "FKEntityId").ToInt32(), member);
    EXPECT_EQ(com::Get(item, "FKListId").ToInt32(), list);
    EXPECT_EQ(com::Get(item, "Info", std::string("guid")).ToInt32(), member);
    EXPECT_TRUE(com::Get(item, "Active").ToBool());
    EXPECT_FALSE(com::Get(item, "Visible").ToBool());
  }
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// A member whose donor was deleted since: the page's count has its row, the page drops it (the
// members are joined to their donors), the whole list still returns it.
TEST_F(MailingTest, ADeletedMembersRowIsCountedButMissingFromAPage) {
  const std::int32_t list = NewList("Board", 1);
  const std::int32_t kept = InsertDonor({{"display", "'A'"}}), gone = InsertDonor({{"display", "'B'"}});
  ASSERT_TRUE(Add(kept, list));
  ASSERT_TRUE(Add(gone, list));
  Sql("DELETE FROM donor_donors WHERE Id = " + std::to_string(gone));
  app->document->preferences["editmailinglist|rowsperpage"] = Variant(50);
  for (const Variant& page : {Variant(1), Variant::Missing()}) {
    const bool paged = kServer && !page.IsMissing();
    SCOPED_TRACE(paged ? "a page" : "the whole list");
    Variant total(-7);
    Variant items = mailing->GetMailingListItemsComplete(Variant(-1), Variant(list), Variant(false), Variant(2), page,
                                                         total, Variant(false));
    std::vector<std::int32_t> got;
    com::ForEach(items, [&](const Variant& i) { got.push_back(com::Get(i, "FKEntityId").ToInt32()); });
    std::sort(got.begin(), got.end());
    EXPECT_EQ(total.ToInt32(), paged ? 2 : -7);
    const std::vector<std::int32_t> want =
        paged ? std::vector<std::int32_t>{kept} : std::vector<std::int32_t>{std::min(kept, gone), std::max(kept, gone)};
    EXPECT_EQ(got, want);
  }
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// A list reads its members once: a later page number gets the first read back, and a member
// added since is not seen by that object.
TEST_F(MailingTest, AListsContentsAreReadOnce) {
  app->core->fields = com::MakeObject<benivo::CustomFields>();  // the members' merge data read their custom fields
  const std::int32_t list = NewList("Board", 1);
  const std::int32_t a = InsertDonor({{"display", "'A'"}}), b = InsertDonor({{"display", "'B'"}});
  ASSERT_TRUE(Add(a, list));
  Variant held = lists->GetMailingList(list, Variant());
  EXPECT_FALSE(com::Get(held, "ContentsLoaded").ToBool());
  const Variant first = com::Call(held, "Contents", 1);
  ASSERT_TRUE(first.IsObject() && !first.IsNothing()) << Reports().front();
  EXPECT_TRUE(com::Get(held, "ContentsLoaded").ToBool());
  EXPECT_FALSE(com::Get(held, "IsDirty").ToBool()) << "a paged read's total is no change";
  ASSERT_TRUE(Add(b, list));
  const Variant again = com::Call(held, "Contents", 2);
  EXPECT_EQ(again.RawDispatch(), first.RawDispatch());
  EXPECT_EQ(com::Get(again, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Get(com::Call(lists->GetMailingList(list, Variant()), "Contents", 1), "Count").ToInt32(), 2);
}

// The donors module's merge-data load as a list's contents meet it, answering as a case asks:
// it fails outright, answers its own reported failure (False), answers nothing (its contract
// has no result), or hands back Empty or another collection through its by-reference argument.
class AnsweringPopulate : public com::Object {
 public:
  enum class Mode { Raises, False, Nothing, HandsBackEmpty, HandsBackAnother, HandsBackNoItems };
  Mode mode = Mode::Nothing;
  Variant another;
  int calls = 0;
  Variant PopulateMailingInfo(const Variant&, Variant& items, Variant&, Variant&) {
    ++calls;
    switch (mode) {
      case Mode::Raises: com::Raise(5, "MailingManage", "The donors module is not loaded.");
      case Mode::False: return Variant(false);
      case Mode::Nothing: return Variant();
      case Mode::HandsBackEmpty: items = Variant(); return Variant();
      case Mode::HandsBackAnother: items = another; return Variant(true);
      case Mode::HandsBackNoItems: items = Variant(com::MakeObject<com::Collection>()); return Variant();
    }
    return Variant();
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<AnsweringPopulate>("MailingManage")
                              .Method("PopulateMailingInfo", &AnsweringPopulate::PopulateMailingInfo)
                              .Done();
    return t;
  }
};

// A list's contents with their merge data stand or fall with the load: a load that fails, or
// hands back no collection of merge items, gives no contents and one report naming the contents;
// one that reports its own failure gives no contents and no second report; one that answers
// nothing has loaded them, and a collection it hands back is the contents.
TEST_F(MailingTest, AListsContentsFollowWhatTheirMergeDataLoadAnswers) {
  const std::int32_t list = NewList("Board", 1);
  const std::int32_t a = InsertDonor({{"display", "'A'"}});
  ASSERT_TRUE(Add(a, list));
  auto load = com::MakeObject<AnsweringPopulate>();
  auto another = com::MakeObject<benivo::ListItems>();
  load->another = Variant(another);
  app->services->mailing = load;
  using Mode = AnsweringPopulate::Mode;
  const struct {
    const char* what;
    Mode mode;
    const char* report;  // nullptr: none
    bool contents, theOther;
  } cases[] = {
      {"a load that fails", Mode::Raises, "Error Source::GetMailingListContents::The donors module is not loaded.", false, false},
      {"a load that reports its own failure", Mode::False, nullptr, false, false},
      {"a load that hands back Empty", Mode::HandsBackEmpty, "Error Source::GetMailingListContents::Object required", false,
       false},
      {"a load that hands back no merge items", Mode::HandsBackNoItems, "Error Source::GetMailingListContents::Type mismatch",
       false, false},
      {"a load that answers nothing", Mode::Nothing, nullptr, true, false},
      {"a load that hands back another collection", Mode::HandsBackAnother, nullptr, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load->mode = c.mode;
    load->calls = 0;
    app->shell->errors.clear();
    Variant total;
    const Variant got = mailing->GetMailingListItemsComplete(Variant(-1), Variant(list), Variant(true), Variant(2),
                                                             Variant::Missing(), total, Variant(false));
    EXPECT_EQ(load->calls, 1);
    if (c.report) {
      ASSERT_EQ(Reports().size(), 1u);
      EXPECT_EQ(Reports()[0], c.report);
      EXPECT_EQ(app->shell->errors[0].code, 1717);
    } else {
      EXPECT_TRUE(Reports().empty()) << Reports().front();
    }
    EXPECT_EQ(got.IsObject() && !got.IsNothing(), c.contents);
    if (!c.contents) EXPECT_TRUE(got.IsEmpty());
    if (c.contents) {
      EXPECT_EQ(got.RawDispatch() == another.get(), c.theOther);
      if (!c.theOther) EXPECT_EQ(com::Get(got, "Count").ToInt32(), 1);
    }
  }
}

}  // namespace donors::mailing::testing

namespace donors::mailing::testing {

// The mailing lists' dialog controllers on the kit's fake host dialog.
class MailingDialogsTest : public MailingTest {
 protected:
  void SetUp() override {
    MailingTest::SetUp();
    context->closeAfterPage = true;
  }
};

TEST_F(MailingDialogsTest, ControllersOpenTheirPagesAndReadBackOnlyOnConfirm) {
  const ControllerCase cases[] = {
      {"Donors.EditMailingListDialog", {{"Name", Variant("Board")}, {"Action", Variant("edit")}, {"Key", Variant(12)}},
       "dialog-mailinglist.htm", 0, {{"name", "Board"}, {"action", "edit"}, {"key", "12"}, {"fktemplate", "0"}},
       {{"name", Variant("Gala")}, {"description", Variant("d")}, {"listtype", Variant(-1)}, {"favorite", Variant(false)},
        {"fktemplate", Variant("16")}},
       {{"Name", "Gala"}, {"FKtemplate", "16"}, {"Key", "12"}}},
      {"Donors.SelectListDialog", {{"ListName", Variant("x")}}, "dialog-select-list.htm", 460, {{"listname", "x"}, {"listtype", "0"}},
       {{"listid", Variant(7)}, {"listtype", Variant(2)}, {"listcontenttype", Variant("2")}, {"listname", Variant("Spring")}},
       {{"ListId", "7"}, {"ListType", "2"}, {"ListContentType", "2"}, {"ListName", "Spring"}}},
      {"Donors.SelectListsDialog", {{"DonorId", Variant(5)}}, "dialog-select-lists.htm", 0, {{"donorid", "5"}, {"listcontenttype", "0"}},
       {{"listid", Variant(7)}}, {{"ListId", "0"}}},
      {"Donors.EditLetterCategoryDialog", {{"Value", Variant("Appeals")}, {"EditId", Variant(3)}},
       "dialog-edit-letter-category.htm", 0, {{"value", "Appeals"}, {"editid", "3"}, {"visible", "False"}},
       {{"value", Variant("Thanks")}, {"description", Variant("d")}, {"visible", Variant(true)}},
       {{"Value", "Thanks"}, {"Visible", "True"}}},
      {"Donors.MailingConversionDialog", {{"SmartListType", Variant("4")}}, "dialog-mailing-conversion.htm", 0,
       {{"smartlisttype", "4"}}, {{"mailingcontenttype", Variant("-1")}}, {{"MailingContentType", "-1"}}},
  };
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectReadBackOnlyOnConfirm(c));
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// The list dialogs take only True (a Boolean true or -1) as a confirmation. The list and
// conversion dialogs read the page's answers in their types: one the page did not set fails
// the read there, and what comes after it keeps the caller's value. A Null is no text, as a
// property write shows.
TEST_F(MailingDialogsTest, TheListDialogsReadBackOnlyOnTrueInTheirTypes) {
  for (const Variant& answer : {Variant(1), Variant("true"), Variant(-1), Variant(true)}) {
    SCOPED_TRACE(answer.ToDisplayString());
    const bool confirm = answer.IsBool() || (answer.IsNumber() && answer.ToInt32() == -1);
    Variant list(com::CreateObject("Donors.SelectListDialog")), conversion(com::CreateObject("Donors.MailingConversionDialog"));
    Variant mailingList(com::CreateObject("Donors.EditMailingListDialog")), entry(com::CreateObject("Donors.EditFieldItemDialog"));
    com::Put(mailingList, "Action", std::string("edit"));
    Page(answer, {{"listid", Variant(7)}, {"listtype", Variant(2)}, {"listname", Variant("Spring")},
                  {"mailingcontenttype", Variant("-1")}, {"name", Variant("Gala")}, {"value", Variant("Thanks")}});
    for (const Variant& controller : {list, conversion, mailingList, entry}) com::Call(controller, "Create");
    EXPECT_EQ(com::Get(list, "ListId").ToInt32(), confirm ? 7 : 0);
    EXPECT_EQ(com::Get(list, "ListName").ToString(), confirm ? "Spring" : "");
    EXPECT_EQ(com::Get(conversion, "MailingContentType").ToString(), confirm ? "-1" : "");
    EXPECT_EQ(com::Get(mailingList, "Name").ToDisplayString(), confirm ? "Gala" : "");
    EXPECT_EQ(com::Get(entry, "Value").ToString(), confirm ? "Thanks" : "");
  }
  Variant list(com::CreateObject("Donors.SelectListDialog"));
  com::Put(list, "ListType", 5);
  com::Put(list, "ListName", std::string("Board"));
  Page(Variant(true), {{"listtype", Variant(2)}, {"listname", Variant("Spring")}});
  try {
    com::Call(list, "Create");
  } catch (const com::ComError&) {
    // the failed read reaches the host's call that closes the page
  }
  EXPECT_EQ(com::Get(list, "ListId").ToInt32(), 0);
  EXPECT_EQ(com::Get(list, "ListType").ToInt32(), 5) << "nothing after the missing list id is read";
  EXPECT_EQ(com::Get(list, "ListName").ToString(), "Board");
  try {
    com::Put(list, "ListName", Variant::Null());
    ADD_FAILURE() << "a Null became a list name";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 94);
  }
  EXPECT_EQ(com::Get(list, "ListName").ToString(), "Board");
}

TEST_F(MailingDialogsTest, OnlyTheDonorsListsDialogTakesADonor) {
  Variant several(com::CreateObject("Donors.SelectListsDialog")), one(com::CreateObject("Donors.SelectListDialog"));
  com::Put(several, "DonorId", 5);
  try {
    com::Put(one, "DonorId", 5);
    ADD_FAILURE() << "the one-list dialog took a donor";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 438);
  }
}

// The one-list dialog keeps the content type as text, the donor's lists as a number; each
// interface answers in its own slot order (the public fields first, then Create and Load).
TEST_F(MailingDialogsTest, TheListDialogsKeepTheirTypesAndSlotOrder) {
  Variant one(com::CreateObject("Donors.SelectListDialog")), several(com::CreateObject("Donors.SelectListsDialog"));
  EXPECT_TRUE(com::Get(one, "ListContentType").IsString());
  EXPECT_TRUE(com::Get(several, "ListContentType").IsNumber());
  com::Put(one, "ListContentType", 2);
  com::Put(several, "ListContentType", std::string("4"));
  com::Put(one, "ListName", 12);
  EXPECT_TRUE(com::Get(one, "ListContentType").IsString());
  EXPECT_EQ(com::Get(one, "ListContentType").ToString(), "2");
  EXPECT_TRUE(com::Get(several, "ListContentType").IsNumber());
  EXPECT_EQ(com::Get(several, "ListContentType").ToInt32(), 4);
  EXPECT_TRUE(com::Get(one, "ListName").IsString());
  EXPECT_EQ(com::Get(one, "ListName").ToString(), "12");
  EXPECT_THROW(com::Put(several, "ListContentType", std::string("donors")), com::ComError);

  const struct {
    const char* progId;
    std::vector<const char*> slots;
  } cases[] = {
      {"Donors.SelectListDialog", {"Title", "Heading", "Create", "Load", "ListId", "ListType", "ListContentType", "ListName"}},
      {"Donors.SelectListsDialog", {"Create", "Load", "ListId", "ListName", "DonorId"}},
      {"Donors.MailingConversionDialog", {"Heading", "Create", "Load", "MailingContentType", "SmartListType"}},
      {"Donors.MailingSaveDialog", {"Title", "Heading", "Tray", "Create", "Load"}},
      {"Donors.MailingTemplateDialog", {"TemplateText", "Create", "Load"}},
      {"Donors.EmailInfoDialog", {"Heading", "Create", "Load", "FromAddress", "ToAddress", "Subject", "ShowTo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    Variant controller(com::CreateObject(c.progId));
    auto* object = dynamic_cast<com::Object*>(controller.RawDispatch());
    ASSERT_NE(object, nullptr);
    std::vector<com::DISPID> ids;
    for (const char* name : c.slots) {
      com::DISPID id = 0;
      ASSERT_EQ(object->Table().IdOfName(name, id), com::S_OK) << name;
      ids.push_back(id);
    }
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  }
}

TEST_F(MailingDialogsTest, TheMailingListDialogNeedsTheListRight) {
  app->security->allowAll = false;
  Variant controller(com::CreateObject("Donors.EditMailingListDialog"));
  com::Put(controller, "Action", std::string("add"));
  EXPECT_FALSE(com::Call(controller, "Create").ToBool());
  EXPECT_FALSE(com::Call(controller, "Load", com::Missing()).ToBool());
  EXPECT_TRUE(context->loads.empty());
  EXPECT_EQ(Boxes()[0], "Not Authorized To Create/Edit Mailing List: Based on your current security settings, you are "
                        "not authorized to create/edit a mailing list.  Contact your database administrator");
}

// The pick-list entry dialogs open 600 wide and 200 high; the list dialog takes the template's
// size, and one opened without its Action is reported and opens all the same.
TEST_F(MailingDialogsTest, TheEntryDialogsOpenInTheirSizeAndTheListDialogWithoutAction) {
  const struct {
    const char* progId;
    const char* page;
    std::int32_t width, height;
  } cases[] = {
      {"Donors.EditFieldItemDialog", "dialog-edit-fielditem.htm", 600, 200},
      {"Donors.EditLetterCategoryDialog", "dialog-edit-letter-category.htm", 600, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    context->loads.clear();
    Variant controller(com::CreateObject(c.progId));
    Page(Variant(true));
    EXPECT_TRUE(com::Call(controller, "Create").ToBool());
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, c.page);
    EXPECT_EQ(std::pair(context->loads[0].width, context->loads[0].height), std::pair(c.width, c.height));
  }
  context->loads.clear();
  Variant list(com::CreateObject("Donors.EditMailingListDialog"));
  Page(Variant(false));
  EXPECT_FALSE(com::Call(list, "Create").ToBool());
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-mailinglist.htm");
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back(), "The Action parameter must be specified before creating the dialog");
}

// The value-carrying controllers: each opens its page in its window's size (the template's own
// default for 550 x 468), passes its inputs, and reads its outputs back in their types only on a
// True answer (a Boolean true or -1; 1 is no True).
TEST_F(MailingDialogsTest, TheValueControllersCarryTheirValuesInTheirTypes) {
  const struct {
    const char* progId;
    std::vector<std::pair<const char*, Variant>> set;
    const char* page;
    std::int32_t width, height;  // 0: the template's default
    std::vector<std::pair<const char*, const char*>> clipboard;
    std::map<std::string, Variant> outputs;
    std::vector<std::pair<const char*, const char*>> readBack;
  } cases[] = {
      {"Donors.EmailInfoDialog", {{"Subject", Variant("Hello")}, {"ShowTo", Variant(true)}}, "dialog-email-info.htm", 0, 0,
       {{"subject", "Hello"}, {"showTo", "True"}, {"fromaddress", ""}},
       {{"fromaddress", Variant("office@example.org")}, {"toaddress", Variant("ada@example.org")}, {"subject", Variant("Hi")}},
       {{"FromAddress", "office@example.org"}, {"ToAddress", "ada@example.org"}, {"Subject", "Hi"}}},
      {"Donors.MailingEnvelopeDialog", {{"EnvelopeId", Variant(3)}}, "dialog-mailing-envelopes.htm", 375, 435,
       {{"envelopeid", "3"}, {"includereturnaddress", "False"}},
       {{"envelopeid", Variant(5)}, {"includereturnaddress", Variant(true)}},
       {{"EnvelopeId", "5"}, {"IncludeReturnAddress", "True"}}},
      // What the caller wrote stays, whatever the page did.
      {"Donors.MailingEnvelopeOptDialog", {{"IncludeReturnAddress", Variant(true)}}, "dialog-mailing-envelope-options.htm",
       650, 560, {{"includereturnaddress", "<none>"}}, {{"includereturnaddress", Variant(false)}},
       {{"IncludeReturnAddress", "True"}}},
      {"Donors.SelectTemplateDialog", {{"ContentType", Variant(4)}}, "mailing-dialog-select-template.htm", 0, 0,
       {{"contenttype", "4"}, {"templateid", "0"}}, {{"templateid", Variant("17")}}, {{"TemplateId", "17"}}},
      {"Donors.MailingSaveDialog", {{"Tray", Variant("1-3")}}, "dialog-save-mailing.htm", 450, 340, {{"tray", "1-3"}}, {},
       {{"Tray", "1-3"}}},
      {"Donors.MailingLabelOptDialog", {{"Title", Variant("Labels")}}, "dialog-mailing-label-options.htm", 650, 560,
       {{"title", "Labels"}}, {}, {}},
      {"Donors.MailingLabelDialog", {}, "dialog-mailing-labels.htm", 0, 0, {{"title", "<none>"}}, {}, {}},
      {"Donors.MailingTemplateDialog", {{"TemplateText", Variant("Dear {firstname}")}}, "dialog-mailing-template.htm", 0, 0,
       {{"template-text", "Dear {firstname}"}, {"title", "<none>"}}, {}, {{"TemplateText", "Dear {firstname}"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    for (const Variant& answer : {Variant(false), Variant(1), Variant(-1), Variant(true)}) {
      const bool confirm = answer.IsBool() ? answer.RawBool() : answer.ToInt32() == -1;
      context->loads.clear();
      app->dialog->clipboard->values.clear();
      Variant controller(com::CreateObject(c.progId));
      for (const auto& [name, value] : c.set) com::Put(controller, name, value);
      std::map<std::string, std::string> before;
      for (const auto& [name, want] : c.readBack) before[name] = com::Get(controller, name).ToDisplayString();
      Page(answer, c.outputs);
      com::Call(controller, "Create");
      ASSERT_EQ(context->loads.size(), 1u);
      EXPECT_EQ(context->loads[0].file, c.page);
      if (c.width) EXPECT_EQ(std::pair(context->loads[0].width, context->loads[0].height), std::pair(c.width, c.height));
      for (const auto& [name, want] : c.clipboard) EXPECT_EQ(Seen(name), want) << name;
      for (const auto& [name, want] : c.readBack)
        EXPECT_EQ(com::Get(controller, name).ToDisplayString(), confirm ? std::string(want) : before[name]) << name;
    }
  }
  // The types: a Long reads back as a Long; a text that is no number is refused as the property
  // is written, and so is a write of a read-only value.
  Variant envelope(com::CreateObject("Donors.MailingEnvelopeDialog"));
  Page(Variant(true), {{"envelopeid", Variant("7")}, {"includereturnaddress", Variant(true)}});
  com::Call(envelope, "Create");
  EXPECT_TRUE(com::Get(envelope, "EnvelopeId").IsNumber());
  EXPECT_EQ(com::Get(envelope, "EnvelopeId").ToInt32(), 7);
  EXPECT_THROW(com::Put(envelope, "EnvelopeId", Variant("wide")), com::ComError);
  Variant info(com::CreateObject("Donors.EmailInfoDialog"));
  EXPECT_THROW(com::Put(info, "FromAddress", Variant("x@y.org")), com::ComError);  // read only
  // A number the page left out fails the read as the page closes: what was read before it is
  // kept, the rest stays as it was.
  Page(Variant(true), {{"envelopeid", Variant(9)}});
  com::Call(envelope, "Create");
  EXPECT_EQ(com::Get(envelope, "EnvelopeId").ToInt32(), 9);
  EXPECT_TRUE(com::Get(envelope, "IncludeReturnAddress").ToBool());
  // The template text is required; Load without a cookie comes back to "subdialog".
  Variant text(com::CreateObject("Donors.MailingTemplateDialog"));
  com::Call(text, "Create");
  EXPECT_EQ(Reports().back(), "The TemplateText parameter must be specified before creating the dialog");
  Variant save(com::CreateObject("Donors.MailingSaveDialog"));
  Page(Variant(true));
  EXPECT_TRUE(com::Call(save, "Load", com::Missing()).ToBool());
}

// The e-mail service's dialogs hand the page the caller's object itself, and a caller's start
// page only when it is one of this module's pages.
TEST_F(MailingDialogsTest, TheServiceDialogsShareTheCallersObjects) {
  auto fields = com::MakeObject<com::Collection>();
  const struct {
    const char* progId;
    const char* member;
    const char* name;
    const char* page;
  } cases[] = {{"Donors.EmailServiceFieldsDialog", "CustomFields", "customfields", "dialog-emailservice-custom-fields.htm"},
               {"Donors.EmailServiceListsDialog", "Lists", "lists", "dialog-emailservice-lists.htm"},
               {"Donors.EmailServiceBounceDialog", "Campaign", "campaign", "dialog-emailservice-bounces.htm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    context->loads.clear();
    Variant controller(com::CreateObject(c.progId));
    com::PutRef(controller, c.member, Variant(fields));
    context->page = [&] {
      Variant shared = app->dialog->clipboard->values[c.name];
      ASSERT_TRUE(shared.IsObject()) << c.name;
      com::Call(shared, "Add", std::string("chosen"));
      app->dialog->returnValue = Variant(true);
    };
    com::Call(controller, "Create");
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].file, c.page);
  }
  EXPECT_EQ(fields->Count(), 3u);  // each page changed the caller's own object
  Page(Variant(false));
  Variant start(com::CreateObject("Donors.EmailServiceFieldsDialog"));
  com::Put(start, "Startpage", std::string("dialog-emailservice-lists.htm"));
  context->loads.clear();
  com::Call(start, "Create");
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "dialog-emailservice-lists.htm");
  for (const char* page : {"../core/settings.htm", "http://example.org/x.htm", "dialog.js"}) {
    com::Put(start, "Startpage", std::string(page));
    EXPECT_THROW(com::Call(start, "Create"), com::ComError) << page;
  }
}

// The default values of the settings the barcodes read ("mailerid", "servicetypeid").
class DefaultValueDouble : public com::Object {
 public:
  std::string value;
  std::string DefaultValue() const { return value; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DefaultValueDouble>("DefaultValue")
                              .Get("defaultValue", &DefaultValueDouble::DefaultValue)
                              .Done();
    return t;
  }
};
class DefaultsDouble : public com::Object {
 public:
  std::map<std::string, std::string> values;
  Variant GetDefaultValueByKey(std::int32_t, const std::string& key) {
    auto value = com::MakeObject<DefaultValueDouble>();
    value->value = values.count(key) ? values[key] : std::string();
    return Variant(value);
  }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DefaultsDouble>("DefaultValues")
                              .Method("GetDefaultValueByKey", &DefaultsDouble::GetDefaultValueByKey)
                              .Done();
    return t;
  }
};

// The host's object factory as the mail object reaches it: the ProgIDs asked for, a fresh
// object each time, or the factory's failure when the component is not installed.
class ObjectFactoryHost : public com::Object {
 public:
  std::vector<std::string> asked;
  bool installed = true;
  Variant CreateObject(const std::string& progId) {
    asked.push_back(progId);
    if (!installed) com::Raise(429, "CreateObject", "ActiveX component can't create object");
    return Variant(com::MakeObject<ObjectFactoryHost>());
  }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<ObjectFactoryHost>("App").Method("CreateObject", &ObjectFactoryHost::CreateObject).Done();
    return t;
  }
};

TEST_F(MailingTest, EachMailObjectIsANewOneFromTheHostsFactoryAndItsFailureReachesTheCaller) {
  auto host = com::MakeObject<ObjectFactoryHost>();
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(host.get()));
  const Variant first = com::Call(Variant(mailing), "GetSmtpMailingObject");
  const Variant second = com::Call(Variant(mailing), "GetSmtpMailingObject");
  host->installed = false;
  std::int32_t failure = 0;
  try {
    com::Call(Variant(mailing), "GetSmtpMailingObject");
  } catch (const com::ComError& e) {
    failure = e.number();
  }
  benivo::modQuorvane::SetApplication(app);
  ASSERT_TRUE(first.IsObject() && second.IsObject());
  EXPECT_NE(first.RawDispatch(), second.RawDispatch());
  EXPECT_EQ(host->asked, (std::vector<std::string>{"MailBee.SMTP", "MailBee.SMTP", "MailBee.SMTP"}));
  EXPECT_EQ(failure, 429);
}

TEST_F(MailingTest, TheBarcodeUtilitiesMakeTheDigitsAndTheBars) {
  Variant utils = com::Get(Variant(mailing), "Utils");
  EXPECT_EQ(utils.RawDispatch(), com::Get(Variant(mailing), "Utils").RawDispatch());  // one object, kept
  const std::pair<const char*, const char*> points[] = {
      {"12345678901", "123456789014"}, {"12345-6789", "1234567895"}, {"02134-1234 05", "021341234055"},
      {"ABCDE12345", ""},              {"1234", "12340"},            {"55", "550"}};
  for (const auto& [given, want] : points)
    EXPECT_EQ(com::Call(utils, "GetDeliveryPointBarcode", std::string(given)).ToString(), want) << given;
  const std::pair<const char*, std::vector<int>> pairs[] = {
      {"1234", {203, 45, 67, 204}}, {"123", {203, 34, 56, 204}}, {"99", {203, 202, 204}}, {"", {203, 204}},
      {" 12 ", {203, 45, 204}},     {"1-2 3", {203, 34, 56, 204}}};
  for (const auto& [given, codes] : pairs) {
    std::string want;
    for (int code : codes) want += code < 0x80 ? std::string(1, static_cast<char>(code))
                                               : std::string{static_cast<char>(0xC0 | (code >> 6)),
                                                             static_cast<char>(0x80 | (code & 0x3F))};
    EXPECT_EQ(com::Call(utils, "GetI2of5", std::string(given)).ToString(), want) << given;
  }
  const struct {
    const char* mailer;
    const char* service;
    const char* tracking;
  } codes[] = {{"123456", "", "00301123456000000000"},
               {"123456789", "0", "00301123456789000000"},
               {"1234567", "040", "000401234567000000"}};
  for (const auto& c : codes)
    EXPECT_EQ(mailinglists::MailingUtils::TrackingCode(c.mailer, c.service), c.tracking) << c.mailer;

  auto defaults = com::MakeObject<DefaultsDouble>();
  app->core->defaults = com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(defaults.get()));
  Variant human, error;
  // No mailer identifier, or the "0" of one never set up: the settings message, no digits.
  for (const char* mailer : {"", " 0 "}) {
    if (*mailer) defaults->values["mailerid"] = mailer;
    human = Variant(std::string("left"));
    EXPECT_EQ(com::Call(utils, "GetIMBString", std::string("123456789014"), com::Ref(human), com::Ref(error)).ToString(),
              "")
        << mailer;
    EXPECT_EQ(error.ToString(), "Mailer Identifier must be setup in Settings area") << mailer;
    EXPECT_EQ(human.ToString(), "") << mailer;
  }
  defaults->values["mailerid"] = " 123456 ";
  const std::string bars =
      com::Call(utils, "GetIMBString", std::string("123456789014"), com::Ref(human), com::Ref(error)).ToString();
  EXPECT_EQ(bars.size(), 65u);
  EXPECT_EQ(bars.find_first_not_of("ADFT"), std::string::npos);
  EXPECT_EQ(human.ToString(), "0030112345600000000012345678901");
  EXPECT_EQ(error.ToString(), "");
  // The routing code is the first 11 characters as they come: a ZIP or ZIP+4 with its check
  // digit is refused by the encoder, a shorter ZIP+4 without it goes whole.
  const struct {
    const char* deliveryPoint;
    const char* human;
    const char* error;
  } routes[] = {{"123455", "", "The routing code must have 0, 5, 9 or 11 digits; it has 6."},
                {"1234567894", "", "The routing code must have 0, 5, 9 or 11 digits; it has 10."},
                {"123456789", "00301123456000000000123456789", ""},
                {"1234567890123", "0030112345600000000012345678901", ""}};
  for (const auto& r : routes) {
    EXPECT_EQ(com::Call(utils, "GetIMBString", std::string(r.deliveryPoint), com::Ref(human), com::Ref(error)).ToString().size(),
              *r.error ? 0u : 65u)
        << r.deliveryPoint;
    EXPECT_EQ(human.ToString(), r.human);
    EXPECT_EQ(error.ToString(), r.error);
  }
  // The encoder's refusal reaches the caller as it is, with no bars and no digits.
  EXPECT_EQ(com::Call(utils, "GetIMBString", std::string("1234567"), com::Ref(human), com::Ref(error)).ToString(), "");
  EXPECT_EQ(error.ToString(), "The routing code must have 0, 5, 9 or 11 digits; it has 7.");
  EXPECT_EQ(human.ToString(), "");
}

// The pages' requests to the service: refused in words before anything is sent when the
// request names another place or no key is configured.
TEST_F(MailingTest, ServiceRequestsNeedAKeyAndStayOnTheServicesAddress) {
  app->session->values["selected-emailservice-provider-key"] = Variant("MailChimp");
  auto service = com::MakeObject<mailinglists::EmailServiceManage>();
  app->appDir = dir.string();
  const auto refused = [&](const char* method, const char* path) {
    try {
      service->Request(method, path, Variant());
    } catch (const com::ComError& e) {
      return e.description();
    }
    return std::string("sent");
  };
  EXPECT_EQ(refused("GET", "/lists"),
            "MailChimp: no key configured. The program's administrator sets the key as [EmailService] MailChimpApiKey in "
            "benivo.ini of the program folder.");
  for (const char* path : {"lists", "//evil.example/x", "/../x", "/a b", "/x@evil.example", "/a#b"})
    EXPECT_EQ(refused("GET", path),
              std::string("The request \"") + path + "\" is not a path of the e-mail service's address, such as /lists.")
        << path;
  EXPECT_EQ(refused("TRACE", "/lists"),
            "The e-mail service takes the requests GET, POST, PUT, PATCH and DELETE, not \"TRACE\".");
}

// A request goes to the service's configured address with the key and the account added, and
// the page gets the service's answer; a refusal of the service comes back in words.
TEST_F(MailingTest, ServiceRequestsCarryTheKeyAndTheAccount) {
  testsupport::LoopbackServer service;
  service.On("/v2/lists", {200, "OK", "[{\"id\":\"11\",\"name\":\"Spring\"}]", {{"Content-Type", "application/json"}}});
  service.On("/v2/contacts", {401, "Unauthorized", "{\"error\":\"bad token\"}", {}});
  std::ofstream(dir / "benivo.ini") << "[EmailService]\nConstantContactApiKey=0f3c2a10-5b7d-4e21-9a6c-1d2e3f405162\n"
                                    << "ConstantContactUrl=" << service.Url("/v2/") << "\n";
  app->appDir = dir.string();
  app->session->values["selected-emailservice-provider-key"] = Variant("ConstantContact");
  app->provider->emailServiceUser = "office@example.org";
  app->provider->emailServicePassword = "s3cret";
  auto manage = com::MakeObject<mailinglists::EmailServiceManage>();
  // The installation's key comes back as it is configured: a GUID of 36 characters.
  const std::string key = com::Call(Variant(manage), "GetApiKey").ToString();
  EXPECT_EQ(key, "0f3c2a10-5b7d-4e21-9a6c-1d2e3f405162");
  EXPECT_EQ(key.size(), 36u);
  EXPECT_EQ(manage->Request("get", "/lists?status=ACTIVE", Variant()), "[{\"id\":\"11\",\"name\":\"Spring\"}]");
  const auto sent = service.Requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/v2/lists?status=ACTIVE&api_key=0f3c2a10-5b7d-4e21-9a6c-1d2e3f405162");
  EXPECT_NE(sent[0].head.find("Authorization: Basic b2ZmaWNlQGV4YW1wbGUub3JnOnMzY3JldA=="), std::string::npos) << sent[0].head;
  try {
    manage->Request("POST", "/contacts", Variant("{}"));
    ADD_FAILURE() << "a refusal was taken for an answer";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "Constant Contact refused the request (401 Unauthorized): {\"error\":\"bad token\"}");
  }
}

}  // namespace donors::mailing::testing

namespace donors::mailing::testing {

// The mailing job on the contact part's host double.
class MailingProcessTest : public MailingTest {
 protected:
  // A recipient with its merge fields.
  static com::ComPtr<benivo::ListItem> Recipient(std::map<std::string, std::string> info, bool active = true) {
    auto item = com::MakeObject<benivo::ListItem>();
    for (const auto& [k, v] : info) item->SetInfo(Variant(k), Variant(v));
    item->SetActive(active);
    return item;
  }
  static void Add(MailingProcess& job, const com::ComPtr<benivo::ListItem>& item, std::int32_t key) {
    Variant k(key), sort(true);
    dynamic_cast<benivo::ListItems*>(job.Items().RawDispatch())->Add(Variant(item), k, sort);
  }
};

TEST_F(MailingProcessTest, AJobKeepsItsSettingsCountsTraysAndFlags) {
  auto job = com::MakeObject<MailingProcess>();
  Variant v(job);
  EXPECT_EQ(job->processGuid.size(), 32u);
  EXPECT_FALSE(com::Get(v, "Prepared").ToBool());
  EXPECT_FALSE(com::Get(v, "ItemsLoaded").ToBool());
  EXPECT_FALSE(com::Get(v, "HasBeenValidated").ToBool());
  EXPECT_EQ(job->Trays()->Count(), 0);
  EXPECT_TRUE(com::Get(v, "Settings", std::string("x")).IsEmpty());
  // Switching a recipient of a job that has none is the caller's error and loads no collection.
  EXPECT_THROW(com::Call(v, "ActivateItem", 1, false), com::ComError);
  EXPECT_FALSE(com::Get(v, "ItemsLoaded").ToBool());
  com::Put(v, "SourceId", 9);
  com::Put(v, "ActiveCount", 3);
  EXPECT_FALSE(job->isDirty);
  // A value that is no text is the caller's error: nothing is stored and the job stays unchanged.
  EXPECT_THROW(com::Put(v, "Settings", std::string("X"), Variant::Null()), com::ComError);
  EXPECT_TRUE(com::Get(v, "Settings", std::string("x")).IsEmpty());
  EXPECT_FALSE(job->isDirty);
  com::Put(v, "Settings", std::string("X"), 5);
  EXPECT_EQ(com::Get(v, "Settings", std::string("x")).ToString(), "5");
  EXPECT_TRUE(job->isDirty);
  // A key written again in other letters replaces the entry; Booleans are kept as their words.
  com::Put(v, "Settings", std::string("x"), true);
  EXPECT_EQ(com::Get(v, "Settings", std::string("X")).ToString(), "True");
  job->isDirty = false;
  com::Put(v, "SourceType", 3);
  EXPECT_TRUE(job->isDirty);

  auto items = com::MakeObject<benivo::ListItems>();
  for (int i = 1; i <= 12; ++i) {
    Variant key(i), sort(true);
    items->Add(Variant(com::MakeObject<benivo::ListItem>()), key, sort);
  }
  job->isDirty = false;
  com::PutRef(v, "Items", Variant(items));
  EXPECT_EQ(job->totalCount, 12);
  EXPECT_FALSE(job->isDirty);
  EXPECT_THROW(com::PutRef(v, "Items", Variant(job)), com::ComError);

  com::Put(com::Call(items, "Item", 1), "Active", true);
  job->activeCount = 12;
  com::Call(v, "ActivateItem", 1, false);
  com::Call(v, "ActivateItem", 1, false);
  EXPECT_EQ(job->activeCount, 11);

  Variant a = com::Call(v, "GetTray", std::string("A"));
  EXPECT_EQ(com::Call(v, "GetTray", std::string("A")).RawDispatch(), a.RawDispatch());
  com::Call(v, "GetTray", std::string("B"), std::string("A"));
  com::Call(v, "GetTray", std::string("C"), std::string(""), std::string("B"));
  EXPECT_EQ(job->Trays()->Keys(), (std::vector<std::string>{"B", "C", "A"}));
  job->SetPrepared(true);
  com::Call(v, "Reset");
  EXPECT_FALSE(job->Prepared());
  EXPECT_EQ(job->Trays()->Count(), 0);
  EXPECT_EQ(job->totalCount, 12);
  EXPECT_EQ(job->activeCount, 11);
}

// The presort's classes, the template record among them, are made by their ProgIDs; a new
// template record holds its starting values and keeps what is written to it.
TEST_F(MailingProcessTest, ThePresortClassesAreMadeByTheirProgIds) {
  for (const char* progId : {"Donors.MailingProcessTray", "Donors.MailingProcessTrayGroup", "Donors.MailingProcessTrays",
                             "Donors.MailingProcessTemplate"})
    EXPECT_TRUE(Variant(com::CreateObject(progId)).IsObject()) << progId;
  Variant record(com::CreateObject("Donors.MailingProcessTemplate.1"));
  EXPECT_EQ(com::Get(record, "id").ToInt32(), 0);
  EXPECT_EQ(com::Get(record, "Name").ToString(), "");
  EXPECT_EQ(com::Get(record, "Content").ToString(), "");
  EXPECT_EQ(com::Get(record, "ContentType").ToInt32(), 0);
  EXPECT_EQ(com::Get(record, "ListId").ToInt32(), 0);
  EXPECT_FALSE(com::Get(record, "IsModified").ToBool());
  com::Put(record, "Name", std::string("Gala invitation"));
  com::Put(record, "IsModified", true);
  EXPECT_EQ(com::Get(record, "Name").ToString(), "Gala invitation");
  EXPECT_TRUE(com::Get(record, "IsModified").ToBool());
}

// A host that hands out XML documents from its cache folder and counts the loads.
class ListsDocument : public com::Object {
 public:
  explicit ListsDocument(std::vector<std::string>* loads) : loads_(loads) {}
  bool Load(const std::string& path) { return loads_->push_back(path), true; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ListsDocument>("DOMDocument").Method("Load", &ListsDocument::Load).Done();
    return t;
  }

 private:
  std::vector<std::string>* loads_;
};
class ListsHost : public com::Object {
 public:
  std::vector<std::string> loads;
  com::ComPtr<com::IDispatch> Utils() const { return com::ComPtr<com::IDispatch>(const_cast<ListsHost*>(this)); }
  com::Variant NewXmlDocument() { return com::Variant(com::MakeObject<ListsDocument>(&loads)); }
  std::string CacheDir() const { return "/var/cache/benivo"; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<ListsHost>("App")
                              .Get("Utils", &ListsHost::Utils)
                              .Get("NewXmlDocument", &ListsHost::NewXmlDocument)
                              .Get("CacheDir", &ListsHost::CacheDir)
                              .Done();
    return t;
  }
};

TEST_F(MailingProcessTest, EachLabellingListIsLoadedFromTheCacheFolderOnce) {
  auto host = com::MakeObject<ListsHost>();
  benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(host.get()));
  auto job = com::MakeObject<MailingProcess>();
  const Variant v(job);
  const Variant first = com::Get(v, "L002A");
  EXPECT_EQ(com::Get(v, "L002A").RawDispatch(), first.RawDispatch());
  com::Get(v, "SchemeCS");
  benivo::modQuorvane::SetApplication(app);
  EXPECT_EQ(host->loads, (std::vector<std::string>{"/var/cache/benivo/lists/mailing-L002A.xml",
                                                   "/var/cache/benivo/lists/mailing-schemeCS.xml"}));
}

TEST_F(MailingProcessTest, PrepareRunsTheEnginesPreparationOnceAndReportsAFailure) {
  auto job = com::MakeObject<MailingProcess>();
  job->functionType = 2;
  // Without the preparation installed: one report, still unprepared.
  job->Prepare(Variant::Missing());
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].rfind("MailingProcess::Prepare::", 0), 0u) << Reports()[0];
  EXPECT_FALSE(job->Prepared());
  int runs = 0;
  MailingProcess::SetPreparer(kServer, [&](MailingProcess& j) { ++runs, j.SetPrepared(true); });
  job->Prepare(Variant(false));
  EXPECT_TRUE(job->Prepared());
  // A prepared job writes its first trace line and nothing else.
  app->shell->traces.clear();
  job->Prepare(Variant(false));
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(app->shell->traces.size(), 1u);
  EXPECT_EQ(app->shell->traces[0].filter, "MAILING");
  EXPECT_EQ(app->shell->traces[0].message, "Call to mailingprocess.prepare");
  MailingProcess::SetPreparer(kServer, nullptr);
}

TEST_F(MailingProcessTest, ValidationRanksAndFlags) {
  struct Case {
    const char* what;
    std::int32_t output, content, discount;
    std::map<std::string, std::string> info;
    bool active;
    const char* rank;
    std::vector<const char*> flags;  // the settings that turn True
    bool stillActive;
  } cases[] = {
      {"postal, no state without a discount", 0, -1, 0, {{"donotmail", "0"}, {"address", "1 Elm"}, {"city", "X"}, {"zip", "12345"}},
       true, "1", {}, true},
      {"five digits, a ZIP+4", 0, -1, 1,
       {{"donotmail", "1"}, {"address", "1 Elm"}, {"city", "X"}, {"state", "IL"}, {"zip", "12345-6789"}}, true, "2", {}, true},
      {"five digits, four digits", 0, -1, 1,
       {{"donotmail", "0"}, {"address", "1 Elm"}, {"city", "X"}, {"state", "IL"}, {"zip", "1234"}}, true, "7",
       {"mailing-data-invalidaddress"}, true},
      {"five digits, 000 leading", 0, -1, 1,
       {{"donotmail", "0"}, {"address", "1 Elm"}, {"city", "X"}, {"state", "IL"}, {"zip", "00012"}}, true, "7",
       {"mailing-data-invalidaddress"}, true},
      {"ZIP+4 wanted and given", 0, -1, 2,
       {{"donotmail", "1"}, {"address", "1 Elm"}, {"city", "X"}, {"state", "IL"}, {"zip", "12345-6789"}}, true, "2", {}, true},
      {"ZIP+4 wanted, five digits", 0, -1, 2,
       {{"address", "1 Elm"}, {"city", "X"}, {"state", "IL"}, {"zip", "12345"}}, true, "7", {"mailing-data-invalidaddress"}, true},
      {"inactive, incomplete address", 0, -1, 0, {{"donotmail", "0"}}, false, "7", {}, false},
      {"do not mail, do not solicit, deceased", 0, -1, 0,
       {{"donotmail", "2"}, {"donotSolicit", "2"}, {"FKStatus", "10"}, {"address", "1"}, {"city", "X"}, {"zip", "1"}}, true, "4",
       {"mailing-data-donotmail", "mailing-data-donotsolicit", "mailing-data-deceased"}, true},
      {"empty values count as none", 0, -1, 0, {{"donotmail", ""}, {"FKStatus", " "}, {"address", "1"}, {"city", "X"}, {"zip", "1"}},
       true, "1", {}, true},
      {"e-mail, two valid addresses", 4, -1, 0, {{"donotemail", "1"}, {"emailout", "a@b.org;c@d.org"}}, true, "2", {}, true},
      {"e-mail, one malformed", 4, -1, 0, {{"donotemail", "0"}, {"emailout", "a@b.org;nope"}}, true, "6",
       {"mailing-data-invalidemailaddress"}, false},
      {"e-mail, empty", 4, -1, 0, {{"donotEmail", "2"}}, true, "6",
       {"mailing-data-invalidemailaddress", "mailing-data-donotemail"}, false},
      {"acknowledged donation", 0, 2, 0,
       {{"donotmail", "1"}, {"acknowledged", "True"}, {"address", "1"}, {"city", "X"}, {"zip", "1"}}, true, "10",
       {"mailing-data-acknowledged"}, true},
      {"pledge without an acknowledged value", 0, 4, 0, {{"donotmail", "1"}, {"address", "1"}, {"city", "X"}, {"zip", "1"}},
       true, "2", {}, true},
      {"e-mail, switched off before the later checks", 4, 2, 0, {{"FKStatus", "10"}, {"acknowledged", "True"}}, true, "14",
       {"mailing-data-invalidemailaddress"}, false},
  };
  const char* const all[] = {"mailing-data-acknowledged", "mailing-data-invalidaddress", "mailing-data-donotmail",
                             "mailing-data-donotemail", "mailing-data-donotsolicit", "mailing-data-invalidemailaddress",
                             "mailing-data-deceased"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = com::MakeObject<MailingProcess>();
    job->outputType = c.output, job->contentType = c.content, job->discountType = c.discount;
    auto item = Recipient(c.info, c.active);
    Add(*job, item, 1);
    job->activeCount = c.active ? 1 : 0;
    job->SetPrepared(true);
    ASSERT_FALSE(job->isDirty);
    job->Validate();
    EXPECT_TRUE(job->HasBeenValidated());
    EXPECT_TRUE(job->isDirty) << "the flags are written as settings";
    EXPECT_EQ(item->Info(Variant("rank")), c.rank);
    for (const char* key : all) {
      const bool want = std::find_if(c.flags.begin(), c.flags.end(), [&](const char* f) { return std::string(f) == key; }) !=
                        c.flags.end();
      EXPECT_EQ(job->GetSettings(Variant(key)).ToDisplayString(), want ? "True" : (std::string(key) ==
                "mailing-data-invalidemailaddress" || std::string(key) == "mailing-data-deceased" ? "" : "False")) << key;
    }
    EXPECT_EQ(item->Active(), c.stillActive);
    EXPECT_EQ(job->activeCount, c.stillActive ? 1 : 0);
    // An invalid e-mail address leaves the job to be prepared again.
    EXPECT_EQ(job->Prepared(), !(c.output == 4 && (std::stoi(c.rank) & 7) == 6));
  }
}

TEST_F(MailingProcessTest, ASecondValidationCountsOnlyTheRecipientsItSwitchesOff) {
  auto job = com::MakeObject<MailingProcess>();
  job->outputType = 4;
  Add(*job, Recipient({{"emailout", "bad"}}), 1);
  Add(*job, Recipient({{"emailout", "a@b.org"}, {"FKStatus", "10"}}), 2);
  job->activeCount = 2;
  job->Validate();
  EXPECT_EQ(job->activeCount, 1);
  EXPECT_EQ(job->GetSettings(Variant("mailing-data-deceased")).ToString(), "True");
  // The deceased recipient is taken off by the user; the flag stays from the first run.
  job->ActivateItem(Variant(2), Variant(false));
  job->Validate();
  EXPECT_EQ(job->activeCount, 0);
  EXPECT_EQ(job->GetSettings(Variant("mailing-data-deceased")).ToString(), "True");
  // A preference that is no number stops the run there: what was switched off before it stays
  // off, but the count is not lowered and the job is not validated.
  auto stopped = com::MakeObject<MailingProcess>();
  stopped->outputType = 4;
  auto off = Recipient({{"emailout", "bad"}});
  Add(*stopped, off, 1);
  Add(*stopped, Recipient({{"donotemail", "soon"}, {"emailout", "a@b.org"}}), 2);
  stopped->activeCount = 2;
  EXPECT_THROW(stopped->Validate(), com::ComError);
  EXPECT_FALSE(off->Active());
  EXPECT_EQ(stopped->activeCount, 2);
  EXPECT_FALSE(stopped->HasBeenValidated());
  EXPECT_EQ(stopped->GetSettings(Variant("mailing-data-invalidemailaddress")).ToString(), "True");
  // The item the run stopped at keeps the rank its checks had given before the bad value: the
  // preference's, or the incomplete address's on top of it.
  const struct {
    std::int32_t output;
    std::map<std::string, std::string> info;
    const char* rank;
  } halted[] = {{4, {{"donotemail", "1"}, {"donotSolicit", "soon"}}, "2"},
                {0, {{"donotmail", "0"}, {"FKStatus", "late"}}, "7"}};
  for (const auto& h : halted) {
    auto job = com::MakeObject<MailingProcess>();
    job->outputType = h.output;
    auto item = Recipient(h.info);
    Add(*job, item, 1);
    EXPECT_THROW(job->Validate(), com::ComError);
    EXPECT_EQ(item->Info(Variant("rank")), h.rank) << h.output;
  }
  auto empty = com::MakeObject<MailingProcess>();
  // The count is lowered by the recipients switched off, never recounted.
  empty->activeCount = 4;
  empty->Validate();
  EXPECT_TRUE(empty->HasBeenValidated());
  EXPECT_TRUE(empty->isDirty);
  for (const char* key : {"mailing-data-acknowledged", "mailing-data-invalidaddress", "mailing-data-donotmail",
                          "mailing-data-donotemail", "mailing-data-donotsolicit"})
    EXPECT_EQ(empty->GetSettings(Variant(key)).ToDisplayString(), "False") << key;
  EXPECT_EQ(empty->activeCount, 4);
}

TEST_F(MailingProcessTest, TheProgressControllerOpensItsPageWithoutWaitingAndDrivesIt) {
  // Nothing set: both values are stored empty and the page still opens, in a window that stays
  // open when Create returns.
  context->closeAfterPage = false;
  app->dialog->waitForClose = true;
  app->dialog->clipboard->logStores = true;
  auto progress = com::MakeObject<MailingDialog>();
  EXPECT_TRUE(progress->Create().IsEmpty());
  EXPECT_FALSE(app->dialog->waitForClose);
  EXPECT_EQ(app->dialog->clipboard->LogText(), (std::vector<std::string>{"Action=Empty", "Description=Empty"}));
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->OneWindow(), "mailing-progress.htm 425x145");
  EXPECT_EQ(context->loads[0].title, "");
  EXPECT_FALSE(context->loads[0].flagsGiven);
  EXPECT_TRUE(static_cast<modkit_test::FakeDialog&>(*app->dialog).isOpen) << "the window was closed";
  // The page's functions get what the caller gives, the cancel button's flag as a Boolean.
  progress->ShowCancelButton(false);
  progress->UpdateDescription("Saving");
  EXPECT_EQ(app->dialog->document->script->calls,
            (std::vector<std::string>{"ShowCancelButton:False", "UpdateDescription:Saving"}));
}

TEST_F(MailingProcessTest, TheProgressWindowOpensOnceAndClosingClosesWhateverIsOpen) {
  auto facade = com::MakeObject<ProgressFacade>();
  app->services->dialogs = facade;
  context->closeAfterPage = false;
  context->page = [this] { app->dialog->isOpen = true; };
  mailing->OpenMailingDialog(Variant(""));
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "mailing-progress.htm");
  EXPECT_EQ(context->loads[0].width, 425);
  EXPECT_EQ(context->loads[0].height, 145);
  EXPECT_EQ(app->dialog->Clip("Description").ToString(), "Please wait while the mailing process is initialized");
  EXPECT_EQ(app->dialog->document->script->calls,
            (std::vector<std::string>{"ShowCancelButton:False",
                                      "UpdateProgress:<img src='../common/gif/progress-3.gif' border='0'>"}));
  EXPECT_EQ(app->dialog->document->script->byReference, 0);
  EXPECT_EQ(app->dialog->waits, 1);
  EXPECT_EQ(facade->keys, std::vector<std::string>{"savemailing-progress"});
  // A second open while it shows changes nothing; closing closes it once.
  mailing->OpenMailingDialog(Variant("Again"));
  EXPECT_EQ(context->loads.size(), 1u);
  mailing->CloseMailingDialog();
  mailing->CloseMailingDialog();
  EXPECT_EQ(app->dialog->closes, 1);

  // Another window in the dialog's slot is closed as well; opening over it shows nothing.
  app->dialog->isOpen = true;
  mailing->OpenMailingDialog(Variant("Over it"));
  EXPECT_EQ(context->loads.size(), 1u);
  mailing->CloseMailingDialog();
  EXPECT_EQ(app->dialog->closes, 2);
  EXPECT_FALSE(app->dialog->isOpen);

  // A caller's own wording is shown as written.
  mailing->OpenMailingDialog(Variant("Preparing the event mailing"));
  ASSERT_EQ(context->loads.size(), 2u);
  EXPECT_EQ(app->dialog->Clip("Description").ToString(), "Preparing the event mailing");
  mailing->CloseMailingDialog();
  EXPECT_EQ(app->dialog->closes, 3);
}

}  // namespace donors::mailing::testing

namespace donors::mailing::testing {

// The recipients' merge data on both engines: every content type's statement runs over a key
// table and each item gets its record's fields.
class RecipientsTest : public MailingTest {
 protected:
  void SetUp() override {
    MailingTest::SetUp();
    app->core->fields = com::MakeObject<benivo::CustomFields>();
  }
  std::int32_t Last(const char* table) { return Scalar(std::string("SELECT MAX(Id) FROM ") + table).ToInt32(); }
  Variant Items(std::initializer_list<std::int32_t> ids) {
    auto items = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id : ids) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetFKEntityId(id);
      Variant key(id), sort(true);
      items->Add(Variant(item), key, sort);
    }
    return Variant(items);
  }
  std::string Info(const Variant& items, std::int32_t key, const char* name) {
    return com::Call(com::Call(items, "ItemByKey", key), "Info", std::string(name)).ToDisplayString();
  }
  bool Populate(std::int32_t type, Variant& items, std::int32_t flags) {
    Variant f(flags), show(false);
    return mailing->PopulateMailingInfo(Variant(type), items, f, show).ToBool();
  }
};

TEST_F(RecipientsTest, EveryContentTypeFillsItsItems) {
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}, {"address", "'1 Elm'"}, {"city", "'Springfield'"},
                                        {"state", "'IL'"}, {"zip", "'62704'"}, {"salutationFormal", "'Dear Ada'"}});
  const std::int32_t bo = InsertDonor({{"display", "'Bo'"}});
  const std::int32_t home = InsertEmail(ada, "Home", "ada@example.org");
  InsertEmail(ada, "Work", "ada@work.example.org");
  InsertEmail(bo, "Home", "bo@example.org");  // not Bo's primary: Bo has none
  Sql("UPDATE donor_donors SET FKEmail = " + std::to_string(home) + ", email = 'ada@example.org' WHERE id = " +
      std::to_string(ada));
  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes) VALUES (" + std::to_string(ada) + ", 0, 0, '')");
  const std::int32_t gift = Last("donor_gifts");
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
      std::to_string(gift) + ", 75, 0, 0)");
  const std::int32_t payment = Last("donor_gifts_payments");
  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes) VALUES (" + std::to_string(ada) + ", " + True() + ", " +
      True() + ", '')");
  const std::int32_t pledge = Last("donor_gifts");
  for (const char* amount : {"100", "150"})
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
        std::to_string(pledge) + ", " + amount + ", " + amount + ", 0)");
  Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" + std::to_string(payment) +
      ", " + std::to_string(bo) + ", 20)");
  const std::int32_t credit = Last("donor_gifts_payments_credits");

  Variant donors = Items({ada, bo, 999999});
  ASSERT_TRUE(Populate(-1, donors, 4)) << Reports().front();
  EXPECT_EQ(Info(donors, ada, "tempaddress"), "1 Elm, Springfield, IL 62704");
  EXPECT_EQ(Info(donors, ada, "salutationFormal"), "Dear Ada");
  EXPECT_EQ(Info(donors, ada, "emailout"), "ada@example.org;ada@work.example.org");
  EXPECT_EQ(Info(donors, bo, "emailout"), "");  // no primary address: no further ones either
  EXPECT_EQ(Info(donors, 999999, "display"), "");
  EXPECT_EQ(com::Get(com::Call(donors, "ItemByKey", ada), "Display").ToString(), "Byron, Ada");

  Variant payments = Items({payment});
  ASSERT_TRUE(Populate(2, payments, 0)) << Reports().front();
  EXPECT_EQ(Info(payments, payment, "tempdisplay"), "Unreceived payment by Byron, Ada of $75.00");
  EXPECT_EQ(Info(payments, payment, "donationType"), "Gift");
  EXPECT_EQ(Info(payments, payment, "emailout"), "ada@example.org");
  // An amount that is not there shows as none, and the run goes on.
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
      std::to_string(gift) + ", NULL, 0, 0)");
  const std::int32_t unpricedId = Last("donor_gifts_payments");
  Variant unpriced = Items({unpricedId});
  EXPECT_TRUE(Populate(2, unpriced, 0));
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(Info(unpriced, unpricedId, "tempdisplay"), "Unreceived payment by Byron, Ada of $0.00");

  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes) VALUES (" + std::to_string(ada) + ", " + True() +
      ", 0, '')");
  const std::int32_t open = Last("donor_gifts");
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
      std::to_string(open) + ", 40, 0, 0)");
  Variant pledges = Items({pledge, open});
  ASSERT_TRUE(Populate(4, pledges, 0)) << Reports().front();
  EXPECT_EQ(Info(pledges, pledge, "tempdisplay"), "$250.00 acknowledged pledge by Byron, Ada");
  EXPECT_EQ(Info(pledges, open, "tempdisplay"), "$40.00 pledge by Byron, Ada");
  EXPECT_EQ(Info(pledges, pledge, "pledgeType"), "Fulfilled Pledge");

  Variant credits = Items({credit});
  ASSERT_TRUE(Populate(5, credits, 0)) << Reports().front();
  EXPECT_EQ(Info(credits, credit, "display"), "Bo");
  EXPECT_EQ(Info(credits, credit, "primarydisplay"), "Byron, Ada");
  EXPECT_EQ(com::Get(com::Call(credits, "ItemByKey", credit), "id").ToInt32(), bo);

  // The key tables are gone.
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

// The statements read straight: a payment whose gift has no fund, campaign, recurring profile,
// fundraising event, team or fundraiser still gives its row (Null fund and campaign, the other
// four empty), and a pledge of three payments is one row of their expected sum, the donor's
// status under its plain name.
TEST_F(RecipientsTest, TheStatementsKeepAPaymentWithoutItsCodesAndSumAPledge) {
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}, {"FKstatus", "3"}});
  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes) VALUES (" + std::to_string(ada) + ", 0, 0, '')");
  const std::int32_t gift = Last("donor_gifts");
  Sql("UPDATE donor_gifts SET FKcampaign = NULL WHERE id = " + std::to_string(gift));
  Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
      std::to_string(gift) + ", 20, 20, 0)");
  const std::int32_t payment = Last("donor_gifts_payments");
  Sql("UPDATE donor_gifts_payments SET FKFund = NULL, FKRecurringProfileId = NULL, VaredIdadidEventId = NULL, "
      "VaredIdadidTeamId = NULL, fundraiserid = NULL WHERE id = " + std::to_string(payment));
  Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes) VALUES (" + std::to_string(ada) + ", " + True() +
      ", 0, '')");
  const std::int32_t pledge = Last("donor_gifts");
  for (const char* amount : {"10", "15", "25"})
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
        std::to_string(pledge) + ", " + amount + ", " + amount + ", 0)");
  Sql("CREATE TABLE [keys24] (Id int)");
  Sql("INSERT INTO [keys24] (Id) VALUES (" + std::to_string(payment) + ")");
  RecipientContext context;
  context.sqlServer = kServer;
  {
    ado::RowReader row(doc->Execute(RecipientStatement(2, "[keys24]", context)));
    ASSERT_FALSE(row.AtEnd());
    EXPECT_TRUE(row.Value("FundDisplay").IsNull()) << row.Value("FundDisplay").ToDisplayString();
    EXPECT_TRUE(row.Value("CampaignDisplay").IsNull());
    for (const char* empty : {"donationrecurringprofilename", "VaredIdadidEventName", "VaredIdadidTeamName",
                              "VaredIdadidFundraiserName"})
      EXPECT_EQ(row.Value(empty).ToDisplayString(), "") << empty;
    row.MoveNext();
    EXPECT_TRUE(row.AtEnd());
  }
  Sql("UPDATE [keys24] SET Id = " + std::to_string(pledge));
  {
    ado::RowReader row(doc->Execute(RecipientStatement(4, "[keys24]", context)));
    ASSERT_FALSE(row.AtEnd());
    EXPECT_EQ(row.Value("PledgeTotal").ToDouble(), 50.0);
    EXPECT_EQ(row.Value("pledgeType").ToDisplayString(), "Fulfilled Pledge");
    EXPECT_EQ(row.Value("FKstatus").ToInt32(), 3);
    row.MoveNext();
    EXPECT_TRUE(row.AtEnd());
  }
  Sql("DROP TABLE [keys24]");
}

// The pledge and soft-credit statements against hand-written queries over the same rows: each
// pledge with payments is one row of its own sums (paid off, part paid, overpaid, accented
// donor), a pledge without payments gives none; each credit of a payment is one row of its
// credited donor, with the gift's donor as the primary one.
TEST_F(RecipientsTest, ThePledgeAndCreditRowsAgreeWithHandWrittenQueries) {
  const std::int32_t zoe = InsertDonor({{"display", "'Zoë Ångström'"}}), li = InsertDonor({{"display", "'Lì Wèi'"}}),
                     mo = InsertDonor({{"display", "'Mo'"}});
  const auto gift = [&](std::int32_t donor, bool pledge) {
    Sql("INSERT INTO donor_gifts (DonorId, pledge, acknowledged, notes) VALUES (" + std::to_string(donor) + ", " +
        (pledge ? True() : "0") + ", 0, '')");
    return Last("donor_gifts");
  };
  const auto pay = [&](std::int32_t gift, const char* expected, const char* actual) {
    Sql("INSERT INTO donor_gifts_payments (giftId, expectedAmount, actualAmount, receiptedAmount) VALUES (" +
        std::to_string(gift) + ", " + expected + ", " + actual + ", 0)");
    return Last("donor_gifts_payments");
  };
  const std::int32_t paidOff = gift(zoe, true), partPaid = gift(zoe, true), overpaid = gift(li, true),
                     unpaid = gift(li, true), empty = gift(mo, true);
  for (const char* a : {"10.25", "20.50", "30.75"}) pay(paidOff, a, a);
  pay(partPaid, "100", "100");
  pay(partPaid, "100", "0");
  pay(overpaid, "40", "65");
  pay(unpaid, "12", "0");
  const std::int32_t given = gift(zoe, false);
  const std::int32_t payment = pay(given, "90", "90");
  for (const auto& [donor, amount] : {std::pair{li, "30"}, std::pair{mo, "60"}})
    Sql("INSERT INTO donor_gifts_payments_credits (FKPayment, CreditDonorId, CreditAmount) VALUES (" +
        std::to_string(payment) + ", " + std::to_string(donor) + ", " + amount + ")");

  const auto rows = [&](const std::string& sql, std::initializer_list<const char*> names) {
    std::map<std::int32_t, std::vector<std::string>> out;
    for (ado::RowReader row(doc->Execute(sql)); !row.AtEnd(); row.MoveNext()) {
      std::vector<std::string>& values = out[row.Value("Id").ToInt32()];
      EXPECT_TRUE(values.empty()) << "a key answered twice";
      for (const char* name : names) values.push_back(row.Value(name).ToDisplayString());
    }
    return out;
  };
  RecipientContext context;
  context.sqlServer = kServer;
  const std::string yes = kServer ? "CASE WHEN SUM(p.expectedAmount) > SUM(p.actualAmount) THEN 'Unfulfilled Pledge' ELSE "
                                    "'Fulfilled Pledge' END"
                                  : "IIf(SUM(p.expectedAmount) > SUM(p.actualAmount), 'Unfulfilled Pledge', "
                                    "'Fulfilled Pledge')";

  Sql("CREATE TABLE [keys24] (Id int)");
  for (std::int32_t id : {paidOff, partPaid, overpaid, unpaid, empty})
    Sql("INSERT INTO [keys24] (Id) VALUES (" + std::to_string(id) + ")");
  const auto pledges = rows(RecipientStatement(4, "[keys24]", context), {"display", "PledgeTotal", "pledgeType", "donorId"});
  const auto pledgeOracle =
      rows("SELECT g.id AS Id, d.display, SUM(p.expectedAmount) AS PledgeTotal, " + yes + " AS pledgeType, d.id AS donorId "
           "FROM (donor_gifts g INNER JOIN donor_donors d ON g.DonorId = d.id) INNER JOIN donor_gifts_payments p ON "
           "p.giftId = g.id WHERE g.id IN (SELECT Id FROM [keys24]) GROUP BY g.id, d.display, d.id",
           {"display", "PledgeTotal", "pledgeType", "donorId"});
  EXPECT_EQ(pledges, pledgeOracle);
  EXPECT_EQ(pledges.size(), 4u);
  EXPECT_FALSE(pledges.contains(empty));
  ASSERT_TRUE(pledges.contains(partPaid) && pledges.contains(overpaid) && pledges.contains(paidOff));
  EXPECT_EQ(pledges.at(partPaid)[2], "Unfulfilled Pledge");
  EXPECT_EQ(pledges.at(overpaid)[2], "Fulfilled Pledge");
  EXPECT_EQ(pledges.at(paidOff)[0], "Zoë Ångström");

  Sql("DELETE FROM [keys24]");
  Sql("INSERT INTO [keys24] (Id) SELECT Id FROM donor_gifts_payments_credits");
  const auto credits = rows(RecipientStatement(5, "[keys24]", context),
                            {"display", "donorId", "basedonorId", "primarydisplay", "softcreditamount", "actualAmount"});
  const auto creditOracle =
      rows("SELECT c.Id AS Id, d.display, c.CreditDonorId AS donorId, c.CreditDonorId AS basedonorId, "
           "g.display AS primarydisplay, c.CreditAmount AS softcreditamount, p.actualAmount FROM "
           "((donor_gifts_payments_credits c INNER JOIN donor_gifts_payments p ON c.FKPayment = p.id) INNER JOIN "
           "(donor_gifts x INNER JOIN donor_donors g ON x.DonorId = g.id) ON p.giftId = x.id) INNER JOIN donor_donors d ON "
           "c.CreditDonorId = d.id",
           {"display", "donorId", "basedonorId", "primarydisplay", "softcreditamount", "actualAmount"});
  EXPECT_EQ(credits, creditOracle);
  ASSERT_EQ(credits.size(), 2u);
  for (const auto& [id, values] : credits) EXPECT_EQ(values[3], "Zoë Ångström") << id;
  Sql("DROP TABLE [keys24]");
}

// The progress window and the key table: an empty list opens neither, a hidden window is
// neither shown nor closed, a shown one is shown and closed once; a failure while rows are
// copied closes the host's dialog whoever opened it, drops the key table and is reported once
// with 1717.
TEST_F(RecipientsTest, TheWindowAndTheKeyTableGoWithTheRun) {
  auto facade = com::MakeObject<ProgressFacade>();
  app->services->dialogs = facade;
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}});
  const auto keyTables = [&] {
    return std::count_if(app->document->statements.begin(), app->document->statements.end(),
                         [](const std::string& s) { return s.find("tempKeys") != std::string::npos; });
  };
  struct Case {
    const char* what;
    std::vector<std::int32_t> ids;
    bool show;
    std::size_t windows;
    int closes;
    bool tables;
  } cases[] = {
      {"an empty list", {}, true, 0, 0, false},
      {"a hidden window", {ada}, false, 0, 0, true},
      {"a shown window", {ada}, true, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    facade->keys.clear();
    app->document->statements.clear();
    const int closes = app->dialog->closes;
    auto items = com::MakeObject<benivo::ListItems>();
    for (std::int32_t id : c.ids) {
      auto item = com::MakeObject<benivo::ListItem>();
      item->SetFKEntityId(id);
      Variant key(id), sort(true);
      items->Add(Variant(item), key, sort);
    }
    Variant list(items), flags(0), show(c.show);
    EXPECT_TRUE(mailing->PopulateMailingInfo(Variant(-1), list, flags, show).ToBool());
    EXPECT_EQ(facade->keys.size(), c.windows);
    EXPECT_EQ(app->dialog->closes - closes, c.closes);
    EXPECT_EQ(keyTables() > 0, c.tables);
    EXPECT_TRUE(Reports().empty());
  }
  // A custom field without its column fails while the rows are copied.
  Sql("INSERT INTO donor_field_metadata (id, caption, [type], visible, FKCategory) VALUES (30, 'Odd', 1, " + True() + ", 1)");
  app->dialog->isOpen = true;  // another's window in the dialog's slot
  app->document->statements.clear();
  Variant donors = Items({ada});
  Variant flags(0), show(false);
  EXPECT_FALSE(mailing->PopulateMailingInfo(Variant(-1), donors, flags, show).ToBool());
  EXPECT_FALSE(app->dialog->isOpen);
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  const std::string made = app->document->statements.front();
  ASSERT_NE(made.find("tempKeys"), std::string::npos);
  const std::string table = made.substr(made.find("[tempKeys"), made.find(']') - made.find("[tempKeys") + 1);
  EXPECT_EQ(app->document->statements.back(), "DROP table " + table);
}

// The e-mail flags: without bit 4 "emailout" is the primary address; with it the primary and the
// donor's other addresses in the store's order; a donor without any address gets none, never
// the previous donor's list; a Null column leaves the value the item held.
TEST_F(RecipientsTest, TheEmailFlagsChooseTheAddressesAndANullLeavesTheItemsValue) {
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}});
  const std::int32_t home = InsertEmail(ada, "Home", "ada@example.org");
  InsertEmail(ada, "Work", "ada@work.example.org");
  InsertEmail(ada, "Club", "ada@club.example.org");
  Sql("UPDATE donor_donors SET FKEmail = " + std::to_string(home) + ", email = 'ada@example.org' WHERE id = " +
      std::to_string(ada));
  const std::int32_t cy = InsertDonor({{"display", "'Cy'"}});
  const struct {
    Variant flags;
    const char* ada;
  } cases[] = {{Variant::Missing(), "ada@example.org"},
               {Variant(2), "ada@example.org"},
               {Variant(4), "ada@example.org;ada@work.example.org;ada@club.example.org"},
               {Variant(6), "ada@example.org;ada@work.example.org;ada@club.example.org"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags.IsMissing() ? std::string("missing") : c.flags.ToDisplayString());
    Variant items = Items({ada, cy});
    const Variant held = com::Call(items, "ItemByKey", cy);
    dynamic_cast<benivo::ListItem*>(held.RawDispatch())->SetInfo(Variant("city"), Variant("Earlier"));
    Variant flags = c.flags, show(false);
    ASSERT_TRUE(mailing->PopulateMailingInfo(Variant(-1), items, flags, show).ToBool()) << Reports().front();
    EXPECT_EQ(Info(items, ada, "emailout"), c.ada);
    EXPECT_EQ(Info(items, ada, "email"), "ada@example.org");
    EXPECT_EQ(Info(items, cy, "emailout"), "");
    EXPECT_EQ(Info(items, cy, "city"), "Earlier");
    EXPECT_EQ(Info(items, cy, "display"), "Cy");
  }
}

// An honorarium's people to notify: a person listed twice ends the list through its failure
// (the items' key refuses the repeat) and gives no collection; no one to notify and no soft
// credit to acknowledge give an empty collection, which the merge data still get when asked.
TEST_F(RecipientsTest, AnHonorariumsRepeatedPersonFailsAndNoneGivesAnEmptyList) {
  const std::int32_t ada = InsertDonor({{"display", "'Ada'"}}), bo = InsertDonor({{"display", "'Bo'"}});
  Sql("DROP INDEX idx_list_content ON donor_list_honorariums_notify");
  for (std::int32_t donor : {ada, bo, bo})
    Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (8, " + std::to_string(donor) + ")");
  EXPECT_TRUE(GetHonorariumNotifyListContent(8, false, Variant(0)).IsEmpty());
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].rfind("Error Source::GetHonorariumNotifyListContent::", 0), 0u) << Reports()[0];
  app->shell->errors.clear();

  auto facade = com::MakeObject<ProgressFacade>();
  app->services->dialogs = facade;
  const Variant none = GetHonorariumNotifyListContent(9, true, Variant(0));
  ASSERT_TRUE(none.IsObject());
  EXPECT_EQ(com::Get(none, "Count").ToInt32(), 0);
  EXPECT_TRUE(facade->keys.empty()) << "the merge data of no one open no window";
  EXPECT_TRUE(Reports().empty());
}

// An honorarium's people to notify become items of the honorarium, in the rows' order, keyed by
// the donor; unlike a record's items they keep the changed mark their setters gave them.
TEST_F(RecipientsTest, AnHonorariumsItemsCarryItsIdAndStayMarkedChanged) {
  const std::int32_t ada = InsertDonor({{"display", "'Ada'"}}), bo = InsertDonor({{"display", "'Bo'"}});
  for (std::int32_t donor : {ada, bo})
    Sql("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (8, " + std::to_string(donor) + ")");
  const Variant items = GetHonorariumNotifyListContent(8, false, Variant(0));
  ASSERT_TRUE(items.IsObject()) << (Reports().empty() ? "" : Reports().front());
  std::vector<std::string> seen;
  com::ForEach(items, [&](const Variant& item) {
    seen.push_back(com::Get(item, "FKListId").ToDisplayString() + "/" + com::Get(item, "FKEntityId").ToDisplayString() +
                   "/" + com::Call(item, "Info", std::string("guid")).ToDisplayString() + "/" +
                   (com::Get(item, "Active").ToBool() ? "active" : "inactive") + "/" +
                   (com::Get(item, "Visible").ToBool() ? "visible" : "hidden") + "/" +
                   (com::Get(item, "IsDirty").ToBool() ? "dirty" : "clean"));
  });
  const std::string a = std::to_string(ada), b = std::to_string(bo);
  EXPECT_EQ(seen, (std::vector<std::string>{"8/" + a + "/" + a + "/active/hidden/dirty",
                                            "8/" + b + "/" + b + "/active/hidden/dirty"}));
}

// The job's recipients by its source: a list's rows of the job's GUID, merge data only for a job
// that sends, and no builder at all for a source that has none.
TEST_F(RecipientsTest, AJobsRecipientsFollowItsSourceAndItsFunction) {
  app->services->dialogs = com::MakeObject<ProgressFacade>();  // a send's progress window
  const std::int32_t ada = InsertDonor({{"display", "'Ada'"}}), bo = InsertDonor({{"display", "'Bo'"}});
  const std::int32_t list = NewList("Board", 1);
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(list) + ", " +
      std::to_string(ada) + ", 'RUN-5')");
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(list) + ", " +
      std::to_string(bo) + ", '')");
  const struct {
    const char* what;
    std::int32_t source, function;
    const char* guid;
    std::vector<std::string> keys, names;
  } cases[] = {
      {"labels from a run's rows", 2, 2, "RUN-5", {std::to_string(ada)}, {""}},
      {"a send from a run's rows", 2, 1, "RUN-5", {std::to_string(ada)}, {"Ada"}},
      {"a send from the saved list", 2, 1, "", {std::to_string(bo)}, {"Bo"}},
      {"no source", 0, 1, "", {}, {}},
      {"a source past the last", 12, 1, "", {}, {}},
  };
  for (const auto& c : cases) {
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = c.source, job->functionType = c.function, job->contentType = -1, job->sourceId = list;
    job->listGuid = c.guid;
    job->SetSettings(Variant("mailing-email-sendscope"), Variant(4));
    ASSERT_TRUE(GetMailingInfo(*job)) << c.what << (Reports().empty() ? "" : Reports().back());
    std::vector<std::string> keys, names;
    com::ForEach(job->Items(), [&](const Variant& item) {
      keys.push_back(com::Get(item, "FKEntityId").ToDisplayString());
      names.push_back(com::Call(item, "Info", std::string("display")).ToDisplayString());
    });
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(names, c.names) << c.what;
  }
}

// A send whose recipients' merge data cannot be read fails: the list's members are read, but the
// job keeps the recipients it had rather than going on with members that have no addresses. A
// label job loads no merge data and is not held up by it.
TEST_F(RecipientsTest, ASendWhoseMergeDataFailsKeepsTheJobsRecipients) {
  app->services->dialogs = com::MakeObject<ProgressFacade>();
  const std::int32_t ada = InsertDonor({{"display", "'Ada'"}});
  const std::int32_t list = NewList("Board", 1);
  Sql("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) VALUES (" + std::to_string(list) + ", " +
      std::to_string(ada) + ", '')");
  // A definition whose column the recipients' statement does not return ends the merge data's run.
  Sql("INSERT INTO donor_field_metadata (id, caption, [type], visible, FKCategory) VALUES (30, 'Odd', 1, " + True() + ", 1)");
  const struct {
    const char* what;
    std::int32_t function;
    bool result;
    std::size_t reports;
  } cases[] = {{"a send", 1, false, 1}, {"labels", 2, true, 0}};
  for (const auto& c : cases) {
    app->shell->errors.clear();
    auto job = com::MakeObject<MailingProcess>();
    job->sourceType = 2, job->functionType = c.function, job->contentType = -1, job->sourceId = list;
    const Variant before = Items({});
    job->SetItems(before);
    EXPECT_EQ(GetMailingInfo(*job), c.result) << c.what;
    EXPECT_EQ(Reports().size(), c.reports) << c.what;
    EXPECT_EQ(job->Items().RawDispatch() == before.RawDispatch(), !c.result) << c.what;
    if (c.result) EXPECT_EQ(com::Get(job->Items(), "Count").ToInt32(), 1) << c.what;
  }
}

// A donor's custom fields by their definitions: a list field reads its "FK" column under that
// key, any other field its own column.
TEST_F(RecipientsTest, CustomFieldsAreReadByTheirKind) {
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}, {"FKcustom105", "7"}, {"custom12", "'Lace'"}});
  // Every slot has its (hidden) definition; two are put to use.
  Sql("UPDATE donor_field_metadata SET caption = 'Region', [type] = 2, visible = " + True() + " WHERE id = 105");
  Sql("UPDATE donor_field_metadata SET caption = 'Pattern', [type] = 1, visible = " + True() + " WHERE id = 12");
  Variant donors = Items({ada});
  ASSERT_TRUE(Populate(-1, donors, 0)) << Reports().front();
  EXPECT_EQ(Info(donors, ada, "FKcustom105"), "7");
  EXPECT_EQ(Info(donors, ada, "custom105"), "");
  EXPECT_EQ(Info(donors, ada, "custom12"), "Lace");
}

// The statements as reviewed, in both dialects (tests/data/recipients-<kind>-<dialect>.sql).
// A custom field whose column the statements do not return ends the run at its first read: the
// values written before it stay, the key table goes and the run is reported once.
TEST_F(RecipientsTest, ACustomFieldWithoutAColumnEndsTheRun) {
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}});
  const std::int32_t home = InsertEmail(ada, "Home", "ada@example.org");
  InsertEmail(ada, "Work", "ada@work.example.org");
  Sql("UPDATE donor_donors SET FKEmail = " + std::to_string(home) + ", email = 'ada@example.org' WHERE id = " +
      std::to_string(ada));
  Sql("INSERT INTO donor_field_metadata (id, caption, [type], visible, FKCategory) VALUES (30, 'Odd', 1, " + True() + ", 1)");
  // The e-mail values are written before the custom fields, so they stay too, the further
  // addresses of the flag 4 included.
  const struct {
    std::int32_t flags;
    const char* emailout;
  } cases[] = {{0, "ada@example.org"}, {4, "ada@example.org;ada@work.example.org"}};
  std::size_t reports = 0;
  for (const auto& c : cases) {
    Variant donors = Items({ada});
    EXPECT_FALSE(Populate(-1, donors, c.flags));
    EXPECT_EQ(Info(donors, ada, "display"), "Byron, Ada");
    EXPECT_EQ(Info(donors, ada, "emailout"), c.emailout) << c.flags;
    EXPECT_EQ(Info(donors, ada, "tempdisplay"), "");
    ASSERT_EQ(Reports().size(), ++reports);
    EXPECT_EQ(Reports().back(), "Error Source::PopulateMailingInfo::Item cannot be found in the collection corresponding to "
                                "the requested name or ordinal.");
  }
}

// Recipients that are no list of items fail as any other failure does: the host's dialog is
// closed (whoever opened it) and the run is reported once.
TEST_F(RecipientsTest, RecipientsThatAreNoListFailAndCloseTheDialog) {
  app->dialog->isOpen = true;
  Variant notAList(std::string("Ada")), flags(0), show(true);
  EXPECT_FALSE(mailing->PopulateMailingInfo(Variant(-1), notAList, flags, show).ToBool());
  EXPECT_FALSE(app->dialog->isOpen);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "Error Source::PopulateMailingInfo::The mailing's recipients are not a list of items.");
}

// E-mail flags that are no number end the run after the window came up: it is closed again and
// the run is reported once, with no key table made.
TEST_F(RecipientsTest, FlagsThatAreNoNumberEndTheRunThroughItsFailurePath) {
  auto facade = com::MakeObject<ProgressFacade>();
  app->services->dialogs = facade;
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}});
  Variant donors = Items({ada}), flags(std::string("all")), show(true);
  app->document->statements.clear();
  const int closes = app->dialog->closes;
  EXPECT_FALSE(mailing->PopulateMailingInfo(Variant(-1), donors, flags, show).ToBool());
  EXPECT_EQ(facade->keys.size(), 1u);
  EXPECT_EQ(app->dialog->closes - closes, 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(app->shell->errors[0].code, 1717);
  EXPECT_EQ(Reports()[0], "Error Source::PopulateMailingInfo::Type mismatch");
  EXPECT_TRUE(app->document->statements.empty());
  EXPECT_EQ(Info(donors, ada, "display"), "");
}

// A recipient row whose record the items hold under another key has no item to fill: the run
// ends there, its key table goes and the run is reported once.
TEST_F(RecipientsTest, ARowTheItemsDoNotHoldEndsTheRun) {
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}});
  auto items = com::MakeObject<benivo::ListItems>();
  auto item = com::MakeObject<benivo::ListItem>();
  item->SetFKEntityId(ada);
  Variant key(ada + 1000), sort(true);
  items->Add(Variant(item), key, sort);
  Variant list(items);
  EXPECT_FALSE(Populate(-1, list, 0));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0], "Error Source::PopulateMailingInfo::Object variable or With block variable not set");
  EXPECT_EQ(item->Display(), "");
  EXPECT_EQ(app->document->statements.back().rfind("DROP table [tempKeys", 0), 0u) << app->document->statements.back();
}

TEST_F(RecipientsTest, TheStatementsAreTheReviewedTexts) {
  for (bool server : {false, true}) {
    RecipientContext context;
    context.sqlServer = server;
    for (const auto& [type, kind] : std::vector<std::pair<std::int32_t, std::string>>{
             {-1, "donors"}, {2, "payments"}, {4, "pledges"}, {5, "softcredits"}}) {
      const std::string file = std::string(BV_MAILING_DATA) + "/recipients-" + kind + (server ? "-tsql" : "-jet") + ".sql";
      std::ifstream in(file);
      ASSERT_TRUE(in) << file;
      std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      while (!golden.empty() && golden.back() == '\n') golden.pop_back();
      EXPECT_EQ(RecipientStatement(type, "[tempKeys7GUID]", context), golden) << file;
    }
  }
}

// A statement read for some of its columns keeps those, as written and in their order, the
// first of a name only; everything from its FROM on stays. Commas, parentheses and FROMs inside
// texts, bracketed names and sub-selects are no part of the list's shape.
TEST(SelectOnlyTest, KeepsTheNamedColumnsOfTheList) {
  const struct {
    const char* statement;
    std::vector<std::string> columns;
    const char* kept;
  } cases[] = {
      {"SELECT t.Id, d.display AS Name, d.city FROM t", {"name", "ID"}, "SELECT t.Id, d.display AS Name FROM t"},
      {"SELECT d.FKStatus, d.zip, d.FKstatus AS FKstatus FROM d", {"fkstatus"}, "SELECT d.FKStatus FROM d"},
      {"SELECT IIf(IsNull(x), '', x) AS a, 'a, b (' & y AS b, [k].[Id] FROM k", {"b", "Id"},
       "SELECT 'a, b (' & y AS b, [k].[Id] FROM k"},
      {"SELECT 'it''s FROM here' AS t, k.Id FROM k", {"t"}, "SELECT 'it''s FROM here' AS t FROM k"},
      {"SELECT (SELECT MAX(v) FROM y) AS top, x.two FROM x", {"two", "top"},
       "SELECT (SELECT MAX(v) FROM y) AS top, x.two FROM x"},
      {"SELECT k.Id, MIN(g.a) AS a, SUM(g.b) As b FROM k GROUP BY k.Id", {"Id", "b"},
       "SELECT k.Id, SUM(g.b) As b FROM k GROUP BY k.Id"},
      {"SELECT k.Id, custom1 FROM k", {"Id", "custom30"}, "SELECT k.Id FROM k"},
      // Nothing named, or no SELECT whose list can be read: the text as it is.
      {"SELECT k.Id FROM k", {"other"}, "SELECT k.Id FROM k"},
      {"SELECT (k.Id FROM k", {"Id"}, "SELECT (k.Id FROM k"},
      {"SELECT 'open FROM k", {"Id"}, "SELECT 'open FROM k"},
      {"DELETE FROM k", {"Id"}, "DELETE FROM k"},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectOnly(c.statement, c.columns), c.kept) << c.statement;
}

// The names the recipient statements answer, as the record set names their columns.
TEST(SelectOnlyTest, TheRecipientStatementsColumnsAreNamedAsTheRowsName) {
  for (bool server : {false, true}) {
    RecipientContext context;
    context.sqlServer = server;
    const std::vector<std::string> donors = SelectedColumns(RecipientStatement(-1, "[K]", context));
    ASSERT_EQ(donors.size(), 103u) << server;
    EXPECT_EQ(std::vector<std::string>(donors.begin(), donors.begin() + 5),
              (std::vector<std::string>{"Id", "display", "profile", "entitytype", "email"}));
    EXPECT_EQ(std::vector<std::string>(donors.begin() + 13, donors.begin() + 16),
              (std::vector<std::string>{"donorId", "basedonorId", "FKemail"}));
    EXPECT_EQ(donors[22], "FKsource");
    EXPECT_EQ(donors.back(), "custom209");
    const std::vector<std::string> pledges = SelectedColumns(RecipientStatement(4, "[K]", context));
    for (const char* name : {"PledgeTotal", "tempDisplay", "directedpurpose", "pledgeType", "closed"})
      EXPECT_NE(std::find(pledges.begin(), pledges.end(), name), pledges.end()) << name << " " << server;
  }
}

// The recipients' statement is opened for the columns the copy reads: the custom columns only
// of the fields in use, the primary address's id only for the further addresses (flag 4), the
// donor's status once.
TEST_F(RecipientsTest, TheStatementOpenedReadsOnlyTheCopiedColumns) {
  const std::int32_t ada = InsertDonor({{"display", "'Byron, Ada'"}, {"custom12", "'Lace'"}});
  Sql("UPDATE donor_field_metadata SET caption = 'Pattern', [type] = 1, visible = " + True() + " WHERE id = 12");
  auto count = [](const std::vector<std::string>& columns, const char* name) {
    return std::count_if(columns.begin(), columns.end(), [&](const std::string& c) { return com::EqualsNoCase(c, name); });
  };
  for (std::int32_t flags : {0, 4}) {
    SCOPED_TRACE(flags);
    app->document->statements.clear();
    Variant donors = Items({ada});
    ASSERT_TRUE(Populate(-1, donors, flags)) << Reports().front();
    const auto opened = std::find_if(app->document->statements.begin(), app->document->statements.end(),
                                     [](const std::string& s) { return s.find("donor_ext_aggregates") != std::string::npos; });
    ASSERT_NE(opened, app->document->statements.end());
    const std::vector<std::string> columns = SelectedColumns(*opened);
    EXPECT_EQ(count(columns, "custom12"), 1);
    for (const char* unread : {"custom1", "custom13", "FKcustom100", "custom209"}) EXPECT_EQ(count(columns, unread), 0) << unread;
    EXPECT_EQ(count(columns, "FKemail"), flags == 4 ? 1 : 0);
    EXPECT_EQ(count(columns, "FKstatus"), 1);
    EXPECT_EQ(Info(donors, ada, "custom12"), "Lace");
  }
}

TEST_F(RecipientsTest, TheStatementsOpenTheirJoinsAsJetNeedsThemAndKeepToTheirDialect) {
  for (bool server : {false, true}) {
    RecipientContext context;
    context.sqlServer = server;
    auto opening = [](const std::string& sql) {
      const auto from = sql.find(" FROM ");
      std::size_t n = 0;
      while (sql[from + 6 + n] == '(') ++n;
      return n;
    };
    const struct {
      std::int32_t type;
      std::size_t brackets;
    } cases[] = {{-1, 2}, {2, 9}, {4, 4}, {5, 12}};
    // Neither dialect borrows a form of the other, with the other modules' columns too.
    const std::vector<std::string> foreign = server ? std::vector<std::string>{"IIf(", "&"}
                                                    : std::vector<std::string>{"CASE", "CAST", "+"};
    auto keepsToItsDialect = [&](std::int32_t type) {
      const std::string sql = RecipientStatement(type, "[K]", context);
      for (const std::string& form : foreign) EXPECT_EQ(sql.find(form), std::string::npos) << type << " " << form;
    };
    for (const auto& c : cases) {
      EXPECT_EQ(opening(RecipientStatement(c.type, "[K]", context)), c.brackets) << c.type;
      keepsToItsDialect(c.type);
    }
    context.loaded = [](const std::string&) { return true; };
    EXPECT_EQ(opening(RecipientStatement(2, "[K]", context)), 14u);
    EXPECT_EQ(opening(RecipientStatement(5, "[K]", context)), 17u);
    for (std::int32_t type : {2, 4, 5}) keepsToItsDialect(type);
    EXPECT_EQ(RecipientStatement(7, "[K]", context), "");
  }
}

}  // namespace donors::mailing::testing
