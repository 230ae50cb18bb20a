// The module's dialogs for real, on the desktop back end in this process under a private Xvfb
// display: the facade's save-changes prompt opens its page in a modal dialog over the shell,
// the page's own script answers "No", and the verb hands that answer back; the add-group page
// is filled in and confirmed through its own script, and the verb reads its answers back; the
// phone editor (drawn by the shared page script) changes the caller's own record; the e-mail
// service's password page hands back the account and password the user confirmed. Each page
// is played once it has loaded (the fixture's OnPage). The screens with the dialogs on them are
// saved as artefacts/donor-prompt-dialog.png and artefacts/donor-group-dialog.png.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "Dialog.h"
#include "DialogWindow.h"
#include "HostStartup.h"
#include "DesktopTestSupport.h"
#include "HostTestSupport.h"
#include "ModuleContext.h"
#include "ShellObject.h"
#include "ShellRun.h"
#include "WindowParts.h"
#include "testing/module_dialog_desktop.h"
#include "com/late.h"
#include "dialogs/Dialogs.h"
#include "gtk/desktop_backend.h"
#include "gtk/loop.h"
#include "procedures/accessors.h"
#include "win/queue.h"
#include "win/window.h"

namespace donors::testing {
namespace {

using com::Variant;
using namespace quorvane;
using namespace quorvane::testing;
using namespace quorvane::testing::desktop;

// A phone number and the donor's phone list, as far as the phone page uses them.
class PhoneRecord : public com::Object {
 public:
  std::string name = "Home", number = "555-0100";
  std::string DisplayName() const { return name; }
  void SetDisplayName(const std::string& v) { name = v; }
  std::string Number() const { return number; }
  void SetNumber(const std::string& v) { number = v; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<PhoneRecord>("PhoneNumber")
        .Property("DisplayName", &PhoneRecord::DisplayName, &PhoneRecord::SetDisplayName)
        .Property("Number", &PhoneRecord::Number, &PhoneRecord::SetNumber)
        .Done();
    return t;
  }
};
class PhoneList : public com::Object {
 public:
  com::ComPtr<PhoneRecord> phone = com::MakeObject<PhoneRecord>();
  std::vector<std::int32_t> asked;
  com::ComPtr<PhoneRecord> ItemByKey(std::int32_t key) {
    asked.push_back(key);
    return phone;
  }
  const com::DispatchTable& Table() const override {
    static const auto t =
        com::DispatchTable::Build<PhoneList>("PhoneNumbers").Method("ItemByKey", &PhoneList::ItemByKey).Done();
    return t;
  }
};

class DonorDialogDesktopTest : public testing_support::ModuleDialogDesktopTest {
 protected:
  DonorDialogDesktopTest()
      : ModuleDialogDesktopTest({"donor", {DONOR_DIALOG_PAGES}, {{DONOR_DIALOG_PROVIDER_JS, "provider/provider.js"}}}) {}
};

TEST_F(DonorDialogDesktopTest, ThePromptTheGroupPageAndThePhoneEditorRunInModalDialogsAndHandBackWhatTheirPagesDid) {
  Variant dialog = com::Get(Variant(com::ComPtr<com::IDispatch>(TheShell())), "Dialog");
  bool onScreen = false, shellHeld = false;
  std::string page;

  OnPage([&](Variant script) {
    shellHeld = !win::IsWindowEnabled(Host().shellWindow);
    onScreen = SaveScreenShowing(DONOR_DIALOG_ARTEFACTS, "donor-prompt-dialog.png", 0x2a4d9b);
    page = com::Get(dialog, "Page").ToString();
    // The page's own No button: its script sets the answer and closes the dialog.
    com::Call(script, "answer", 7);
  });
  auto facade = com::MakeObject<Dialogs>();
  Variant answer = facade->PromptForChanges(Variant("Save the changes to Ada Lovelace?"), Variant("Donor"),
                                            Variant::Missing());

  EXPECT_EQ(answer.ToInt32(), 7) << "the page's answer comes back unchanged";
  EXPECT_TRUE(onScreen) << "the prompt on screen";
  EXPECT_TRUE(shellHeld) << "the dialog is modal over the shell";
  EXPECT_NE(page.find("dialog-prompt-for-changes.htm"), std::string::npos) << page;
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());
  EXPECT_TRUE(com::Get(com::Get(dialog, "ClipBoard"), "Value", "message").IsEmpty());
  EXPECT_TRUE(win::IsWindowEnabled(Host().shellWindow));

  // The add-group page next: filled in and confirmed through its own script.
  onScreen = false;
  std::string refused;
  OnPage([&](Variant script) {
    // An empty name is refused on the page, which stays open.
    com::Call(script, "ok");
    refused = com::Get(com::Call(script, "byId", "message"), "textContent").ToString();
    com::Put(com::Call(script, "byId", "name"), "value", "Major donors");
    com::Put(com::Call(script, "byId", "description"), "value", "Gave 1,000 or more");
    com::Put(com::Call(script, "byId", "visible"), "checked", false);
    WaitFor([] { return false; }, 1000);  // the page paints what it was given
    onScreen = SaveScreenShowing(DONOR_DIALOG_ARTEFACTS, "donor-group-dialog.png", 0x2a4d9b);
    com::Call(script, "ok");
  });
  Variant name, description, visible, list, listType(std::int32_t{0}), position(std::int32_t{1}), protect(false),
      showVisible(true);
  const bool confirmed =
      facade->AddDonorGroup(name, description, visible, list, listType, position, protect, showVisible);

  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(refused, "Please enter a name for the group.");
  EXPECT_EQ(name.ToString(), "Major donors");
  EXPECT_EQ(description.ToString(), "Gave 1,000 or more");
  EXPECT_FALSE(visible.ToBool());
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());

  // A page the shared script draws: the phone editor, on the caller's own phone list.
  auto phones = com::MakeObject<PhoneList>();
  std::string shownNumber, caption;
  OnPage([&](Variant script) {
    caption = win::GetWindowText(GetDialogWindow());
    shownNumber = com::Get(com::Call(script, "byId", "Number"), "value").ToString();
    com::Put(com::Call(script, "byId", "Number"), "value", "555-0199");
    com::Call(script, "ok");
  });
  Variant phoneList(phones), donor, phoneId(std::int32_t{12});
  EXPECT_TRUE(facade->EditPhone(phoneId, phoneList, donor));
  EXPECT_EQ(phones->asked, (std::vector<std::int32_t>{12}));
  EXPECT_EQ(shownNumber, "555-0100");
  EXPECT_EQ(caption, "Add Phone Number");  // the edit verb's window title, as the add verb's
  EXPECT_EQ(phones->phone->number, "555-0199") << "the page changed the caller's record in place";
  EXPECT_EQ(phones->phone->name, "Home");

  // The e-mail service's password page, through its controller: it starts with the caller's
  // account, refuses an empty password on the page, and the controller reads back what the
  // user confirmed.
  Variant key("emailservicepassword");
  Variant password = facade->NewDialog(key);
  com::Put(password, "Heading", "ACCOUNT OF THE E-MAIL SERVICE");
  com::Put(password, "String1", "giving@example.org");
  std::string shownAccount, shownPassword;
  refused.clear();
  page.clear();
  OnPage([&](Variant script) {
    page = com::Get(dialog, "Page").ToString();
    shownAccount = com::Get(com::Call(script, "byId", "account"), "value").ToString();
    shownPassword = com::Get(com::Call(script, "byId", "password"), "value").ToString();
    com::Call(script, "ok");  // no password yet: the page says so and stays open
    refused = com::Get(com::Call(script, "byId", "message"), "textContent").ToString();
    com::Put(com::Call(script, "byId", "account"), "value", " new@example.org ");
    com::Put(com::Call(script, "byId", "password"), "value", "s3cret!");
    com::Call(script, "ok");
  });
  const Variant accepted = com::Call(password, "Create");

  EXPECT_TRUE(accepted.ToBool());
  EXPECT_NE(page.find("dialog-emailservice-password.htm"), std::string::npos) << page;
  EXPECT_EQ(shownAccount, "giving@example.org");
  EXPECT_EQ(shownPassword, "") << "a password is never shown";
  EXPECT_EQ(refused, "Please enter the password.");
  EXPECT_EQ(com::Get(password, "String1").ToString(), "new@example.org");
  EXPECT_EQ(com::Get(password, "String2").ToString(), "s3cret!");
  EXPECT_TRUE(com::Get(com::Get(dialog, "ClipBoard"), "Value", "string2").IsEmpty());
  EXPECT_FALSE(com::Get(dialog, "IsOpen").ToBool());
}

}  // namespace
}  // namespace donors::testing
