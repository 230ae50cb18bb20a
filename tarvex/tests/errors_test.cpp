// The error chain: framed messages, context lines, and the error log's entries.
#include <gtest/gtest.h>

#include "fixture.h"
#include "tarvex/Errors.h"

namespace tarvex {
namespace {

// Pins the exact text an error carries as it travels outward, and how the error log marks an entry
// by its level. Caught runs a function that should raise and hands back the error, so tests can
// check number, source and description together. If nothing is raised it records a failure and
// returns a stand-by E_FAIL error, letting the remaining checks run.
com::ComError Caught(void (*raise)()) {
  try {
    raise();
  } catch (const com::ComError& e) {
    return e;
  }
  ADD_FAILURE() << "nothing was raised";
  return com::ComError(com::E_FAIL);
}

TEST(ErrorChain, RaiseErrorFramesTheMessageAsErrorOne) {
  auto e = Caught([] { RaiseError("Map file has not been loaded yet"); });
  EXPECT_EQ(e.number(), 1);
  EXPECT_EQ(e.source(), "");
  EXPECT_EQ(e.description(), "--> Map file has not been loaded yet <--");
}

TEST(ErrorChain, APendingErrorIsQuotedInsideTheFrame) {
  // Just the pending error's description is quoted; its number 429 and source "reg" do not appear
  // in the text.
  auto e = Caught([] { RaiseError("x", com::ComError::FromNumber(429, "reg", "d")); });
  EXPECT_EQ(e.description(), "--> x[d] <--");
  auto quiet = Caught([] { RaiseError("x", com::ComError(com::E_FAIL, "", "")); });
  // A pending error without a text of its own still says what it is.
  EXPECT_NE(quiet.description().find("x["), std::string::npos);
}

TEST(ErrorChain, ContextLinesGrowTheDescriptionAtItsFrontOnly) {
  auto e = Caught([] {
    try {
      try {
        com::Raise(3021, "ADODB.Recordset", "No current record.");
      } catch (const com::ComError& inner) {
        // ErrorContext raises again with its line in front, so the outermost step reads first
        // while number and source stay those of the original error.
        ErrorContext(inner, "OpenOutCn");
      }
    } catch (const com::ComError& middle) {
      ErrorContext(middle, "Executing the import");
    }
  });
  EXPECT_EQ(e.number(), 3021);
  EXPECT_EQ(e.source(), "ADODB.Recordset");
  EXPECT_EQ(e.description(), "Executing the import... \r\nOpenOutCn... \r\nNo current record.");
}

TEST(ErrorLog, EntriesAtLevelOneAreExpectedAndOthersAreFaults) {
  struct Case {
    std::int32_t level;
    const char* expected;
  } cases[] = {
      {1, "ok\r\n"},
      {5, "ok\r\n\r\n [SOFTWARE BUG, PLEASE REPORT]\r\n"},
      {-1, "ok\r\n\r\n [SOFTWARE BUG, PLEASE REPORT]\r\n"},
      {0, "ok\r\n\r\n [SOFTWARE BUG, PLEASE REPORT]\r\n"},
  };
  for (const auto& c : cases) {
    // A new watch for each case keeps earlier entries out of the comparison.
    tarvex_test::LogWatch watch;
    AppendErrorLog(c.level, "ok");
    EXPECT_EQ(watch.Added(), c.expected) << c.level;
  }
}

}  // namespace
}  // namespace tarvex
