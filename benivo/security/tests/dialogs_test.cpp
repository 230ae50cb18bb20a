// The security dialogs' controllers: what each page gets, what the add page hands back, and the
// sub-page form inside an open dialog.
#include "com/registry.h"
#include "security/SecurityDialogs.h"
#include "security_host.h"

namespace benivo::sectest {
namespace {

class DialogsTest : public SecurityTest {};

TEST_F(DialogsTest, AddUserHandsBackTheNewIdOnlyWhenConfirmed) {
  auto dialog = com::MakeObject<AddUserDialog>();
  auto& hostDialog = *app->shell->dialog;
  context->page = [&](const std::string& file) {
    EXPECT_EQ(file, "dialog-user-add.htm");
    hostDialog.clipboard->values["userid"] = com::Variant(std::int32_t{42});
    hostDialog.returnValue = com::Variant(false);
  };
  EXPECT_FALSE(dialog->Create().ToBool());
  EXPECT_TRUE(dialog->UserId().IsEmpty());
  context->page = [&](const std::string&) {
    hostDialog.clipboard->values["userid"] = com::Variant(std::int32_t{42});
    hostDialog.returnValue = com::Variant(true);
  };
  EXPECT_TRUE(dialog->Create().ToBool());
  EXPECT_EQ(dialog->UserId().ToInt32(), 42);
  EXPECT_TRUE(hostDialog.clipboard->values.empty());  // cleared once read
  // A confirmed page that left no id: the id of the earlier user is not handed back again.
  context->page = [&](const std::string&) { hostDialog.returnValue = com::Variant(true); };
  EXPECT_TRUE(dialog->Create().ToBool());
  EXPECT_TRUE(dialog->UserId().IsEmpty());
}

// Inside an open dialog the add page is a child page: closing it hands the new id back and
// returns to the page that opened it, whose handler hears that the child is done. A cookie
// passed as Empty (a page's undefined) restores under "subdialog" like one left out.
TEST_F(DialogsTest, AddUserAsAChildPageReturnsToItsOpener) {
  struct Opener : com::Object {
    int completions = 0;
    void DialogChildComplete(com::Variant&, const com::Variant&, com::Variant&) { ++completions; }
    const com::DispatchTable& Table() const override {
      static const auto t =
          com::DispatchTable::Build<Opener>("Opener").Method("DialogChildComplete", &Opener::DialogChildComplete).Done();
      return t;
    }
  };
  const std::pair<com::Variant, const char*> cookies[] = {
      {com::Variant(std::string("adduser")), "adduser"}, {com::Missing(), "subdialog"}, {com::Variant(), "subdialog"}};
  for (const auto& [cookie, restorePoint] : cookies) {
    SCOPED_TRACE(restorePoint);
    auto opener = com::MakeObject<Opener>();
    auto& hostDialog = *app->shell->dialog;
    hostDialog.handler = opener;
    hostDialog.restored.clear();
    auto dialog = com::MakeObject<AddUserDialog>();
    EXPECT_TRUE(dialog->Load(cookie).ToBool());
    EXPECT_EQ(hostDialog.nextPages.back(), "dialog-user-add.htm");
    hostDialog.clipboard->values["userid"] = com::Variant(std::int32_t{9});
    hostDialog.returnValue = com::Variant(true);
    hostDialog.Close("dialog-user-add.htm");
    EXPECT_EQ(dialog->UserId().ToInt32(), 9);
    ASSERT_EQ(hostDialog.restored, std::vector<std::string>{restorePoint});
    EXPECT_EQ(hostDialog.handler.get(), opener.get());
    EXPECT_EQ(opener->completions, 1);
  }
}

TEST_F(DialogsTest, UserPagesGetTheUserIdWhenThereIsOne) {
  struct Case {
    com::ComPtr<UserIdDialog> dialog;
    const char* page;
  };
  for (const auto& c : {Case{com::MakeObject<ChangeUserNameDialog>(), "dialog-user-change-name.htm"},
                        Case{com::MakeObject<ResetUserPasswordDialog>(), "dialog-user-reset-password.htm"}}) {
    SCOPED_TRACE(c.page);
    com::Variant seen = com::Variant(std::string("unset"));
    context->page = [&](const std::string& file) {
      EXPECT_EQ(file, c.page);
      seen = app->shell->dialog->clipboard->values["userid"];
    };
    c.dialog->Create();  // no id: the page opens all the same
    EXPECT_TRUE(seen.IsEmpty());
    c.dialog->SetUserId(com::Variant(std::int32_t{7}));
    c.dialog->Create();
    EXPECT_EQ(seen.ToInt32(), 7);
    EXPECT_TRUE(c.dialog->Load(com::Missing()).ToBool());
    EXPECT_EQ(app->shell->dialog->restorePoints.back(), "subdialog");
    EXPECT_EQ(app->shell->dialog->nextPages.back(), c.page);
  }
}

TEST_F(DialogsTest, AreaPasswordPageAtItsSizeWithItsTitle) {
  auto dialog = com::MakeObject<ProtectedPasswordDialog>();
  dialog->SetTitle(com::Variant(std::string("Settings are protected")));
  std::string title;
  context->page = [&](const std::string&) { title = app->shell->dialog->clipboard->values["title"].ToDisplayString(); };
  dialog->Create();
  EXPECT_EQ(title, "Settings are protected");
  EXPECT_EQ(context->loads.back().file, "dialog-protected-password.htm");
  EXPECT_EQ(context->loads.back().width, 400);
  EXPECT_EQ(context->loads.back().height, 200);
  dialog->Load(com::Variant(std::string("pw-step")));
  EXPECT_EQ(app->shell->dialog->restorePoints.back(), "pw-step");
}

// The account page from any module's page: named from the program's page folder, at its size,
// and as a step of an open dialog under the opener's cookie.
TEST_F(DialogsTest, EmailAccountPageAsAWindowOrAStep) {
  auto dialog = com::MakeObject<EmailAccountDialog>();
  dialog->Create();
  EXPECT_EQ(context->loads.back().file, "../provider/dialog-email-account.htm");
  EXPECT_EQ(context->loads.back().width, 560);
  EXPECT_EQ(context->loads.back().height, 480);
  EXPECT_TRUE(dialog->Load(com::Variant(std::string("configemail"))).ToBool());
  EXPECT_EQ(app->shell->dialog->restorePoints.back(), "configemail");
  EXPECT_EQ(app->shell->dialog->nextPages.back(), "../provider/dialog-email-account.htm");
}

TEST(SecurityClassesTest, CreatableByProgId) {
  com::ClassRegistry registry;
  RegisterSecurityClasses(registry);
  for (const char* progId : {"Benivo.ChangeUserNameDialog", "Benivo.ResetUserPasswordDialog", "Benivo.AddUserDialog",
                             "Benivo.ProtectedPasswordDialog", "Benivo.EmailAccountDialog"})
    EXPECT_TRUE(registry.CreateObject(progId)) << progId;
}

}  // namespace
}  // namespace benivo::sectest
