// The integration's settings and state, the rights every changing member asks, the resets in
// one transaction, and the connection's answers from the package's real states.
#include "export_fixture.h"

#include <fstream>

#include "com/safearray.h"

#include "accounting/MappingDialogs.h"
#include "tandrel/LibraryState.h"

namespace donations::accounting::testing {
namespace {

using ExportSettings = ExportFixture;

TEST_F(ExportSettings, ANewDatabaseIsNeitherActiveNorInUse) {
  EXPECT_FALSE(manage->IsQBIntegrationActive());
  EXPECT_FALSE(manage->IsQBIntegrationInUse());
  EXPECT_FALSE(manage->IsQBPostInUse());
  EXPECT_FALSE(manage->IsFirstTimeQBMappingCompleted());
  EXPECT_EQ(manage->GetQBConfigurationStatus().ToString(), "");
  EXPECT_TRUE(manage->GetQBCompanyPath().ToString().empty());
  EXPECT_TRUE(shell->errors.empty()) << (shell->errors.empty() ? "" : shell->errors[0]);
}

TEST_F(ExportSettings, TheStateFollowsTheKeys) {
  struct Case {
    const char *path, *format, *include, *wizard;
    bool active, inUse;
    const char* status;
  } cases[] = {
      {"/c.qbw", "LastFirst", "", "", false, false, ""},           // no include-name key: not active
      {"/c.qbw", "LastFirst", "True", "", true, false, ""},
      {"", "", "", "started", false, true, "started"},
      {"", "", "", "completed", false, true, "completed"},
      {"", "", "", "halfway", false, true, ""},                     // in use, yet no status
  };
  for (const auto& c : cases) {
    PutSetting("QB_Company_Path", com::Variant(c.path));
    PutSetting("QB_Customer_Name_Format", com::Variant(c.format));
    PutSetting("QB_Include_Name_In_Billing_Address", com::Variant(c.include));
    PutSetting("QB_Configuration_Wizard", com::Variant(c.wizard));
    EXPECT_EQ(manage->IsQBIntegrationActive(), c.active) << c.path << c.format << c.include;
    EXPECT_EQ(manage->IsQBIntegrationInUse(), c.inUse) << c.wizard;
    EXPECT_EQ(manage->GetQBConfigurationStatus().ToString(), c.status) << c.wizard;
  }
}

TEST_F(ExportSettings, OptionsAreWrittenAndReadOnlyForTheArgumentsGiven) {
  const com::Variant none = com::Variant::Missing();
  manage->SetQBConfigurationOptions(com::Variant("LastFirst"), com::Variant(true), com::Variant(80), com::Variant(101),
                                    com::Variant(4));
  manage->SetQBConfigurationOptions(none, none, none, none, com::Variant(2));
  com::Variant format{"untouched"}, include = com::Variant::Missing(), option{""}, summary{""}, period{""};
  manage->GetQBConfigurationOptions(format, include, option, summary, period);
  EXPECT_EQ(format.ToString(), "LastFirst");
  EXPECT_TRUE(include.IsMissing());
  EXPECT_EQ(option.ToInt32(), 80);
  EXPECT_EQ(summary.ToInt32(), 101);
  EXPECT_EQ(period.ToInt32(), 2);

  manage->StartQBConfiguration();
  manage->CompleteFirstTimeQBMapping();
  PutSetting("QB_Company_Path", com::Variant("/c.qbw"));
  manage->InactivateQBIntegration();
  for (const char* key : {"QB_Company_Path", "QB_Customer_Name_Format", "QB_Include_Name_In_Billing_Address",
                          "QB_Transaction_Option", "QB_Summary_Option", "QB_Summary_Period", "QB_Configuration_Wizard"})
    EXPECT_EQ(Setting(key).ToString(), "") << key;
  EXPECT_TRUE(manage->IsFirstTimeQBMappingCompleted());  // the first mapping stays done
  EXPECT_TRUE(shell->errors.empty());
}

TEST_F(ExportSettings, EveryChangingMemberAsksTheAccountingRight) {
  PutSetting("QB_Company_Path", com::Variant("/c.qbw"));
  PutSetting("QB_Configuration_Wizard", com::Variant("completed"));
  Sql("UPDATE donor_list_accounts SET accountingid = 'A1' WHERE id = 1");
  Rights({"donations/edit"});
  const com::Variant none = com::Variant::Missing();
  com::Variant out1 = none, out2 = none, out3 = none, message{""};
  struct Case {
    const char* member;
    std::function<void()> call;
  } cases[] = {
      {"ResetQBMapping", [&] { EXPECT_FALSE(manage->ResetQBMapping(none)); }},
      {"MapAccountsToQB", [&] { EXPECT_FALSE(manage->MapAccountsToQB(none, none, out1, out2, out3)); }},
      {"MapClassesToQB", [&] { EXPECT_FALSE(manage->MapClassesToQB(none, none, out1, out2, out3)); }},
      {"InactivateQBIntegration", [&] { manage->InactivateQBIntegration(); }},
      {"SetQBCompanyPath", [&] { EXPECT_EQ(manage->SetQBCompanyPath(message, none).ToString(), ""); }},
      {"StartQBConfiguration", [&] { manage->StartQBConfiguration(); }},
      {"CompleteQBConfiguration", [&] { manage->CompleteQBConfiguration(); }},
      {"SetQBConfigurationOptions", [&] { manage->SetQBConfigurationOptions(com::Variant("DisplayName"), none, none, none, none); }},
      {"CompleteFirstTimeQBMapping", [&] { manage->CompleteFirstTimeQBMapping(); }},
      {"ClearPendingEntryLinks", [&] { EXPECT_FALSE(manage->ClearPendingEntryLinks()); }},
      {"InteractivePostTransactionsInfo",
       [&] {
         auto list = com::MakeObject<benivo::ListItems>();
         const com::Variant l(static_cast<com::IDispatch*>(list.get()));
         manage->InteractivePostTransactionsInfo(com::Variant(1), com::Variant(false), l, l, l, l, com::Variant(80),
                                                 com::Variant(100), com::Variant(0), com::Variant("LastFirst"), com::Variant(false));
       }},
  };
  for (const auto& c : cases) {
    shell->boxes.clear();
    c.call();
    ASSERT_EQ(shell->boxes.size(), 1u) << c.member;
    EXPECT_EQ(shell->boxes[0].title.rfind("Not Authorized To ", 0), 0u) << c.member;
    EXPECT_EQ(shell->boxes[0].text.rfind("Based on your current security settings, you are not authorized to ", 0), 0u) << c.member;
  }
  // Nothing changed, and the reading members stay open.
  EXPECT_EQ(Setting("QB_Company_Path").ToString(), "/c.qbw");
  EXPECT_EQ(Setting("QB_Customer_Name_Format").ToString(), "");
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "A1");
  EXPECT_TRUE(shell->dialog->pages.empty());
  EXPECT_EQ(manage->GetQBConfigurationStatus().ToString(), "completed");
  EXPECT_TRUE(manage->IsQBPostInUse());
  EXPECT_FALSE(manage->IsFirstTimeQBMappingCompleted());
}

TEST_F(ExportSettings, AResetThatFailsPartWayUndoesItsOtherResets) {
  Sql("UPDATE donor_list_accounts SET accountingid = 'A1' WHERE id = 1");
  Sql("INSERT INTO donor_list_classes ([Value], AccountingId) VALUES ('Restricted', 'C1')");
  Sql("UPDATE donor_funds SET FKClass = 1 WHERE id = 1");
  donorServices->manage->resetAnswers = false;
  EXPECT_FALSE(manage->ResetQBMapping(com::Variant(true)));
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "A1");
  EXPECT_EQ(Scalar("SELECT AccountingId FROM donor_list_classes").ToString(), "C1");
  EXPECT_EQ(Scalar("SELECT FKClass FROM donor_funds WHERE id = 1").ToInt32(), 1);

  donorServices->manage->resetAnswers = true;
  EXPECT_TRUE(manage->ResetQBMapping(com::Variant::Missing()));
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "");
  EXPECT_EQ(Scalar("SELECT FKClass FROM donor_funds WHERE id = 1").ToInt32(), 1);  // funds keep their class
  EXPECT_TRUE(manage->ResetQBMapping(com::Variant(true)));
  EXPECT_EQ(Scalar("SELECT FKClass FROM donor_funds WHERE id = 1").ToInt32(), 0);  // and lose it when asked
}

// The answers come from the package's real states, not from canned numbers.
TEST_F(ExportSettings, TheConnectionAnswersFromThePackagesState) {
  com::Variant opened{""};
  EXPECT_EQ(manage->OpenQBConnection(com::Variant(false), com::Variant(false), opened).ToString(), "");
  const std::string company = opened.ToString();
  ASSERT_FALSE(company.empty());
  EXPECT_EQ(shell->traces.back(), "QuickBooksConnection:connection companypath-");
  manage->CloseQBConnection(com::Variant(false));
  EXPECT_EQ(manage->CloseQBConnection(com::Variant(false)).ToString(), "");  // a second close does nothing

  // Another file stored: the package opens it and refuses, or the one it has differs.
  PutSetting("QB_Company_Path", com::Variant(company + ".other"));
  opened = com::Variant("x");
  const std::string other = manage->OpenQBConnection(com::Variant(false), com::Variant(true), opened).ToString();
  EXPECT_NE(other.find("Benivo"), std::string::npos);
  EXPECT_EQ(opened.ToString(), "");

  // The stored file in other letter case is another file.
  std::string upper = company;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  exportApp->flags = "|QBConnectUseCompanyPath= FALSE |";
  PutSetting("QB_Company_Path", com::Variant(upper));
  EXPECT_EQ(manage->OpenQBConnection(com::Variant(false), com::Variant(true), opened).ToString(),
            "Benivo has not been configured for the QuickBooks company file\r\nthat is currently open in QuickBooks " + company +
                ".\r\nPlease open the correct company file in QuickBooks and try again.");
  EXPECT_EQ(shell->traces.back(), "QuickBooksConnection:connection companypath-");  // the flag kept the path back
  EXPECT_EQ(opened.ToString(), company);  // the caller learns which file the package has open

  // A trace the host refuses is the failure answered, though the connect went through.
  shell->traceFails = true;
  exportApp->flags.clear();
  PutSetting("QB_Company_Path", com::Variant(company));
  opened = com::Variant("x");
  EXPECT_EQ(manage->OpenQBConnection(com::Variant(false), com::Variant(true), opened).ToString(),
            ConnectionMessage(70, true, company, "Permission denied"));
  EXPECT_EQ(opened.ToString(), "");
  shell->traceFails = false;
  manage->CloseQBConnection(com::Variant(false));  // the connection itself was made and is held

  // Flags the host cannot read are an unexpected failure: a post is told, the user is shown it.
  exportApp->flagsFail = true;
  EXPECT_EQ(manage->OpenQBConnection(com::Variant(true), com::Variant(true), opened).ToString(),
            "Benivo has encountered an unexpected error connecting to QuickBooks. The error is 'Permission denied'.");
  EXPECT_TRUE(shell->errors.empty());
  EXPECT_EQ(manage->OpenQBConnection(com::Variant(false), com::Variant(true), opened).ToString(), "");
  ASSERT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->errors[0], "QBManage:OpenQBConnection:Permission denied");
  shell->errors.clear();
  exportApp->flagsFail = false;

  // No company open in the package.
  peer->Control({"close"});
  exportApp->flags.clear();
  EXPECT_EQ(manage->OpenQBConnection(com::Variant(false), com::Variant(false), opened).ToString(),
            ConnectionMessage(static_cast<std::int32_t>(0x80040417u), false, "", ""));
  EXPECT_TRUE(shell->errors.empty());
}

// The session value "qbtrace" true has the library log to QBTrace.xml in the user-storage logs
// folder, for a connection that failed too; any other value sets no log.
TEST_F(ExportSettings, TheSessionValueQbtraceSendsTheTrafficToTheTraceFile) {
  const std::filesystem::path logs = dir / "UserLogs";
  std::filesystem::create_directories(logs);
  app->handler->workingDirectory = logs.string();
  struct Case {
    com::Variant value;
    bool packageOpen;
    bool logged;
  } cases[] = {{com::Variant("True"), true, true},
               {com::Variant("yes"), true, false},
               {com::Variant(), true, false},
               {com::Variant(true), false, true}};  // the package has closed its file
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.ToString());
    app->session->PutValue("qbtrace", c.value);
    if (!c.packageOpen) peer->Control({"close"});
    com::Variant opened{""};
    const std::string answer = manage->OpenQBConnection(com::Variant(false), com::Variant(false), opened).ToString();
    EXPECT_EQ(answer.empty(), c.packageOpen) << answer;
    EXPECT_EQ(tandrel::State().session.debugLogPath, c.logged ? (logs / "QBTrace.xml").string() : std::string());
    manage->CloseQBConnection(com::Variant(false));
    EXPECT_EQ(tandrel::State().session.debugLogPath, "");
  }
  // An unconfigured user-storage folder: the logs folder under the program's folder.
  app->handler->workingDirectory.clear();
  app->appDir = (dir / "Program").string();
  std::filesystem::create_directories(dir / "Program" / "Data" / "Logs");
  app->session->PutValue("qbtrace", com::Variant("true"));
  com::Variant opened{""};
  manage->OpenQBConnection(com::Variant(false), com::Variant(false), opened);
  EXPECT_EQ(tandrel::State().session.debugLogPath, (dir / "Program" / "Data" / "Logs" / "QBTrace.xml").string());
}

TEST_F(ExportSettings, SettingTheCompanyFileAsksOnlyWhenLinksWouldBeLost) {
  com::Variant message{""};
  // No file and nothing mapped: no question; the links classes and donors carry are cleared.
  Sql("INSERT INTO donor_list_classes ([Value], AccountingId) VALUES ('Restricted', 'C1')");
  const std::string path = manage->SetQBCompanyPath(message, com::Variant::Missing()).ToString();
  EXPECT_FALSE(path.empty());
  EXPECT_TRUE(shell->prompts.empty());
  EXPECT_EQ(Setting("QB_Company_Path").ToString(), path);
  EXPECT_EQ(Scalar("SELECT AccountingId FROM donor_list_classes").ToString(), "");
  manage->CloseQBConnection(com::Variant(false));

  // The same file again: the same-file message, no link cleared, the key kept.
  Sql("UPDATE donor_list_classes SET AccountingId = 'C1'");
  EXPECT_EQ(manage->SetQBCompanyPath(message, com::Variant::Missing()).ToString(), "");
  EXPECT_EQ(message.ToString(),
            "The QuickBooks company file currently open is the same as \r\nthe company file set in Benivo. \r\n"
            "If you want to change the company file set in Benivo, you must \r\nopen the correct company file in "
            "QuickBooks before changing \r\nthe QuickBooks company file.");
  EXPECT_EQ(Scalar("SELECT AccountingId FROM donor_list_classes").ToString(), "C1");
  EXPECT_EQ(Setting("QB_Company_Path").ToString(), path);
  Sql("UPDATE donor_list_classes SET AccountingId = ''");

  // Another file stored and declined: nothing changes.
  PutSetting("QB_Company_Path", com::Variant("/elsewhere.qbw"));
  Sql("UPDATE donor_list_accounts SET accountingid = 'A1' WHERE id = 1");
  shell->answer = 7;
  EXPECT_EQ(manage->SetQBCompanyPath(message, com::Variant::Missing()).ToString(), "");
  ASSERT_EQ(shell->prompts.size(), 1u);
  EXPECT_EQ(shell->prompts[0].title, "Change Company File");
  EXPECT_EQ(Setting("QB_Company_Path").ToString(), "/elsewhere.qbw");
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "A1");

  // No file stored but mapped accounts: the "Set Company File" question; yes clears the links.
  PutSetting("QB_Company_Path", com::Variant(""));
  shell->answer = 6;
  EXPECT_EQ(manage->SetQBCompanyPath(message, com::Variant::Missing()).ToString(), path);
  EXPECT_EQ(shell->prompts.back().title, "Set Company File");
  EXPECT_EQ(shell->prompts.back().text,
            "You are about to set the QuickBooks company file for use with Benivo.  The \r\ncompany file to be set is " +
                path +
                ".\r\nIt appears that you have posted transactions from Benivo to QuickBooks previously. \r\n"
                "By setting this QuickBooks company file, you will remove all existing links between Benivo \r\n"
                "and QuickBooks accounts, classes, and customers. You will have the opportunity to reestablish \r\n"
                "these links as part of this configuration process.\r\n\r\nAre you sure you want to continue?");
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "");
  EXPECT_TRUE(shell->errors.empty());
}

// The stored file named in other letter case is another file: the change question comes, word
// for word; with no company open in the package the connection's message comes back and nothing
// changes.
TEST_F(ExportSettings, TheCompanyFileComparesWithCaseAndAClosedPackageChangesNothing) {
  com::Variant message{""};
  const std::string path = manage->SetQBCompanyPath(message, com::Variant::Missing()).ToString();
  ASSERT_FALSE(path.empty());
  manage->CloseQBConnection(com::Variant(false));
  std::string upper = path;
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  ASSERT_NE(upper, path);
  Sql("UPDATE donor_list_accounts SET accountingid = 'A1' WHERE id = 1");
  shell->answer = 7;
  EXPECT_EQ(manage->SetQBCompanyPath(message, com::Variant(upper)).ToString(), "");
  EXPECT_EQ(message.ToString(), "");
  ASSERT_EQ(shell->prompts.size(), 1u);
  EXPECT_EQ(shell->prompts[0].title, "Change Company File");
  EXPECT_EQ(shell->prompts[0].text,
            "You are about to change the QuickBooks company file set for use with Benivo.  The new \r\ncompany file is " + path +
                ".\r\nBy setting this new QuickBooks company file, you will remove all existing links between Benivo \r\n"
                "and QuickBooks accounts, classes, and customers. You will have the opportunity to reestablish \r\n"
                "these links as part of this configuration process.\r\n\r\nAre you sure you want to continue?");
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "A1");

  peer->Control({"close"});
  PutSetting("QB_Company_Path", com::Variant("/elsewhere.qbw"));
  EXPECT_EQ(manage->SetQBCompanyPath(message, com::Variant::Missing()).ToString(), "");
  EXPECT_EQ(message.ToString(), ConnectionMessage(static_cast<std::int32_t>(0x80040417u), false, "", ""));
  EXPECT_EQ(shell->prompts.size(), 1u);
  EXPECT_EQ(Setting("QB_Company_Path").ToString(), "/elsewhere.qbw");
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "A1");
  EXPECT_TRUE(shell->errors.empty());
}

}  // namespace
}  // namespace donations::accounting::testing

namespace donations::accounting::testing {
namespace {

// App.Modules.Donation as the mapping dialog asks it.
class DonationServicesDouble : public com::Object {
 public:
  com::ComPtr<QBManage> manage;
  com::ComPtr<QBManage> GetQBManage() const { return manage; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<DonationServicesDouble>("DonationServices")
                              .Get("QBManage", &DonationServicesDouble::GetQBManage)
                              .Done();
    return t;
  }
};

TEST_F(ExportSettings, TheAccountMappingDialogOpensOnItsInstructionsUntilTheFirstMappingIsDone) {
  auto services = com::MakeObject<DonationServicesDouble>();
  services->manage = manage;
  app->modules->Register("Donation", com::ComPtr<com::IDispatch>(services.get()));
  struct Case {
    const DialogPlan& plan;
    bool firstMappingDone;
    const char* page;
  } cases[] = {{MapAccountsToQBPlan(), false, "dialog-mapto-QB-instructions.htm"},
               {MapClassesToQBPlan(), false, "dialog-map-classesto-QB.htm"},
               {AddQBAccountsPlan(), false, "dialog-add-QB-accounts.htm"},
               {AddQBClassesPlan(), false, "dialog-add-QB-classes.htm"},
               {MapAccountsToQBPlan(), true, "dialog-map-accountsto-QB.htm"},
               {MapClassesToQBPlan(), true, "dialog-map-classesto-QB.htm"}};
  for (const auto& c : cases) {
    if (c.firstMappingDone) manage->CompleteFirstTimeQBMapping();
    DialogController controller(c.plan);
    controller.Template().SetContentFile(c.plan.page);
    if (c.plan.afterInputs) c.plan.afterInputs(controller);
    EXPECT_EQ(controller.Template().ContentFile(), c.page) << c.plan.className;
    EXPECT_EQ(c.plan.height, 575);
    EXPECT_EQ(c.plan.width, 675);
  }
  // Inactivating keeps the first mapping done.
  manage->InactivateQBIntegration();
  DialogController again(MapAccountsToQBPlan());
  again.Template().SetContentFile(MapAccountsToQBPlan().page);
  MapAccountsToQBPlan().afterInputs(again);
  EXPECT_EQ(again.Template().ContentFile(), "dialog-map-accountsto-QB.htm");
}

// The mapping and import controllers number their fields first, then Create and Load.
TEST_F(ExportSettings, TheMappingDialogsNumberTheirFieldsBeforeCreateAndLoad) {
  struct Case {
    com::ComPtr<DialogController> controller;
    std::vector<const char*> order;
  };
  const Case cases[] = {
      {com::MakeObject<DialogMapAccountsToQB>(), {"Title", "Heading", "UnmappedAccounts", "MappedAccounts", "Create", "Load"}},
      {com::MakeObject<DialogAddQBAccounts>(), {"Title", "Heading", "AccountsToImport", "Create", "Load"}},
      {com::MakeObject<DialogMapClassesToQB>(), {"Title", "Heading", "UnmappedClasses", "MappedClasses", "Create", "Load"}},
      {com::MakeObject<DialogAddQBClasses>(), {"Title", "Heading", "ClassesToImport", "Create", "Load"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controller->plan().className);
    com::DISPID last = -1;
    for (const char* name : c.order) {
      const com::DISPID id = com::DispIdOf(c.controller.get(), name);
      EXPECT_GT(id, last) << name;
      last = id;
    }
  }
}

// A package that cannot be reached shows its message once, in a box titled "QuickBooks
// Connection", and the mapping saves nothing; a listing whose mapping is refused closes the
// connection it opened and lists nothing.
TEST_F(ExportSettings, AMappingThatCannotConnectOrMapShowsOneBoxAndSavesNothing) {
  const com::Variant none = com::Variant::Missing();
  com::Variant out1 = none, out2 = none, out3 = none;

  TieToOpenCompany();
  Sql("UPDATE donor_list_accounts SET accountingid = 'A1' WHERE id = 1");
  Rights({"donations/edit"});  // the mapping is refused
  EXPECT_TRUE(manage->GetQBAccountsToImport(none, none).IsNothing());
  EXPECT_TRUE(peer->Control({"close"}).empty());  // refused while a session is left open
  EXPECT_TRUE(shell->errors.empty());
  app->security->allowAll = true;

  PutSetting("QB_Company_Path", com::Variant(""));  // and the package has no file open
  shell->boxes.clear();
  EXPECT_FALSE(manage->MapAccountsToQB(none, none, out1, out2, out3));
  ASSERT_EQ(shell->boxes.size(), 1u);
  EXPECT_EQ(shell->boxes[0].title, "QuickBooks Connection");
  EXPECT_EQ(shell->boxes[0].text, ConnectionMessage(static_cast<std::int32_t>(0x80040417u), false, "", ""));
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "A1");
  EXPECT_TRUE(shell->errors.empty());
}

// A look-up the package refuses is no answer that the account is gone: the mapping stops with
// the unexpected-error box and saves nothing, so the link it could not check stays, also when
// later look-ups are answered.
TEST_F(ExportSettings, AMappingWhoseLookUpIsRefusedKeepsTheLinks) {
  TieToOpenCompany();
  const com::Variant none = com::Variant::Missing();
  com::Variant out1 = none, out2 = none, out3 = none;
  ASSERT_TRUE(manage->MapAccountsToQB(none, none, out1, out2, out3));
  const std::string linked = Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString();
  ASSERT_FALSE(linked.empty());
  // Renamed here: only the look-up by list id could find it, and the package refuses that one.
  Sql("UPDATE donor_list_accounts SET [value] = 'Renamed Here' WHERE id = 1");
  peer->Control({"status", "AccountQueryRq", "3000", "Refused for the test."});
  shell->errors.clear();
  EXPECT_FALSE(manage->MapAccountsToQB(none, none, out1, out2, out3));
  ASSERT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->errors[0], "QBManage:MapAccountsToQB:QuickBooks did not answer every look-up: Refused for the test.");
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), linked);
  EXPECT_TRUE(peer->Control({"close"}).empty());  // the member closed the connection it opened
}

// A mapping over a definition file that cannot be read reports the file's failure as the type
// reader's and then its own, and saves nothing.
TEST_F(ExportSettings, AnUnreadableTypeFileStopsTheMappingWithBothReports) {
  TieToOpenCompany();
  Sql("UPDATE donor_list_accounts SET accountingid = 'A1' WHERE id = 1");
  std::filesystem::remove(dir / "Cache" / "Lists" / "quickbooks-definition.xml");
  const com::Variant none = com::Variant::Missing();
  com::Variant out1 = none, out2 = none, out3 = none;
  EXPECT_FALSE(manage->MapAccountsToQB(none, none, out1, out2, out3));
  ASSERT_EQ(shell->errors.size(), 2u);
  EXPECT_EQ(shell->errors[0].rfind("QBManage:GetQBAccountTypes:", 0), 0u) << shell->errors[0];
  EXPECT_EQ(shell->errors[1], "QBManage:MapAccountsToQB:" + shell->errors[0].substr(std::string("QBManage:GetQBAccountTypes:").size()));
  EXPECT_EQ(Scalar("SELECT accountingid FROM donor_list_accounts WHERE id = 1").ToString(), "A1");
  EXPECT_TRUE(peer->Control({"close"}).empty());  // the member closed the connection it opened
}

// Every child of the definition file's mapping is a row with its three attributes; anything else
// makes the file unreadable, and the member answers empty text with the unexpected-error box.
TEST_F(ExportSettings, TheAccountTypeFileIsReadOnlyWhenEveryChildIsACompleteRow) {
  const auto file = dir / "Cache" / "Lists" / "quickbooks-definition.xml";
  struct Case {
    const char* mapping;
    bool readable;
  } cases[] = {
      {"<row name=\"Bank\" value=\"3\" type=\"Asset\"/><row name=\"Income\" value=\"9\" type=\"Income\"/>", true},
      {"<row name=\"Bank\" value=\"3\" type=\"Asset\"/><!-- a note --><row name=\"Income\" value=\"9\" type=\"Income\"/>", false},
      {"<row name=\"Bank\" value=\"3\" type=\"Asset\"/>loose text", false},
      {"<row value=\"3\" type=\"Asset\"/>", false},
  };
  for (const auto& c : cases) {
    {
      std::ofstream out(file, std::ios::trunc);
      out << "<?xml version=\"1.0\"?>\n<!-- outside the mapping -->\n<quickbooks>\n  <account_type_mapping>\n    " << c.mapping
          << "\n  </account_type_mapping>\n</quickbooks>\n";
    }
    shell->errors.clear();
    const com::Variant types = manage->GetQBAccountTypes(com::Variant::Missing());
    if (c.readable) {
      ASSERT_TRUE(types.IsArray()) << c.mapping;
      const auto& items = types.RawArray()->items();
      ASSERT_EQ(items.size(), 3u);
      EXPECT_EQ(items[2].ToString(), "9~~Income");
      EXPECT_TRUE(shell->errors.empty());
    } else {
      EXPECT_EQ(types.ToString(), "") << c.mapping;
      ASSERT_EQ(shell->errors.size(), 1u) << c.mapping;
      EXPECT_EQ(shell->errors[0].rfind("QBManage:GetQBAccountTypes:", 0), 0u) << shell->errors[0];
    }
  }
  // Indentation is no child, however the file is laid out: an indented mapping without rows
  // reads as no rows, tabs and CRLF line ends between rows read as the rows alone.
  struct Layout {
    const char* what;
    const char* text;
    std::vector<std::string> entries;  // entries 1 to n; entry 0 is always empty
  };
  const Layout layouts[] = {
      {"no rows", "<quickbooks>\n  <account_type_mapping>\n  </account_type_mapping>\n</quickbooks>\n", {}},
      {"tabs and CRLF",
       "<?xml version=\"1.0\"?>\r\n<quickbooks>\r\n\t<account_type_mapping>\r\n\t\t<row name=\"Bank\" value=\"3\" "
       "type=\"Asset\"/>\r\n\t\t<row name=\"Income\" value=\"9\" type=\"Income\"/>\r\n\t</account_type_mapping>\r\n"
       "</quickbooks>\r\n",
       {"3~~Asset", "9~~Income"}},
  };
  for (const auto& layout : layouts) {
    {
      std::ofstream out(file, std::ios::trunc | std::ios::binary);
      out << layout.text;
    }
    shell->errors.clear();
    const com::Variant types = manage->GetQBAccountTypes(com::Variant::Missing());
    ASSERT_TRUE(types.IsArray()) << layout.what << ::testing::PrintToString(shell->errors);
    const auto& items = types.RawArray()->items();
    ASSERT_EQ(items.size(), layout.entries.size() + 1) << layout.what;
    EXPECT_TRUE(items[0].IsEmpty()) << layout.what;
    for (std::size_t i = 0; i < layout.entries.size(); ++i) EXPECT_EQ(items[i + 1].ToString(), layout.entries[i]) << layout.what;
    EXPECT_TRUE(shell->errors.empty()) << layout.what;
  }
  {
    std::ofstream out(file, std::ios::trunc);
    out << "<quickbooks><account_type_mapping><row name=\"Bank\" value=\"3\" type=\"Asset\"/>"
           "<row name=\"Cash\" value=\"3\" type=\"Income\"/></account_type_mapping></quickbooks>";
  }
  shell->errors.clear();
  EXPECT_EQ(manage->GetAccountTypeFromQBType(com::Variant(3), com::Variant::Missing()).ToString(), "Asset");  // the first row
  EXPECT_TRUE(shell->errors.empty());
  // The types given are used as given: the empty text of a failed read translates nothing.
  EXPECT_EQ(manage->GetAccountTypeFromQBType(com::Variant(3), com::Variant("")).ToString(), "");
  ASSERT_EQ(shell->errors.size(), 1u);
  EXPECT_EQ(shell->errors[0].rfind("QBManage:GetAccountTypeFromQBType:", 0), 0u) << shell->errors[0];

  // A number finds the row whose code has its value; a text only the row written the same.
  {
    std::ofstream out(file, std::ios::trunc);
    out << "<quickbooks><account_type_mapping><row name=\"Bank\" value=\"03\" type=\"Asset\"/>"
           "<row name=\"Income\" value=\" 9\" type=\"Income\"/><row name=\"Other\" value=\"x\" type=\"Liability\"/>"
           "</account_type_mapping></quickbooks>";
  }
  shell->errors.clear();
  struct Translation {
    com::Variant code;
    const char* type;
  };
  for (const auto& t : {Translation{com::Variant(3), "Asset"}, Translation{com::Variant(std::int16_t{9}), "Income"},
                        Translation{com::Variant(3.0), "Asset"}, Translation{com::Variant("03"), "Asset"},
                        Translation{com::Variant("3"), ""}, Translation{com::Variant("x"), "Liability"},
                        Translation{com::Variant(16), ""}}) {
    EXPECT_EQ(manage->GetAccountTypeFromQBType(t.code, com::Variant::Missing()).ToString(), t.type) << t.code.ToDisplayString();
    const com::Variant rows = manage->GetQBAccountTypes(com::Variant::Missing());
    EXPECT_EQ(manage->GetAccountTypeFromQBType(t.code, rows).ToString(), t.type) << t.code.ToDisplayString();
  }
  EXPECT_TRUE(shell->errors.empty());
}

// During a post, a company file other than the stored one is closed through the module's shared
// object, and its answer follows the refusal; the module not reachable is an unexpected error.
TEST_F(ExportSettings, APostsWrongCompanyFileClosesThroughTheModulesSharedObject) {
  const std::string company = TieToOpenCompany();
  PutSetting("QB_Company_Path", com::Variant(company + ".other"));
  exportApp->flags = "|QBConnectUseCompanyPath=false|";
  const std::string refusal = "Benivo has not been configured for the QuickBooks company file\r\nthat is currently open in "
                              "QuickBooks " + company + ".\r\nPlease open the correct company file in QuickBooks and try again.";
  com::Variant none = com::Variant::Missing();
  const std::string alone = manage->OpenQBConnection(com::Variant(true), com::Variant(true), none).ToString();
  EXPECT_EQ(alone.rfind("Benivo has encountered an unexpected error connecting to QuickBooks. The error is '", 0), 0u) << alone;
  EXPECT_TRUE(tandrel::State().session.ticket.empty());

  auto services = com::MakeObject<DonationServicesDouble>();
  services->manage = manage;
  app->modules->Register("Donation", com::ComPtr<com::IDispatch>(services.get()));
  EXPECT_EQ(manage->OpenQBConnection(com::Variant(true), com::Variant(true), none).ToString(), refusal);
  EXPECT_TRUE(tandrel::State().session.ticket.empty());  // the shared object was this one: closed
  EXPECT_EQ(manage->CloseQBConnection(com::Variant(true)).ToString(), "");
  EXPECT_TRUE(shell->errors.empty());
}

}  // namespace
}  // namespace donations::accounting::testing
