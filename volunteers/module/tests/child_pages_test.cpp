// A child page completing inside the wizards' dialogs: the find dialogs read the chosen id
// whatever the answer and go on only with a next page; the action dialog goes on only to a next
// page its step set; the hours dialogs put the chosen volunteer (the job's) or job (the
// volunteer's) on the entry (a donor without a profile, a job that is gone, is not kept) and go
// on to their hours page, one the add-in installs, whatever the answer; the assign dialogs
// hold the chosen record's lock, one at a time, and stop at a lock another user holds; the
// volunteer state dialog goes on after a confirmed child with a cookie.
#include <gtest/gtest.h>

#include <filesystem>

#include "addin/DialogControllers.h"
#include "module_fixture.h"

namespace volunteers::testing {
namespace {

class ChildPages : public AddinDb {
 protected:
  void SetUp() override {
    AddinDb::SetUp();
    host = app->Child("Shell")->Child("Dialog");
    host->Child("ClipBoard")->On("Value", [this](std::span<Variant> a) {
      auto it = clip.find(a[0].Deref().ToString());
      return it == clip.end() ? Variant() : it->second;
    });
    host->On("GoNext", [this](std::span<Variant> a) {
      wentTo.push_back(a.empty() || a[0].Deref().IsMissing() ? "(next)" : a[0].Deref().ToString());
      return Variant();
    });
  }
  // A child of `controller` completes with `cookie`, the host dialog answering `confirmed`;
  // answers whether the window may close.
  bool Complete(const Variant& controller, const char* cookie, bool confirmed) {
    host->Set("ReturnValue", Variant(confirmed));
    auto* dialog = dynamic_cast<events::kit::AddinDialog*>(controller.RawDispatch());
    Variant child, allowClose(true);
    dialog->OnDialogChildComplete(child, Variant(cookie), allowClose);
    return allowClose.ToBool();
  }
  static bool WithCookieCase(const char* cookie) { return *cookie != 0; }
  std::string Locks(const char* key) {
    return Count("INTERNAL_locks", std::string("[key] = '") + key + "' AND [user] <> 99");
  }

  // Every page the dialog went on to by name is one the add-in installs.
  void ExpectInstalled() const {
    for (const auto& page : wentTo)
      if (page != "(next)") EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(BV_VOLUNTEERS_PAGES_OUT) / page)) << page;
  }

  com::ComPtr<Fake> host;
  std::map<std::string, Variant> clip;
  std::vector<std::string> wentTo;
};

TEST_F(ChildPages, EachWizardTakesTheChoiceAndGoesOnAsItsRuleSays) {
  const std::int32_t ava = Profile("Ava"), plain = InsertDonor("Plain");
  struct Case {
    const char* key;
    const char* nextPage;  // the controller's NextPage, or the host's for the action dialog
    const char* cookie;
    bool confirmed;
    std::map<std::string, Variant> clip;
    bool allowClose;
    std::vector<std::string> wentTo;
    const char* readName;  // a property read back after, with its text
    std::string readBack;
  };
  const std::string avaId = std::to_string(ava);
  const Case cases[] = {
      {"findvolunteer", "", "c", true, {{"donorid", Variant(12)}}, true, {}, "DonorId", "12"},
      {"findvolunteer", "next.htm", "c", true, {{"donorid", Variant(12)}}, false, {"(next)"}, "DonorId", "12"},
      {"findvolunteer", "next.htm", "", true, {{"donorid", Variant(12)}}, true, {}, "DonorId", ""},
      {"findmatchupjob", "next.htm", "c", false, {{"jobid", Variant(5)}}, true, {}, "JobId", "5"},
      {"findjob", "", "c", true, {{"jobid", Variant(5)}}, true, {}, "JobId", "5"},
      // The chosen id is kept as the page left it.
      {"findjob", "", "c", true, {{"jobid", Variant("0007")}}, true, {}, "JobId", "0007"},
      {"findmatchupvolunteer", "", "c", true, {{"donorid", Variant("012")}}, true, {}, "DonorId", "012"},
      {"assignmentaction", "", "indialog", true, {}, true, {}, nullptr, ""},
      {"assignmentaction", "step.htm", "indialog", true, {}, false, {"(next)"}, nullptr, ""},
      {"assignmentaction", "step.htm", "indialog", false, {}, true, {}, nullptr, ""},
      {"editjobhour", "", "c", false, {{"DonorId", Variant(ava)}}, false, {"dialog-edit-jobhour.htm"}, "HoursEntry", "0 "},
      {"editjobhour", "", "c", true, {{"DonorId", Variant(ava)}}, false, {"dialog-edit-jobhour.htm"}, "HoursEntry", avaId + " Ava"},
      {"editjobhour", "", "c", true, {{"DonorId", Variant(plain)}}, false, {"dialog-edit-jobhour.htm"}, "HoursEntry", "0 "},
      {"createjobhours", "", "c", true, {{"DonorId", Variant(ava)}}, false, {"dialog-new-jobhours.htm"}, "hoursentry", avaId + " Ava"},
      {"createjobhours", "", "c", true, {{"DonorId", Variant(0)}}, false, {"dialog-new-jobhours.htm"}, "hoursentry", "0 "},
      // The state dialog goes on after a confirmed child of its own (one with a cookie) only.
      {"handlevolunteerstate", "", "c", true, {}, false, {"(next)"}, nullptr, ""},
      {"handlevolunteerstate", "", "", true, {}, true, {}, nullptr, ""},
      {"handlevolunteerstate", "", "c", false, {}, true, {}, nullptr, ""},
      {"handlejobstate", "", "c", true, {}, false, {"(next)"}, nullptr, ""},
      {"handlejobstate", "", "", true, {}, true, {}, nullptr, ""},
      {"handlejobstate", "", "c", false, {}, true, {}, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " next=" + c.nextPage + " cookie=" + c.cookie + (c.confirmed ? " yes" : " no"));
    wentTo.clear();
    clip = c.clip;
    const Variant entry = com::Call(Variant(hours.get()), "GetNewHour");
    clip["hoursentry"] = entry;
    const Variant controller = addin::NewVolunteerDialog(c.key);
    if (std::string(c.key) == "assignmentaction") host->Set("NextPage", Variant(c.nextPage));
    else if (std::string(c.key).starts_with("find")) com::Put(controller, "NextPage", c.nextPage);
    if (std::string(c.key) == "editjobhour") com::Put(controller, "HoursEntry", entry);
    EXPECT_EQ(Complete(controller, c.cookie, c.confirmed), c.allowClose);
    EXPECT_EQ(wentTo, c.wentTo);
    ExpectInstalled();
    if (!c.readName) continue;
    if (std::string(c.readName) == "HoursEntry" || std::string(c.readName) == "hoursentry")
      EXPECT_EQ(com::Get(entry, "FKDonorId").ToDisplayString() + " " + com::Get(entry, "Display").ToDisplayString(), c.readBack);
    else EXPECT_EQ(com::Get(controller, c.readName).ToDisplayString(), c.readBack);
  }
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ChildPages, TheVolunteerHourDialogsPutTheChosenJobOnTheEntryAndGoBackToTheirPage) {
  const std::int32_t soup = Job("Soup", 2);
  const std::string soupId = std::to_string(soup);
  struct Case {
    const char* key;
    const char* cookie;
    bool confirmed;
    Variant jobId;
    std::string entry;  // FKJobId and JobTitle after
    std::vector<std::string> wentTo;
  };
  const std::vector<std::string> toNew{"dialog-new-volunteerhours.htm"}, toEdit{"dialog-edit-volunteerhour.htm"};
  const Case cases[] = {
      {"createvolunteerhours", "c", true, Variant(soup), soupId + " Soup", toNew},
      {"createvolunteerhours", "c", true, Variant(0), "7 Old", toNew},  // no choice: the entry as it was
      {"createvolunteerhours", "c", true, Variant(9999), "0 Old", toNew},  // a job that is gone is not kept
      {"createvolunteerhours", "c", false, Variant(soup), "7 Old", toNew},
      {"createvolunteerhours", "", true, Variant(soup), "7 Old", {}},
      {"editvolunteerhour", "c", true, Variant(soup), soupId + " Soup", toEdit},
      {"editvolunteerhour", "c", true, Variant(0), "0 Old", toEdit},  // 0 clears the job, the title stays
      {"editvolunteerhour", "c", false, Variant(soup), "7 Old", toEdit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " cookie=" + c.cookie + (c.confirmed ? " yes " : " no ") + c.jobId.ToDisplayString());
    wentTo.clear();
    const Variant entry = com::Call(Variant(hours.get()), "GetNewHour");
    com::Put(entry, "FKJobId", 7);
    com::Put(entry, "JobTitle", "Old");
    clip = {{"jobid", c.jobId}, {"hoursentry", entry}};
    const Variant controller = addin::NewVolunteerDialog(c.key);
    if (std::string(c.key) == "editvolunteerhour") com::Put(controller, "HoursEntry", entry);
    EXPECT_EQ(Complete(controller, c.cookie, c.confirmed), !WithCookieCase(c.cookie));
    EXPECT_EQ(wentTo, c.wentTo);
    ExpectInstalled();
    EXPECT_EQ(com::Get(entry, "FKJobId").ToDisplayString() + " " + com::Get(entry, "JobTitle").ToDisplayString(), c.entry);
  }
}

TEST_F(ChildPages, TheAssignDialogsHoldOnlyTheLastChoicesLockAndLeaveOneHeldElsewhereToTheDocument) {
  const std::int32_t ava = Profile("Ava"), una = Profile("Una"), held = Profile("Held");
  const std::int32_t soup = Job("Soup", 2), bake = Job("Bake", 1);
  const Variant assignVolunteer = addin::NewVolunteerDialog("assignvolunteer");
  clip = {{"donorid", Variant(ava)}};
  EXPECT_FALSE(Complete(assignVolunteer, "c", true));
  clip = {{"donorid", Variant(una)}};
  EXPECT_FALSE(Complete(assignVolunteer, "c", true));
  EXPECT_EQ(Locks("donor"), "1") << "the first choice's lock given up";
  EXPECT_EQ(Count("INTERNAL_locks", "[key] = 'donor' AND record = " + std::to_string(una)), "1");
  EXPECT_EQ(wentTo, (std::vector<std::string>{"(next)", "(next)"}));
  // Not confirmed, or without a cookie: nothing taken, the window closes.
  EXPECT_TRUE(Complete(assignVolunteer, "c", false));
  EXPECT_TRUE(Complete(assignVolunteer, "", true));
  // Another user's lock is told by the document. Its report, when it stops, ends the step with
  // the window on its page and the earlier choice still locked; when it returns, the step ends
  // there all the same (the assignment would be written under the other user's lock).
  HoldElsewhere("donor", held);
  clip = {{"donorid", Variant(held)}};
  for (const bool stops : {true, false}) {
    SCOPED_TRACE(stops ? "the report stops" : "the report returns");
    UserReportsStop(stops);
    wentTo.clear(), userErrors.clear();
    try {
      Complete(assignVolunteer, "c", true);
      ADD_FAILURE() << "the step went on";
    } catch (const com::ComError& e) {
      if (!stops) EXPECT_EQ(e.description(), "The volunteer is locked by another user.");
    }
    ASSERT_EQ(userErrors.size(), 1u);
    EXPECT_EQ(userErrors[0].rfind("This record is currently locked by user", 0), 0u) << userErrors[0];
    EXPECT_TRUE(wentTo.empty()) << wentTo.front();
    EXPECT_EQ(Count("INTERNAL_locks", "[key] = 'donor' AND record = " + std::to_string(una)), "1");
  }
  // The same volunteer chosen again keeps its lock.
  clip = {{"donorid", Variant(una)}};
  EXPECT_FALSE(Complete(assignVolunteer, "c", true));
  EXPECT_EQ(Count("INTERNAL_locks", "[key] = 'donor' AND record = " + std::to_string(una)), "1");
  Variant assignJob = addin::NewVolunteerDialog("assignjob");
  for (const std::int32_t job : {soup, bake}) {
    clip = {{"jobid", Variant(job)}};
    EXPECT_FALSE(Complete(assignJob, "c", true));
  }
  EXPECT_EQ(Locks("job"), "1");
  EXPECT_EQ(Count("INTERNAL_locks", "[key] = 'job' AND record = " + std::to_string(bake)), "1");
  // Released with the controller.
  assignJob = Variant();
  EXPECT_EQ(Locks("job"), "0");
}

}  // namespace
}  // namespace volunteers::testing
