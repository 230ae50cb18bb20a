// The post's progress: the percentage the bar shows for the work done, the weights a post
// starts with, and the escaping of the report's lines.
#include <gtest/gtest.h>

#include "accounting/PostProgress.h"
#include "accounting/QBManage.h"

namespace donations::accounting {
namespace {

TEST(PostProgress, ThePercentRunsFromTwoToNinetyEightWithHalvesToEven) {
  // The exact halves the design names: 50.5 shows as 50, 51.5 as 52.
  struct Half {
    double done;
    std::int32_t percent;
  } halves[] = {{48.5, 50}, {49.5, 52}, {0, 2}, {96, 98}};
  for (const auto& h : halves) {
    PostProgress p;
    p.total = 96;  // so that done count n gives 2 + n exactly
    p.doneCount = h.done;
    std::int32_t percent = -1;
    QBManage::CalculatePostProgress(p, percent);
    EXPECT_EQ(percent, h.percent) << h.done;
  }
}

TEST(PostProgress, APostStartsWithTheWeightsOfItsListsAndOptions) {
  struct Case {
    std::int32_t summary, period;
    double total, transactionWeight;
  } cases[] = {
      {100, 0, 10 + 2 + 1.75 * 4 + 20 + 16, 16},  // detailed: 55
      {101, 2, 10 + 2 + 4 + 20 + 0.8, 0.8},       // summary by month: 36.8
      {101, 4, 36.8, 0.8},
      {101, 1, 10 + 2 + 4 + 20 + 2, 2},           // by day
      {101, 3, 38, 2},
      {101, 9, 10 + 2 + 4 + 20 + 0.4, 0.4},       // one entry for all
  };
  for (const auto& c : cases) {
    const PostProgress p = StartPostProgress(10, 2, 4, 20, c.summary, c.period);
    EXPECT_DOUBLE_EQ(p.total, c.total) << c.summary << "/" << c.period;
    EXPECT_DOUBLE_EQ(p.transactionWeight, c.transactionWeight) << c.summary << "/" << c.period;
    EXPECT_EQ(p.startPercent, 2);
    EXPECT_EQ(p.endPercent, 2);
  }
  // After the account check of a detailed post of those lists the bar shows 19.
  PostProgress p = StartPostProgress(10, 2, 4, 20, 100, 0);
  p.doneCount = 10;
  std::int32_t percent = -1;
  QBManage::CalculatePostProgress(p, percent);
  EXPECT_EQ(percent, 19);
  // A post with nothing to do shows the start percent rather than a division by zero.
  QBManage::CalculatePostProgress(PostProgress{}, percent);
  EXPECT_EQ(percent, 2);
}

TEST(PostStatus, ReportedLinesAreEscapedAndEndWithABreak) {
  PostStatus s;
  s.Report("<img src=x onerror=alert(1)>", " - ", "Tom & \"Jerry\"'s");
  s.ReportLines("first <b>\r\n<br>second");
  EXPECT_TRUE(s.failed);
  EXPECT_EQ(s.message,
            "&lt;img src=x onerror=alert(1)&gt; - Tom &amp; &quot;Jerry&quot;&#39;s<br>"
            "first &lt;b&gt;\r\n<br>second<br>");
}

}  // namespace
}  // namespace donations::accounting
