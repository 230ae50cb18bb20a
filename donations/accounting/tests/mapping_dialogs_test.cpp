// The mapping and import dialog controllers on the host double's dialog: what each hands its
// page as it opens (the title and heading as values, empty when left so; the lists by
// reference), the size of its own window, and the restore point of `Load`.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "accounting/MappingDialogs.h"
#include "com/error.h"
#include "com/late.h"
#include "dialog_harness.h"
#include "modkit/DialogController.h"

namespace donations::accounting {
namespace {

using com::Variant;

// The module's services as far as the account mapping asks them: the export answers whether the
// first mapping is done; an empty answer is a test that failed and was reported there.
class FirstMappingDouble : public com::Object {
 public:
  Variant answer;
  com::ComPtr<FirstMappingDouble> QBManage() { return com::ComPtr<FirstMappingDouble>(this); }
  Variant IsFirstTimeQBMappingCompleted() const { return answer; }
  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FirstMappingDouble>("DonationServices")
                              .Get("QBManage", &FirstMappingDouble::QBManage)
                              .Method("IsFirstTimeQBMappingCompleted", &FirstMappingDouble::IsFirstTimeQBMappingCompleted)
                              .Done();
    return t;
  }
};

class MappingDialogsTest : public donations::testing::DialogHarness {
 protected:
  void SetUp() override {
    DialogHarness::SetUp();
    app->modules->Register("Donation", com::ComPtr<com::IDispatch>(services.get()));
  }
  com::ComPtr<FirstMappingDouble> services = com::MakeObject<FirstMappingDouble>();
};

TEST_F(MappingDialogsTest, CreateHandsEmptyTextsByValueAndTheListsByReference) {
  const auto list = com::MakeObject<donations::testing::StepDialog>();  // any object stands for a list
  struct Case {
    Variant controller;
    std::vector<const char*> lists;
    std::vector<std::string> stored;
  } cases[] = {
      {Variant(com::MakeObject<DialogAddQBAccounts>()), {"AccountsToImport"},
       {"title=Empty", "heading=Empty", "accountstoimport&object"}},
      {Variant(com::MakeObject<DialogAddQBClasses>()), {"ClassesToImport"},
       {"title=Empty", "heading=Empty", "classestoimport&object"}},
      {Variant(com::MakeObject<DialogMapAccountsToQB>()), {"UnmappedAccounts", "MappedAccounts"},
       {"title=Empty", "heading=Empty", "unmappedaccounts&object", "mappedaccounts&object"}},
      {Variant(com::MakeObject<DialogMapClassesToQB>()), {"UnmappedClasses", "MappedClasses"},
       {"title=Empty", "heading=Empty", "unmappedclasses&object", "mappedclasses&object"}},
  };
  for (const Case& c : cases) {
    for (const char* field : c.lists) com::PutRef(c.controller, field, Variant(list));
    std::vector<std::string> seen;
    context->loads.clear();
    dialog->clipboard->log.clear();
    dialog->clipboard->logStores = true;
    context->page = [&] {
      seen = dialog->clipboard->LogText();
      dialog->returnValue = Variant(true);
    };
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(c.controller, "Create")));
    EXPECT_EQ(seen, c.stored);
    ASSERT_EQ(context->loads.size(), 1u);
    EXPECT_EQ(context->loads[0].width.ToInt32(), 675);
    EXPECT_EQ(context->loads[0].height.ToInt32(), 575);
  }
}

TEST_F(MappingDialogsTest, LoadWithoutACookieUsesTheSubdialogRestorePoint) {
  const auto list = com::MakeObject<donations::testing::StepDialog>();
  const std::pair<Variant, std::vector<const char*>> controllers[] = {
      {Variant(com::MakeObject<DialogAddQBAccounts>()), {"AccountsToImport"}},
      {Variant(com::MakeObject<DialogAddQBClasses>()), {"ClassesToImport"}},
      {Variant(com::MakeObject<DialogMapAccountsToQB>()), {"UnmappedAccounts", "MappedAccounts"}},
      {Variant(com::MakeObject<DialogMapClassesToQB>()), {"UnmappedClasses", "MappedClasses"}}};
  for (const auto& [controller, lists] : controllers) {
    for (const char* field : lists) com::PutRef(controller, field, Variant(list));
    dialog->restorePoints.clear();
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(controller, "Load")));
    EXPECT_EQ(dialog->restorePoints.count("subdialog"), 1u);
    // A cookie passed names the restore point.
    EXPECT_TRUE(modkit::IsTrueReturn(com::Call(controller, "Load", std::string("mapping"))));
    EXPECT_EQ(dialog->restorePoints.count("mapping"), 1u);
    EXPECT_EQ(dialog->restorePoints.size(), 2u);
  }
}

// The export's empty answer opens the instructions; a module that cannot be reached is the
// caller's failure, and no page is loaded.
TEST_F(MappingDialogsTest, TheFirstMappingTestsAnswerChoosesThePageAndItsFailureReachesTheCaller) {
  const auto list = com::MakeObject<donations::testing::StepDialog>();
  const struct Case {
    Variant answer;
    const char* page;
  } cases[] = {{Variant(), "dialog-mapto-QB-instructions.htm"},
               {Variant(false), "dialog-mapto-QB-instructions.htm"},
               {Variant(true), "dialog-map-accountsto-QB.htm"}};
  for (const Case& c : cases) {
    services->answer = c.answer;
    const Variant controller(com::MakeObject<DialogMapAccountsToQB>());
    for (const char* field : {"UnmappedAccounts", "MappedAccounts"}) com::PutRef(controller, field, Variant(list));
    context->loads.clear();
    context->page = [&] { dialog->returnValue = Variant(true); };
    com::Call(controller, "Create");
    ASSERT_EQ(context->loads.size(), 1u) << c.page;
    EXPECT_NE(context->loads[0].file.find(c.page), std::string::npos) << context->loads[0].file;
  }
  app->modules = com::MakeObject<hostdouble::Modules>();
  const Variant controller(com::MakeObject<DialogMapAccountsToQB>());
  for (const char* field : {"UnmappedAccounts", "MappedAccounts"}) com::PutRef(controller, field, Variant(list));
  context->loads.clear();
  EXPECT_THROW(com::Call(controller, "Create"), com::ComError);
  EXPECT_TRUE(context->loads.empty());
}

// The class mapping has no instructions page: it opens on its list whatever the first mapping's
// state, and never asks the export.
TEST_F(MappingDialogsTest, TheClassMappingAlwaysOpensOnItsList) {
  const auto list = com::MakeObject<donations::testing::StepDialog>();
  app->modules = com::MakeObject<hostdouble::Modules>();  // an export asked would fail the Create
  const Variant controller(com::MakeObject<DialogMapClassesToQB>());
  for (const char* field : {"UnmappedClasses", "MappedClasses"}) com::PutRef(controller, field, Variant(list));
  context->loads.clear();
  context->page = [&] { dialog->returnValue = Variant(true); };
  com::Call(controller, "Create");
  ASSERT_EQ(context->loads.size(), 1u);
  EXPECT_NE(context->loads[0].file.find("dialog-map-classesto-QB.htm"), std::string::npos) << context->loads[0].file;
}

}  // namespace
}  // namespace donations::accounting
