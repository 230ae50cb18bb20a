// The letter template dialogs on the contact part's host double: each opens its page with its
// values on the dialog's clipboard, reads the page's values back only when the page confirms,
// and the save dialog needs the right to manage the letter library.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "com/enum.h"
#include "com/late.h"
#include "com/registry.h"
#include "doubles.h"
#include "fixture.h"
#include "templates/FieldCaptions.h"
#include "templates/LetterFields.h"
#include "templates/TemplateDialogs.h"
#include "xml/document.h"

namespace donors::templates::testing {
namespace {

using com::Variant;

class TemplateDialogsTest : public contact::testing::ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    static bool registered = [] {
      RegisterTemplateDialogClasses(com::ClassRegistry::Instance());
      return true;
    }();
    (void)registered;
    context->closeAfterPage = true;
  }
};

TEST_F(TemplateDialogsTest, ControllersOpenTheirPagesAndReadBackOnlyOnConfirm) {
  const ControllerCase cases[] = {
      {"Donors.AddMailingTemplateDialog", {{"TemplateName", Variant("Spring")}, {"Action", Variant("add")}, {"FKCategory", Variant(1)}},
       "dialog-add-mailing-template.htm", 0, {{"templatename", "Spring"}, {"action", "add"}, {"fkcategory", "1"}, {"contenttype", "0"}},
       {{"templatename", Variant("Autumn")}, {"fkcategory", Variant(2)}, {"contenttype", Variant(4)}},
       {{"TemplateName", "Autumn"}, {"FKCategory", "2"}, {"ContentType", "4"}}},
      {"Donors.SaveTemplateDialog", {{"TemplateId", Variant(7)}, {"TemplateName", Variant("Spring")}, {"ContentType", Variant(2)}},
       "dialog-save-template.htm", 0, {{"templateid", "7"}, {"templatename", "Spring"}, {"contenttype", "<none>"}},
       {{"templateid", Variant(7)}, {"templatename", Variant("Spring 2")}, {"fkcategory", Variant(1)}, {"saveaction", Variant(2)}},
       {{"TemplateName", "Spring 2"}, {"SaveAction", "2"}, {"FKCategory", "1"}}},
      {"Donors.MailingTempLayoutDialog", {{"Size", Variant(1)}, {"MarginTop", Variant(1.0)}},
       "dialog-mailing-template-layout.htm", 560, {{"size", "1"}, {"margintop", "1"}, {"allsections", "False"}, {"header", "0"}},
       {{"size", Variant(9)}, {"margintop", Variant(0.5)}, {"allsections", Variant(true)}, {"sizeheight", Variant(11.69)},
        {"sizewidth", Variant(8.27)}, {"orientation", Variant(2)}, {"marginbottom", Variant(1)}, {"marginleft", Variant(1)},
        {"marginright", Variant(1)}, {"header", Variant(0.5)}, {"footer", Variant(0.5)}},
       {{"Size", "9"}, {"MarginTop", "0.5"}, {"AllSections", "True"}, {"Orientation", "2"}}},
  };
  for (const auto& c : cases) ASSERT_NO_FATAL_FAILURE(ExpectReadBackOnlyOnConfirm(c));
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

TEST_F(TemplateDialogsTest, ALayoutValueThePageLeftOutFailsAsATypeMismatch) {
  Variant controller(com::CreateObject("Donors.MailingTempLayoutDialog"));
  Page(Variant(true), {{"size", Variant("")}});
  EXPECT_THROW(com::Call(controller, "Create"), com::ComError);
}

// Only True confirms: a Boolean true or the number -1. Any other answer, 1 and the text "true"
// among them, leaves every property as the caller set it.
TEST_F(TemplateDialogsTest, OnlyATrueAnswerReadsThePageBack) {
  const std::pair<Variant, bool> answers[] = {{Variant(true), true},   {Variant(-1), true},     {Variant(false), false},
                                              {Variant(0), false},     {Variant(1), false},     {Variant("true"), false},
                                              {Variant(), false}};
  for (const auto& [answer, confirms] : answers) {
    SCOPED_TRACE(answer.ToDisplayString());
    Variant controller(com::CreateObject("Donors.AddMailingTemplateDialog"));
    com::Put(controller, "TemplateName", Variant("Spring"));
    Page(answer, {{"templatename", Variant("Autumn")}, {"fkcategory", Variant(2)}, {"contenttype", Variant(4)}});
    com::Call(controller, "Create");
    EXPECT_EQ(com::Get(controller, "TemplateName").ToString(), confirms ? "Autumn" : "Spring");
    EXPECT_EQ(com::Get(controller, "FKCategory").ToInt32(), confirms ? 2 : 0);
  }
}

// A number the page did not write comes back as the empty text and fails as a type mismatch;
// the values read before it keep what the page gave.
TEST_F(TemplateDialogsTest, ANumberThePageDidNotWriteFailsAfterTheValuesBeforeIt) {
  Variant controller(com::CreateObject("Donors.SaveTemplateDialog"));
  com::Put(controller, "TemplateId", Variant(7));
  Page(Variant(true), {{"templateid", Variant(9)}, {"fkcategory", Variant(3)}, {"templatename", Variant("Spring 2")}});
  EXPECT_THROW(com::Call(controller, "Create"), com::ComError);
  EXPECT_EQ(com::Get(controller, "TemplateId").ToInt32(), 9);
  EXPECT_EQ(com::Get(controller, "FKCategory").ToInt32(), 3);
  EXPECT_EQ(com::Get(controller, "TemplateName").ToString(), "Spring 2");
  EXPECT_EQ(com::Get(controller, "SaveAction").ToInt32(), 0);
}

TEST_F(TemplateDialogsTest, SavingALetterNeedsTheLibraryRight) {
  app->security->allowAll = false;
  Variant controller(com::CreateObject("Donors.SaveTemplateDialog"));
  EXPECT_FALSE(com::Call(controller, "Create").ToBool());
  EXPECT_FALSE(com::Call(controller, "Load", com::Missing()).ToBool());
  EXPECT_TRUE(context->loads.empty());
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0], "Not Authorized To Save Letter: Based on your current security settings, you are not authorized "
                        "to save a letter.  Contact your database administrator");
}

// Create opens a window of the dialog's own size; the dialogs of the common size pass none and
// get the shared default.
TEST_F(TemplateDialogsTest, CreateOpensEachPageInItsDialogsSize) {
  const std::pair<const char*, const char*> cases[] = {
      {"Donors.AddMailingTemplateDialog", "dialog-add-mailing-template.htm 550x468"},
      {"Donors.SaveTemplateDialog", "dialog-save-template.htm 550x468"},
      {"Donors.MailingTempLayoutDialog", "dialog-mailing-template-layout.htm 550x560"},
  };
  for (const auto& [progId, window] : cases) {
    SCOPED_TRACE(progId);
    context->Clear();
    Page(Variant(false));
    com::Call(Variant(com::CreateObject(progId)), "Create");
    EXPECT_EQ(context->OneWindow(), window);
  }
}

// Load shows the page as the next page of the open dialog, under the restore point the cookie
// names ("subdialog" without one), and answers True at once.
TEST_F(TemplateDialogsTest, LoadShowsThePageInTheOpenDialogUnderTheCookiesRestorePoint) {
  context->closeAfterPage = false;
  const struct {
    const char* progId;
    Variant cookie;
    const char *restorePoint, *page;
  } cases[] = {
      {"Donors.AddMailingTemplateDialog", com::Missing(), "subdialog", "dialog-add-mailing-template.htm"},
      {"Donors.SaveTemplateDialog", Variant("letter"), "letter", "dialog-save-template.htm"},
      {"Donors.MailingTempLayoutDialog", com::Missing(), "subdialog", "dialog-mailing-template-layout.htm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    app->dialog->restorePoints.clear();
    context->Clear();
    const Variant answer = com::Call(Variant(com::CreateObject(c.progId)), "Load", c.cookie);
    EXPECT_TRUE(answer.IsBool() && answer.RawBool());
    EXPECT_EQ(app->dialog->restorePoints.count(c.restorePoint), 1u);
    ASSERT_FALSE(app->dialog->wentTo.empty());
    EXPECT_EQ(app->dialog->wentTo.back(), c.page);
    EXPECT_TRUE(context->loads.empty()) << "no window of its own";
  }
}

// A property keeps its storage type whatever the writer or the page gave: a write converts, a
// value that does not convert is a type mismatch to the writer and the property keeps its value,
// and a confirmed page's numbers come back as the property's type.
TEST_F(TemplateDialogsTest, EachValueReadsBackInItsStorageType) {
  const struct {
    const char *progId, *property;
    Variant written;
    com::VARTYPE type;
    const char* reads;
  } writes[] = {
      {"Donors.AddMailingTemplateDialog", "ContentType", Variant("4"), com::VT_I4, "4"},
      {"Donors.AddMailingTemplateDialog", "TemplateName", Variant(12), com::VT_BSTR, "12"},
      {"Donors.SaveTemplateDialog", "TemplateId", Variant(7.0), com::VT_I4, "7"},
      {"Donors.SaveTemplateDialog", "FKCategory", Variant(true), com::VT_I4, "-1"},
      {"Donors.MailingTempLayoutDialog", "Size", Variant(9), com::VT_I2, "9"},
      {"Donors.MailingTempLayoutDialog", "Header", Variant(1), com::VT_R8, "1"},
      {"Donors.MailingTempLayoutDialog", "AllSections", Variant(-1), com::VT_BOOL, "True"},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(std::string(w.progId) + "." + w.property);
    Variant controller(com::CreateObject(w.progId));
    com::Put(controller, w.property, w.written);
    const Variant read = com::Get(controller, w.property);
    EXPECT_EQ(read.vt(), w.type);
    EXPECT_EQ(read.ToDisplayString(), w.reads);
    if (w.type == com::VT_BSTR) continue;
    try {
      com::Put(controller, w.property, Variant("many"));
      ADD_FAILURE() << "\"many\" was taken";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 13) << e.description();
    }
    EXPECT_EQ(com::Get(controller, w.property).ToDisplayString(), w.reads);
  }

  Variant layout(com::CreateObject("Donors.MailingTempLayoutDialog"));
  std::map<std::string, Variant> page;
  for (const char* n : {"sizeheight", "sizewidth", "marginbottom", "marginleft", "marginright", "header", "footer"})
    page[n] = Variant(1.0);
  page["size"] = Variant(9.0);
  page["orientation"] = Variant("2");
  page["margintop"] = Variant(0.5);
  page["allsections"] = Variant(true);
  Page(Variant(true), page);
  com::Call(layout, "Create");
  const std::tuple<const char*, com::VARTYPE, const char*> readBack[] = {
      {"Size", com::VT_I2, "9"}, {"Orientation", com::VT_I2, "2"}, {"MarginTop", com::VT_R8, "0.5"},
      {"AllSections", com::VT_BOOL, "True"}};
  for (const auto& [name, type, reads] : readBack) {
    EXPECT_EQ(com::Get(layout, name).vt(), type) << name;
    EXPECT_EQ(com::Get(layout, name).ToDisplayString(), reads) << name;
  }
}

// A page's answer converts as a write of the property would: a Null for a text fails as an
// invalid use of Null, and only the values read before it change.
TEST_F(TemplateDialogsTest, ANullTextFromThePageFailsAfterTheValuesBeforeIt) {
  Variant controller(com::CreateObject("Donors.AddMailingTemplateDialog"));
  com::Put(controller, "TemplateName", Variant("Spring"));
  Page(Variant(true), {{"contenttype", Variant(4)}, {"templatename", Variant::Null()}, {"fkcategory", Variant(2)}});
  try {
    com::Call(controller, "Create");
    ADD_FAILURE() << "a Null name was taken";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 94) << e.description();
  }
  EXPECT_EQ(com::Get(controller, "ContentType").ToInt32(), 4);
  EXPECT_EQ(com::Get(controller, "TemplateName").ToString(), "Spring");
  EXPECT_EQ(com::Get(controller, "FKCategory").ToInt32(), 0);
}

}  // namespace
}  // namespace donors::templates::testing

namespace donors::templates::testing {
namespace {

TEST(LetterFields, EachKindOffersTheKeysItsPreparationWritesWithoutTables) {
  struct Case {
    std::int32_t contentType;
    std::vector<const char*> has, hasNot;
  } cases[] = {
      {-1, {"salutationFormal", "addresseeFormal", "city", "zip"}, {"actualAmount", "PaymentTable", "tempDisplay"}},
      {2, {"salutationFormal", "actualAmount", "actualDate", "DonationFund"}, {"PaymentTable", "actualDateCYMD", "transactions"}},
      {4, {"ExpectedAmount", "PledgeBalance"}, {"PledgePaymentTable", "actualAmount"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    const auto keys = LetterFields::KeysFor(c.contentType);
    for (const char* k : c.has) EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    for (const char* k : c.hasNot) EXPECT_EQ(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
  }
}

// The picker shows words, never the keys: every field of every kind has a caption of its own,
// and no two fields of a kind look alike.
TEST(LetterFields, EveryFieldOfEachKindIsListedUnderACaptionOfItsOwn) {
  const std::pair<const char*, const char*> named[] = {
      {"lastPaymentAmountAll", "Last Gift Amount"}, {"dateLastAction", "Date of Last Change"},
      {"DonationLastYearSum", "Total Given Last Year"}, {"salutationFormal", "Salutation (formal)"}};
  for (std::int32_t contentType : {-1, 2, 4, 5}) {
    SCOPED_TRACE(contentType);
    const std::vector<LetterField> fields = LetterFields::OwnFieldsFor(contentType);
    ASSERT_EQ(fields.size(), LetterFields::KeysFor(contentType).size());
    std::map<std::string, std::string> byCaption;
    for (const LetterField& f : fields) {
      EXPECT_EQ(f.name, FieldCaption(f.id)) << f.id;
      EXPECT_NE(f.name, "") << f.id;
      EXPECT_TRUE(byCaption.emplace(f.name, f.id).second) << f.name << ": " << f.id << " and " << byCaption[f.name];
    }
    for (const auto& [key, caption] : named) {
      const auto at = std::find_if(fields.begin(), fields.end(), [&](const LetterField& f) { return f.id == key; });
      ASSERT_NE(at, fields.end()) << key;
      EXPECT_EQ(at->name, caption);
    }
  }
}

}  // namespace
}  // namespace donors::templates::testing

namespace donors::templates::testing {
namespace {

// The merge-field files the modules install, added as the modules add them on "mailing-fields",
// with one of a fault's own: a field registered for content type 12 and a field without an id.
class ModuleFieldsTest : public contact::testing::ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    app->modules->Register("Benivo", sdk);
    app->modules->Register("Loader", loader);
    loader->onMailingFields = [this] {
      const Variant doms = com::Get(com::Get(Variant(sdk->mailings), "FieldSchema"), "Doms");
      for (const auto& [file, key] : kFiles) {
        auto document = com::MakeObject<xml::Document>();
        if (file[0] == '<') com::Call(Variant(document.get()), "loadXML", std::string(file));
        else com::Call(Variant(document.get()), "load", std::string(BV_SOURCE_DIR) + "/" + file);
        com::Call(doms, "Add", Variant(document.get()), std::string(key));
      }
    };
  }
  static constexpr std::pair<const char*, const char*> kFiles[] = {
      {"events/integration/lists/template-fields.xml", "events-center-mailing-fields"},
      {"volunteers/module/lists/template-fields.xml", "volunteer-center-mailing-fields"},
      {"memberships/lists/template-fields.xml", "membership-mailing-fields"},
      {"grants/lists/template-fields.xml", "grant-mailing-fields"},
      {"<fields><category name=\"Other\"><field id=\"twelve\" name=\"Twelve\" mailingtypes=\"12\"/>"
       "<field name=\"No id\"/></category></fields>",
       "fault"},
  };
  com::ComPtr<merge::doubles::Sdk> sdk = com::MakeObject<merge::doubles::Sdk>();
  com::ComPtr<merge::doubles::Loader> loader = com::MakeObject<merge::doubles::Loader>();
};

TEST_F(ModuleFieldsTest, EachKindListsItsOwnFieldsThenTheModulesFieldsRegisteredForIt) {
  using F = LetterField;
  struct Case {
    std::int32_t contentType;
    std::vector<F> has;
    std::vector<const char*> hasNot;
    std::vector<std::string> groups;  // in the order listed
  } cases[] = {
      {-1,
       {{"salutationFormal", "Salutation (formal)", "Donor"}, {"DonationTotalSum", "Total Given", "Giving Totals"},
        {"donor-membership-program", "Active Membership Program", "Memberships"},
        {"donor-grant-fundertype", "Grant Funder Type", "Grants"},
        {"events-latest-attended", "Most Recent Event Attended", "Events"},
        {"volunteer-status", "Volunteer Status", "Volunteers"}},
       {"actualAmount", "donation-membership-program", "donation-grant", "donation-event", "twelve"},
       {"Donor", "Giving Totals", "Events", "Volunteers", "Memberships", "Grants"}},
      {2,
       {{"actualAmount", "Gift Amount", "Gift"}, {"donor-membership-level", "Active Membership Level", "Memberships"},
        {"donation-membership-program", "Gift's Membership Program", "Memberships"},
        {"donation-grant", "Donation Grant", "Grants"}, {"donor-grant-manager", "Grant Manager", "Grants"},
        {"donation-event", "Donation Event", "Events"}},
       {"ExpectedAmount", "events-latest-attended", "volunteer-status", "twelve"},
       {"Donor", "Gift", "Pledge", "Giving Totals", "Events", "Memberships", "Grants"}},
      {4,
       {{"ExpectedAmount", "Pledge Amount", "Pledge"}, {"donor-membership-dues", "Active Membership Dues", "Memberships"},
        {"donation-grant", "Donation Grant", "Grants"}},
       {"actualAmount", "events-latest-attended", "volunteer-screened"},
       {"Donor", "Pledge", "Giving Totals", "Events", "Memberships", "Grants"}},
      {5,
       {{"actualAmount", "Gift Amount", "Gift"}, {"donation-membership-status", "Gift's Membership Status", "Memberships"}},
       {"twelve"},
       {"Donor", "Gift", "Pledge", "Giving Totals", "Events", "Memberships", "Grants"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contentType);
    const std::vector<F> fields = LetterFields::FieldsFor(c.contentType);
    for (const F& f : c.has) EXPECT_NE(std::find(fields.begin(), fields.end(), f), fields.end()) << f.id;
    for (const char* id : c.hasNot)
      EXPECT_TRUE(std::none_of(fields.begin(), fields.end(), [&](const F& f) { return f.id == id; })) << id;
    // Each field once, each group in one run: the program's own first, then the modules' in the
    // order their files came.
    std::vector<std::string> ids, groups;
    for (const F& f : fields) {
      ids.push_back(f.id);
      if (groups.empty() || groups.back() != f.category) groups.push_back(f.category);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(fields.front().id, "salutationFormal");
    EXPECT_EQ(groups, c.groups);
  }
  // The holder is emptied before each event: asking again meets no key already in use.
  EXPECT_NO_THROW(LetterFields::FieldsFor(-1));
  EXPECT_EQ(std::count(loader->events.begin(), loader->events.end(), "mailing-fields"), 5);
}

}  // namespace
}  // namespace donors::templates::testing
