// The progress window of MailingProcess::Prepare on the contact part's host double: it comes up
// for a mailing of letters asked with its window and goes on every way out of the preparation —
// done, failed, refused while another runs, no preparation installed, an exception of another
// kind — and the host's dialog is closed at the end of a run that asked for its window, also a
// window that was open before the call (another's, or an outer preparation's).
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "fixture.h"
#include "mailing/MailingProcess.h"
#include "mailing_fixture.h"

namespace donors::mailing::testing {
namespace {

using com::Variant;
using donors::contact::testing::ContactFixture;

class PrepareProgressTest : public ContactFixture {
 protected:
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    app->services->dialogs = facade;
    context->closeAfterPage = false;
    context->page = [this] { app->dialog->isOpen = true; };
  }
  void TearDown() override {
    MailingProcess::SetPreparer(false, nullptr);
    ContactFixture::TearDown();
  }
  com::ComPtr<ProgressFacade> facade = com::MakeObject<ProgressFacade>();
};

TEST_F(PrepareProgressTest, TheWindowComesUpOnlyWhenAskedAndGoesOnEveryWayOut) {
  enum class Run { Done, Fails, Throws, Missing, Refused };
  const struct {
    const char* what;
    std::int32_t function;
    Variant show;
    Run run;
    bool othersWindow;
    int opened, closes, reports;
    bool prepared, escapes;
  } cases[] = {
      {"letters, done", 1, Variant::Missing(), Run::Done, false, 1, 1, 0, true, false},
      {"letters asked with the window", 1, Variant(true), Run::Done, false, 1, 1, 0, true, false},
      {"letters without the window", 1, Variant(false), Run::Done, false, 0, 0, 0, true, false},
      {"labels never show it", 2, Variant(true), Run::Done, false, 0, 0, 0, true, false},
      {"the preparation fails", 1, Variant(true), Run::Fails, false, 1, 1, 1, false, false},
      {"no preparation installed", 1, Variant(true), Run::Missing, false, 1, 1, 1, false, false},
      {"an exception of another kind", 1, Variant(true), Run::Throws, false, 1, 1, 0, false, true},
      {"refused while another runs", 1, Variant(true), Run::Refused, false, 1, 1, 0, false, false},
      {"another's window is open", 1, Variant(true), Run::Done, true, 0, 1, 0, true, false},
      {"labels whose preparation fails", 2, Variant(true), Run::Fails, true, 0, 1, 1, false, false},
      {"labels leave another's window", 2, Variant(true), Run::Done, true, 0, 0, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    context->loads.clear();
    app->dialog->closes = 0;
    app->dialog->isOpen = c.othersWindow;
    app->shell->errors.clear();
    bool openWhileRunning = false;
    switch (c.run) {
      case Run::Missing: MailingProcess::SetPreparer(false, nullptr); break;
      default:
        MailingProcess::SetPreparer(false, [&, run = c.run](MailingProcess& job) {
          openWhileRunning = app->dialog->isOpen;
          if (run == Run::Fails) com::Raise(5, "PrepareMailing", "disk full");
          if (run == Run::Throws) throw std::runtime_error("out of memory");
          if (run != Run::Refused) job.SetPrepared(true);
        });
    }
    auto job = com::MakeObject<MailingProcess>();
    job->functionType = c.function;
    job->sourceType = 1;
    bool escaped = false;
    try {
      job->Prepare(c.show);
    } catch (const std::runtime_error&) {
      escaped = true;
    }
    EXPECT_EQ(escaped, c.escapes);
    EXPECT_EQ(static_cast<int>(context->loads.size()), c.opened);
    if (c.opened) {
      EXPECT_EQ(context->loads[0].file, "mailing-progress.htm");
      EXPECT_EQ(app->dialog->Clip("Description").ToString(), "Please wait while the mailing recipients are prepared");
      if (c.run != Run::Missing) EXPECT_TRUE(openWhileRunning) << "the window was not up while the work ran";
    }
    EXPECT_EQ(app->dialog->closes, c.closes);
    EXPECT_EQ(app->dialog->isOpen, c.othersWindow && c.closes == 0) << "a window is left open, or one was not closed";
    EXPECT_EQ(static_cast<int>(Reports().size()), c.reports);
    EXPECT_EQ(job->Prepared(), c.prepared);
  }
}

// A Prepare started while another's window shows (a click let through by the window's updates)
// is refused by the engine and closes the host's dialog as it ends; the outer then finds none
// to close.
TEST_F(PrepareProgressTest, ANestedPrepareClosesTheWindowAsItEnds) {
  auto inner = com::MakeObject<MailingProcess>();
  inner->functionType = 1;
  bool busy = false, openAfterInner = false;
  MailingProcess::SetPreparer(false, [&](MailingProcess& job) {
    if (busy) return;  // the engine's refusal of a second run
    busy = true;
    inner->Prepare(Variant(true));
    openAfterInner = app->dialog->isOpen;
    job.SetPrepared(true);
    busy = false;
  });
  auto outer = com::MakeObject<MailingProcess>();
  outer->functionType = 1;
  outer->sourceType = 4;
  outer->Prepare(Variant(true));
  EXPECT_FALSE(openAfterInner) << "the refused Prepare left the host's dialog open";
  EXPECT_EQ(context->loads.size(), 1u);
  EXPECT_EQ(app->dialog->Clip("Description").ToString(), "Please wait while the mailing is prepared");
  EXPECT_EQ(app->dialog->closes, 1);
  EXPECT_FALSE(app->dialog->isOpen);
  EXPECT_TRUE(outer->Prepared());
  EXPECT_FALSE(inner->Prepared());
}

// A window whose page never loads its functions fails the wait: it is closed again and the
// preparation is not left with a window nobody closes.
TEST_F(PrepareProgressTest, AWindowThatFailsToComeUpIsClosedAgain) {
  app->dialog->failWait = true;
  bool ran = false;
  MailingProcess::SetPreparer(false, [&](MailingProcess& job) { ran = true, job.SetPrepared(true); });
  auto job = com::MakeObject<MailingProcess>();
  job->functionType = 1;
  job->Prepare(Variant(true));
  EXPECT_FALSE(ran);
  EXPECT_EQ(app->dialog->closes, 1);
  EXPECT_FALSE(app->dialog->isOpen);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].rfind("MailingProcess::Prepare::", 0), 0u) << Reports()[0];
}

}  // namespace
}  // namespace donors::mailing::testing
