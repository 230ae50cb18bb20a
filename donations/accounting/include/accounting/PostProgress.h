// The two records every step of a post reports into: the post status (the failed flag and the
// HTML report shown on the confirmation page) and the post progress (the weights behind the
// progress bar), with the percentage the bar shows and the weights a post starts with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace donations::accounting {

struct PostStatus {
  bool failed = false;
  std::string message;  // HTML: every line ends with "<br>"

  // Sets the failed flag and appends the pieces and "<br>". The pieces are plain text and are
  // escaped here; the report keeps only its own "<br>" and the guide link raw.
  template <typename... Pieces>
  void Report(const Pieces&... pieces) {
    failed = true;
    (AppendText(pieces), ...);
    message += "<br>";
  }
  // Reports a text whose lines are joined by "<br>": each line escaped, the joints kept.
  void ReportLines(std::string_view text);
  // Appends plain text, escaped.
  void AppendText(std::string_view text);
  // Appends markup of the post's own (the "<br>" separators, the guide link).
  void AppendMarkup(std::string_view html) { message += html; }
};

struct PostProgress {
  double total = 0;
  std::int32_t percent = 0;
  double doneCount = 0;
  double transactionWeight = 0;
  std::int32_t startPercent = 2;
  std::int32_t endPercent = 2;
};

enum SummaryType : std::int32_t { kDetailed = 100, kSummary = 101 };

// The progress a post starts with, from the sizes of its four lists and its options.
PostProgress StartPostProgress(std::int32_t accounts, std::int32_t classes, std::int32_t donors, std::int32_t rows,
                               std::int32_t summaryType, std::int32_t summaryPeriod);

// Markup-safe text: &, <, >, " and ' as entities.
std::string EscapeHtml(std::string_view text);

}  // namespace donations::accounting
