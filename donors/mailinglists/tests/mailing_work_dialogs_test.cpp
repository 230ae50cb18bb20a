// The mailing work's dialogs (print, recipients, merge field, table, e-mail options, quick mail)
// on the contact part's host double: each opens its page in its size, passes its inputs, reads
// its outputs back only on a True answer, and the merge-field dialog's start pages, the e-mail
// options' pending messages and the quick mail's return from its options step.
#include <gtest/gtest.h>

#include <map>

#include "com/error.h"
#include "com/late.h"
#include "fixture.h"
#include "mailinglists/MailingDialogs.h"
#include "mailinglists/Register.h"

namespace donors::mailinglists::testing {

using com::Variant;

class MailingWorkDialogsTest : public contact::testing::ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    static bool registered = (RegisterMailingListClasses(com::ClassRegistry::Instance()), true);
    (void)registered;
    context->closeAfterPage = true;
  }
  void Page(Variant answer, std::map<std::string, Variant> outputs = {}) {
    context->page = [this, answer, outputs] {
      seen = app->dialog->clipboard->values;
      for (const auto& [k, v] : outputs) app->dialog->clipboard->values[k] = v;
      app->dialog->returnValue = answer;
    };
  }
  std::string Seen(const char* name) {
    auto it = seen.find(name);
    return it == seen.end() ? "<none>" : it->second.ToDisplayString();
  }
  std::map<std::string, Variant, com::NoCaseLess> seen;
};

TEST_F(MailingWorkDialogsTest, EachCarriesItsValuesInItsSize) {
  const struct {
    const char* progId;
    std::vector<std::pair<const char*, Variant>> set;
    const char* page;
    std::int32_t width, height;  // 0: the template's default (550 x 468)
    std::vector<std::pair<const char*, const char*>> clipboard;
    std::map<std::string, Variant> outputs;
    std::vector<std::pair<const char*, const char*>> readBack;  // after a True answer
  } cases[] = {
      {"Donors.MailingPrintDialog", {{"Tray", Variant("2-4")}, {"Title", Variant("Print")}}, "dialog-print-mailing.htm",
       450, 275, {{"tray", "2-4"}, {"title", "Print"}, {"heading", ""}}, {{"tray", Variant("9")}}, {{"Tray", "2-4"}}},
      // Any value is kept as text.
      {"Donors.CustomizeRecipientsDialog", {{"MailingContentType", Variant(4)}}, "dialog-customize-mailing-recipients.htm",
       0, 0, {{"mailingcontenttype", "4"}}, {}, {{"MailingContentType", "4"}}},
      {"Donors.MailingFieldDialog",
       {{"Action", Variant("insert")}, {"FieldId", Variant("fname")}, {"ContentType", Variant(-1)}, {"ListId", Variant(12)}},
       "dialog-mailing-field-choose.htm", 700, 500,
       {{"action", "insert"}, {"fieldid", "fname"}, {"contenttype", "-1"}, {"listid", "12"}, {"fieldname", "<none>"}},
       {{"fieldid", Variant("lname")}, {"fieldname", Variant("Last Name")}},
       {{"FieldId", "lname"}, {"FieldName", "Last Name"}, {"Action", "insert"}}},
      // A page that set only "fieldid" leaves the name empty.
      {"Donors.MailingFieldDialog", {{"Startpage", Variant("calculated")}, {"FieldName", Variant("old")}},
       "dialog-mailing-field-calculated.htm", 700, 500, {{"fieldid", ""}}, {{"fieldid", Variant("calc:a+b")}},
       {{"FieldId", "calc:a+b"}, {"FieldName", ""}}},
      {"Donors.MailingFieldDialog", {{"Startpage", Variant("conditional")}}, "dialog-mailing-field-conditional.htm", 700,
       500, {}, {{"fieldid", Variant("if:x")}, {"fieldname", Variant("Thanks")}}, {{"FieldName", "Thanks"}}},
      {"Donors.MailingTableDialog", {{"FieldId", Variant("table:PaymentTable:2")}, {"TableId", Variant("PaymentTable")}},
       "dialog-mailing-table-customize.htm", 550, 410, {{"fieldid", "table:PaymentTable:2"}, {"tableid", "PaymentTable"}},
       {{"fieldid", Variant("table:PaymentTable:2,3")}, {"fieldname", Variant("Gifts")}},
       {{"FieldId", "table:PaymentTable:2,3"}, {"FieldName", "Gifts"}}},
      // The sender is the caller's own and never goes to the page.
      {"Donors.ConfigureEmailOptions", {{"FromName", Variant("Office")}, {"FromId", Variant(3)}},
       "../donor/dialog-configure-email-options.htm", 0, 0, {{"fromname", "<none>"}, {"title", ""}}, {},
       {{"FromName", "Office"}, {"FromId", "3"}}},
      {"Donors.QuickMailDialog", {{"DonorId", Variant("42")}, {"MailType", Variant(1)}, {"ListId", Variant(7.0)}},
       "dialog-donor-quickmail.htm", 0, 0, {{"donorid", "42"}, {"mailtype", "1"}, {"listid", "7"}}, {{"donorid", Variant(5)}},
       {{"DonorId", "42"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.progId) + " " + c.page);
    for (const Variant& answer : {Variant(false), Variant(1), Variant(true)}) {
      const bool confirm = answer.IsBool() && answer.RawBool();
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
  EXPECT_TRUE(Reports().empty()) << Reports().front();
}

TEST_F(MailingWorkDialogsTest, TypesStartPagesEventsAndTheQuickMailsReturn) {
  // The quick mail's numbers are whole numbers; a text that is none is refused as it is written.
  Variant quick(com::CreateObject("Donors.QuickMailDialog"));
  com::Put(quick, "DonorId", Variant("42"));
  EXPECT_TRUE(com::Get(quick, "DonorId").IsNumber());
  EXPECT_EQ(com::Get(quick, "DonorId").ToInt32(), 42);
  EXPECT_THROW(com::Put(quick, "ListId", Variant("seven")), com::ComError);

  // A start page other than the three leaves the dialog without a page: the window opens on none.
  Variant field(com::CreateObject("Donors.MailingFieldDialog"));
  com::Put(field, "Startpage", Variant("../../etc/passwd"));
  context->loads.clear();
  Page(Variant(false));
  EXPECT_FALSE(com::Call(field, "Create").ToBool());
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(context->loads[0].file, "");
  EXPECT_EQ(std::pair(context->loads[0].width, context->loads[0].height), std::pair(700, 500));

  // The e-mail options let pending messages run after OK, and not after Cancel.
  for (bool confirm : {false, true}) {
    Variant options(com::CreateObject("Donors.ConfigureEmailOptions"));
    const int before = app->shell->doEventsCalls;
    Page(Variant(confirm));
    com::Call(options, "Create");
    EXPECT_EQ(app->shell->doEventsCalls - before, confirm ? 1 : 0);
  }

  // Load without a cookie answers True at once.
  Page(Variant(false));
  EXPECT_TRUE(com::Call(Variant(com::CreateObject("Donors.MailingTableDialog")), "Load", com::Missing()).ToBool());
  // The child page remembers the cookie "subdialog"; a cookie passed, even an empty one, is kept.
  EXPECT_EQ(app->dialog->restorePoints.count("subdialog"), 1u);
  app->dialog->restorePoints.clear();
  Page(Variant(false));
  EXPECT_TRUE(com::Call(Variant(com::CreateObject("Donors.MailingTableDialog")), "Load", Variant()).ToBool());
  EXPECT_EQ(app->dialog->restorePoints.count("subdialog"), 0u);
  EXPECT_EQ(app->dialog->restorePoints.count(""), 1u);

  // The quick mail's options step comes back to the quick mail and keeps the dialog open;
  // another step is left to the dialog template.
  const DialogDescription* description = nullptr;
  for (const auto& d : MailingDialogDescriptions())
    if (std::string(d.key) == "quickmail") description = &d;
  ASSERT_NE(description, nullptr);
  auto controller = com::MakeObject<MailingValuesDialog>(description);
  Variant child, allow(true);
  app->dialog->wentTo.clear();
  controller->OnDialogChildComplete(child, Variant("configemail"), allow);
  EXPECT_EQ(app->dialog->wentTo, std::vector<std::string>{"dialog-donor-quickmail.htm"});
  EXPECT_FALSE(allow.ToBool());
  for (const char* cookie : {"subdialog", "ConfigEmail"}) {
    Variant other(true);
    controller->OnDialogChildComplete(child, Variant(cookie), other);
    EXPECT_TRUE(other.ToBool()) << cookie;
  }
  EXPECT_EQ(app->dialog->wentTo.size(), 1u);
}

}  // namespace donors::mailinglists::testing
