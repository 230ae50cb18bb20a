/*
 * Turns the work of a post into a percent and gathers its messages as escaped HTML.
 * StartPostProgress weighs the whole post once. QBManage then adds to doneCount, which
 * CalculatePostProgress scales into the band from startPercent to 100 less endPercent.
 */
#include "accounting/PostProgress.h"

#include <cmath>

#include "accounting/QBManage.h"
#include "com/strings.h"

namespace donations::accounting {

std::string EscapeHtml(std::string_view text) { return com::EscapeMarkup(text); }

void PostStatus::AppendText(std::string_view text) { message += EscapeHtml(text); }

// Only the breaks survive as markup; the text between them is escaped. An empty text still marks
// the failure and adds one break.
void PostStatus::ReportLines(std::string_view text) {
  failed = true;
  for (;;) {
    const auto joint = text.find("<br>");
    AppendText(text.substr(0, joint));
    message += "<br>";
    if (joint == std::string_view::npos) return;
    text.remove_prefix(joint + 4);
  }
}

void QBManage::CalculatePostProgress(const PostProgress& p, std::int32_t& percent) {
  if (p.total <= 0) {
    percent = p.startPercent;
    return;
  }
  const double span = 100.0 - p.startPercent - p.endPercent;
  const double value = p.startPercent + span / 100 * (p.doneCount / p.total * 100);
  percent = static_cast<std::int32_t>(std::nearbyint(value));  // the default rounding mode: halves to even
}

PostProgress StartPostProgress(std::int32_t accounts, std::int32_t classes, std::int32_t donors, std::int32_t rows,
                               std::int32_t summaryType, std::int32_t summaryPeriod) {
  PostProgress p;
  if (summaryType == kSummary) {
    const double factor = (summaryPeriod == 2 || summaryPeriod == 4) ? 0.04
                          : (summaryPeriod == 1 || summaryPeriod == 3) ? 0.1
                                                                       : 0.02;
    p.transactionWeight = rows * factor;
    p.total = accounts + classes + donors + rows + p.transactionWeight;
  } else {
    // Example: 2 accounts, 1 class, 4 donors and 10 rows give a weight of 8 and a total of 2 + 1 +
    // 7 + 10 + 8 = 28.
    p.transactionWeight = rows * 0.8;
    p.total = accounts + classes + 1.75 * donors + rows + p.transactionWeight;
  }
  return p;
}

}  // namespace donations::accounting
