// The letter template dialogs on the contact part's host double: each opens its page with its
// values on the dialog's clipboard, reads the page's values back only when the page confirms,
// and the save dialog needs the right to manage the letter library.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "com/late.h"
#include "com/registry.h"
#include "fixture.h"
#include "templates/LetterFields.h"
#include "templates/TemplateDialogs.h"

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

}  // namespace
}  // namespace donors::templates::testing
