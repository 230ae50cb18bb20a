// The accounting export's own texts: the answer for each way a connection to the accounting
// package can fail, the period text of a post's options, and the results of a post as the
// confirmation page shows them.
#pragma once

#include <cstdint>
#include <string>

namespace donations::accounting {

inline constexpr const char* kCrLf = "\r\n";

// The answer for an error raised while creating the connection or connecting. `pathPassed`
// says whether the stored company path was handed to the package.
std::string ConnectionMessage(std::int32_t number, bool pathPassed, const std::string& path,
                              const std::string& description);

// "By Gift Month" … "All" for a summary post, "Using Gift Date" or "Using Transaction Date" for a
// detailed one.
std::string PeriodText(std::int32_t summaryType, std::int32_t summaryPeriod);

// The outcome flags of one post.
struct PostOutcome {
  bool started = false;
  bool accountsValidated = false;
  bool classesValidated = false;
  bool namesAccepted = false;
  bool donorsPosted = false;
  bool transactionsPosted = false;
};

// The guide sentence with its link, markup of the export's own.
std::string GuideSentence();

// Appends the results lines to the (already escaped) message text.
void AppendResults(std::string& message, const PostOutcome& outcome, std::int32_t summaryType, std::int32_t donors,
                   std::int32_t rows);

// Whether "|QBConnectUseCompanyPath=<value>|" in the application flags turns the stored path off.
bool FlagsTurnCompanyPathOff(const std::string& flags);

}  // namespace donations::accounting
