// The host double behaves, through late-bound calls, the way the code under test relies on:
// stopping errors end the call unless the page handles them, prompts answer from the script,
// and module services, session and preferences are reachable by name.
#include <gtest/gtest.h>

#include "com/error.h"
#include "com/late.h"
#include "host/Application.h"

using com::Variant;
using hostdouble::Application;

namespace {

// Drives the host double by member name through com::Get, com::Put and com::Call, then checks both
// the answers and the public fields of the C++ objects behind them. Fields such as
// pageHandlesStop, promptAnswers, open and allowed are set directly before the calls they steer.
// Each test makes its own Application, so nothing carries over from one to the next.
TEST(HostShell, ErrorsStopUnlessThePageHandlesTheStop) {
  struct Case {
    const char* member;
    Variant stop;
    bool pageHandles;
    bool fails;
  };
  // Leaving out the stop argument counts as asking to stop. The call fails only if a stop is asked
  // for and the page doesn't handle it, so Variant(false) passes even with pageHandles false.
  const Case cases[] = {
      {"ErrorUser", Variant::Missing(), false, true},
      {"ErrorUser", Variant(true), true, false},
      {"ErrorUser", Variant(false), false, false},
      {"ErrorUnexpected", Variant::Missing(), false, true},
      {"ErrorUnexpected", Variant::Missing(), true, false},
  };
  for (const Case& c : cases) {
    // A new application per case keeps the count of exactly one recorded error true below.
    auto app = com::MakeObject<Application>();
    app->shell->pageHandlesStop = c.pageHandles;
    Variant shell = com::Get(app, "Shell");
    bool failed = false;
    try {
      // ErrorUser gets its stop argument even when that is Missing, which stands for an omitted
      // one; ErrorUnexpected is called without it.
      if (std::string(c.member) == "ErrorUser") com::Call(shell, c.member, "Bad input.", 1717, c.stop);
      else com::Call(shell, c.member, "Bad input.", 1717);
    } catch (const com::ComError& e) {
      failed = true;
      EXPECT_EQ(e.description(), "Bad input.");
      EXPECT_EQ(e.number(), 1717);
    }
    EXPECT_EQ(failed, c.fails) << c.member;
    // The error is recorded whether or not the call threw.
    ASSERT_EQ(app->shell->errors.size(), 1u);
    EXPECT_EQ(app->shell->errors[0].code, 1717);
    EXPECT_EQ(app->shell->lastErrorMessage, "Bad input.");
    // The last error as callers read it and set its code back.
    const Variant last = com::Get(shell, "LastError");
    EXPECT_EQ(com::Get(last, "Code").ToInt32(), 1717);
    EXPECT_EQ(com::Get(last, "Message").ToDisplayString(), "Bad input.");
    // The code is set through one reference and read through a newly fetched LastError, which
    // shows that the change reaches the shell's own state and not a copy.
    com::Put(last, "Code", 0);
    EXPECT_EQ(com::Get(com::Get(shell, "LastError"), "Code").ToInt32(), 0);
  }
}

TEST(HostShell, PromptsAnswerFromTheScriptThenTheFirstButton) {
  auto app = com::MakeObject<Application>();
  // One answer for three prompts: the first takes the 7, and the later two find the script used
  // up.
  app->shell->promptAnswers = {7};
  Variant shell = com::Get(app, "Shell");
  EXPECT_EQ(com::Call(shell, "MsgPrompt", "Delete?", 4, "Benivo").ToInt32(), 7);
  // Without a scripted answer the first button replies: 6 for button set 4, and 1 for set 1 below.
  // Adding 256 to the 4 does not change the answer.
  EXPECT_EQ(com::Call(shell, "MsgPrompt", "Delete?", 4 + 256).ToInt32(), 6);
  EXPECT_EQ(com::Call(shell, "MsgPrompt", "Go on?", 1).ToInt32(), 1);
  ASSERT_EQ(app->shell->prompts.size(), 3u);
  EXPECT_EQ(app->shell->prompts[0].title, "Benivo");
}

TEST(HostShell, AClosedShellRefusesMessageBoxes) {
  auto app = com::MakeObject<Application>();
  app->shell->open = false;
  try {
    com::Call(com::Get(app, "Shell"), "MsgBox", "Hello");
    // FAIL also returns from the test, so the checks after the catch run only once the call has
    // thrown.
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), hostdouble::Shell::kNotOpen);
  }
  // A closed shell still accepts ErrorUser; with stop false, nothing is thrown.
  EXPECT_NO_THROW(com::Call(com::Get(app, "Shell"), "ErrorUser", "x", 1, false));
  EXPECT_TRUE(app->shell->messageBoxes.empty());
}

TEST(HostApplication, ModulesSessionAndPreferencesByName) {
  auto app = com::MakeObject<Application>();
  // The document is registered before it gets its name, yet "Main" is read back below, because the
  // registry refers to the same object.
  app->modules->Register("Provider", app->document);
  app->document->name = "Main";
  Variant modules = com::Get(app, "Modules");
  EXPECT_EQ(com::Get(com::Get(modules, "provider"), "Name").ToString(), "Main");
  EXPECT_TRUE(com::Call(modules, "IsModuleLoaded", "PROVIDER").ToBool());
  EXPECT_FALSE(com::Call(modules, "IsModuleLoaded", "Donor").ToBool());

  Variant session = com::Get(app, "Session");
  EXPECT_TRUE(com::Get(session, "Value", "k").IsEmpty());
  com::Put(session, "Value", "k", 42);
  // Stored as "k" and read as "K": session names ignore case.
  EXPECT_EQ(com::Get(session, "Value", "K").ToInt32(), 42);

  Variant prefs = com::Get(app, "Preferences");
  // The default "blue" is handed back without being stored. The later read passes no default, so
  // "green" can only come from the put.
  EXPECT_EQ(com::Get(prefs, "Value", "provider", "theme", "blue").ToString(), "blue");
  com::Put(prefs, "Value", "provider", "theme", "green");
  EXPECT_EQ(com::Get(prefs, "Value", "Provider", "Theme").ToString(), "green");

  // An operation matches whatever its case, and one that isn't listed is denied.
  app->security->allowed = {"settings/setup"};
  Variant security = com::Get(app, "Security");
  EXPECT_TRUE(com::Call(security, "IsAllowed", "Settings/Setup").ToBool());
  EXPECT_FALSE(com::Call(security, "IsAllowed", "settings/database").ToBool());
}

}  // namespace
