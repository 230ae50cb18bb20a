// The trace logger: mask filtering, category names and the message limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TraceLogger.h"

namespace quorvane {
namespace {

// Runs TraceWrite against a sink that collects each finished line in `lines`, so the tests compare
// the exact text, prefix and line end included. Sink and mask are process-wide: SetUp installs
// only the sink, and TearDown puts both back so that no test's mask reaches the next.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTraceSink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    // The sink holds `this`, so it has to go before the fixture does.
    SetTraceSink({});
    SetTraceMask(0xFFFFFFFFu);
  }
  std::vector<std::string> lines;
};

TEST_F(TraceTest, MaskAndCategoryDecideWhatIsWritten) {
  // Category 3 joins two bits: masks 0x1 and 0x2 each share one with it, so the line is written,
  // but as UNKNOWN; 0x4 shares none.
  struct Case {
    std::uint32_t mask, category;
    const char* expected;  // null: nothing written
  } cases[] = {
      {0xFFFFFFFFu, TRACE_PROVIDER, "QUORVANE:PROVIDER:x\r\n"},
      {0xFFFFFFFFu, TRACE_DIALOG, "QUORVANE:DIALOG:x\r\n"},
      {32, TRACE_MODULE, "QUORVANE:MODULE:x\r\n"},
      {32, TRACE_APP, nullptr},
      {0, TRACE_APP, nullptr},
      {0x1, 3, "QUORVANE:UNKNOWN:x\r\n"},
      {0x2, 3, "QUORVANE:UNKNOWN:x\r\n"},
      {0x4, 3, nullptr},
      {0xFFFFFFFFu, 0, nullptr},
      {0xFFFFFFFFu, 0x200, "QUORVANE:UNKNOWN:x\r\n"},
  };
  for (const auto& c : cases) {
    lines.clear();
    SetTraceMask(c.mask);
    EXPECT_EQ(TraceWrite(c.category, "%s", "x"), c.category);
    if (c.expected) {
      ASSERT_EQ(lines.size(), 1u) << c.mask << "/" << c.category;
      EXPECT_EQ(lines[0], c.expected);
    } else {
      EXPECT_TRUE(lines.empty()) << c.mask << "/" << c.category;
    }
  }
}

// Characters, not bytes: a letter outside ASCII counts once and is never split.
TEST_F(TraceTest, LongMessagesAreCutTo2048Characters) {
  auto repeat = [](const std::string& letter, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += letter;
    return s;
  };
  // Letters of one, two and three bytes. 3,000 of the last are 9,000 bytes, more than the 8,192
  // the buffer holds; the 2,730 whole letters left still exceed the limit.
  for (const std::string letter : {"m", "\xC3\xA9", "\xE2\x82\xAC"}) {
    lines.clear();
    TraceWrite(TRACE_TRACE, "%s", repeat(letter, 3000).c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "QUORVANE:TRACE:" + repeat(letter, 2048) + "\r\n") << letter;
  }
}

TEST_F(TraceTest, FormatsArguments) {
  TraceWrite(TRACE_LIFETIME, "Application refcount incrementing to %d", 2);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "QUORVANE:LIFETIME:Application refcount incrementing to 2\r\n");
}

}  // namespace
}  // namespace quorvane
