// The export's own texts as golden tables: the connection answers by error number, the period
// texts of the post options, the results of a post, and the flag that turns the company path off.
#include <gtest/gtest.h>

#include "accounting/PostTexts.h"

namespace donations::accounting {
namespace {

const std::string kPath = "/data/Hope Trust.qbw";
const std::string kFile = "requested QuickBooks company file /data/Hope Trust.qbw. ";

TEST(ConnectionMessages, EveryRefusalHasItsAnswer) {
  const std::string nl = "\r\n";
  const std::string notRunning =
      "Benivo has detected that QuickBooks is not currently running. " + nl + "Please start QuickBooks, open your company file, and try again.";
  const std::string couldNotOpen = "Benivo could not open the " + kFile + nl +
                                   "Please confirm that the company file resides in this location and can be opened in QuickBooks and try again.";
  struct Case {
    std::uint32_t number;
    bool pathPassed;
    std::string answer;
  } cases[] = {
      {0x80040418u, true,
       "Benivo cannot access the " + kFile + nl + "You must be logged into QuickBooks as the administrator to grant access permission. " +
           nl + "Please log into QuickBooks as the administrator and try again."},
      {0x80040403u, true, couldNotOpen},
      {0x80040408u, true, couldNotOpen},
      {0x80040408u, false, notRunning},
      {0x8004040Au, true,
       "Benivo has not been configured for the QuickBooks company file currently open in QuickBooks. " + nl +
           "Please open the correct company file in QuickBooks and try again."},
      {0x80040416u, false, notRunning},
      {0x80040417u, false,
       "Benivo has detected that QuickBooks is running, but there is currently no company file open. " + nl +
           "Please open your company file in QuickBooks and try again."},
      {0x80040420u, false,
       "Benivo has been denied permission to access the " + nl + "open QuickBooks company file. " + nl +
           "To grant access permission, go to the QuickBooks Integrated Application preferences  (use QuickBooks Help if you are unsure about this). " +
           nl + "After access permission is granted, please try again."},
      {0x8004041Au, true,
       "Benivo has detected that QuickBooks is not allowing access permission to the " + nl + kFile + nl +
           "Your QuickBooks administrator can grant access permission through the Integrated Application preferences  (use QuickBooks Help if you are unsure about this). " +
           nl + "After access permission is granted, please try again."},
      {0x8004041Du, true,
       "Benivo has detected that QuickBooks is not currently running or there is no company file open. " + nl +
           "Please start QuickBooks, open your company file, and try again."},
      {0x80040430u, false,
       "Benivo has detected that QuickBooks is not currently running or there is no company file open. " + nl +
           "Please start QuickBooks, open your company file, and try again."},
      // A request processor the library cannot create is an error like any other here.
      {0x80040000u, true,
       "Benivo has encountered an error while connecting to QuickBooks. " + nl +
           "The error is 'It broke'. " + nl + "Please address this error and try again."},
      {91u, true,
       "QuickBooks is not installed or there is an issue with your QuickBooks installation on this computer. " + nl +
           "Please verify that QuickBooks is installed correctly and try again."},
      {0x80040401u, true,
       "Benivo has encountered an error while connecting to QuickBooks. " + nl + "The error is 'It broke'. " + nl +
           "Please address this error and try again."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConnectionMessage(static_cast<std::int32_t>(c.number), c.pathPassed, kPath, "It broke"), c.answer)
        << std::hex << c.number << " " << c.pathPassed;
}

TEST(PostOptionTexts, ThePeriodNamesTheGrouping) {
  struct Case {
    std::int32_t summary, period;
    const char* text;
  } cases[] = {{101, 4, "By Gift Month"}, {101, 3, "By Gift Date"}, {101, 2, "By Transaction Month"},
               {101, 1, "By Transaction Date"}, {101, 0, "All"}, {101, 7, "All"},
               {100, 1, "Using Gift Date"}, {100, 2, "Using Transaction Date"}, {100, 0, "Using Transaction Date"}};
  for (const auto& c : cases) EXPECT_EQ(PeriodText(c.summary, c.period), c.text) << c.summary << "/" << c.period;
}

TEST(PostResults, TheLinesFollowTheOutcome) {
  const std::string guide = "<br>" + GuideSentence() + "<br>";
  const std::string noDonors = "Donors were NOT successfully updated or added to QuickBooks.<br>";
  const std::string noRows = "Transactions were NOT successfully posted to Quickbooks.<br>";
  PostOutcome all{true, true, true, true, true, true};
  PostOutcome refusedNames{true, true, true, false, false, false};
  PostOutcome customersFailed{true, true, true, true, false, false};
  PostOutcome unlinked{true, false, true, false, false, false};
  struct Case {
    const char* name;
    std::string before;
    PostOutcome outcome;
    std::int32_t summary, donors, rows;
    std::string after;
  } cases[] = {
      {"empty list", "There are no transaction records to post to QuickBooks. <br>", PostOutcome{}, 100, 0, 0,
       "There are no transaction records to post to QuickBooks. <br><br>" + noDonors + noRows},
      {"detailed", "", all, 100, 3, 1,
       "3 donors were updated or added to QuickBooks successfully.<br>1 transaction was posted to Quickbooks successfully.<br>"},
      {"one donor", "", all, 100, 1, 5,
       "1 donor was updated or added to QuickBooks successfully.<br>5 transactions were posted to Quickbooks successfully.<br>"},
      {"summary", "", all, 101, 3, 2,
       "The Benivo donor was updated or added to QuickBooks successfully.<br>2 transactions were posted to Quickbooks successfully.<br>"},
      {"names refused", "A - Duplicate<br>", refusedNames, 100, 2, 2, "A - Duplicate<br>" + guide + "<br>" + noDonors + noRows},
      {"customers failed", "B - refused<br>", customersFailed, 100, 2, 2,
       "B - refused<br>" + guide + "<br>Some or all donors may NOT have been updated or added to QuickBooks successfully.<br>" + noRows},
      {"unlinked account", "X - Account is not linked to a QuickBooks account.<br>", unlinked, 100, 2, 2,
       "X - Account is not linked to a QuickBooks account.<br><br>" + noDonors + noRows},
  };
  for (const auto& c : cases) {
    std::string message = c.before;
    AppendResults(message, c.outcome, c.summary, c.donors, c.rows);
    EXPECT_EQ(message, c.after) << c.name;
  }
  EXPECT_EQ(GuideSentence(),
            "Please refer to the <a href=\"javascript:App.Execute('quorvane://provider/guide?key=benivo-guide-quickbooks-2015.pdf&"
            "title=QuickBooks Guide')\" class=\"link-action\">reference guide</a> for more information on how to resolve donor "
            "posting issues. ");
}

TEST(ApplicationFlags, OnlyAClosedFalseFlagTurnsTheCompanyPathOff) {
  struct Case {
    const char* flags;
    bool off;
  } cases[] = {{"|QBConnectUseCompanyPath= FALSE |", true},
               {"|debug|QBConnectUseCompanyPath=false|x|", true},
               {"|QBConnectUseCompanyPath=false", false},
               {"|QBConnectUseCompanyPath=no|", false},
               {"|qbconnectusecompanypath=false|", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(FlagsTurnCompanyPathOff(c.flags), c.off) << c.flags;
}

}  // namespace
}  // namespace donations::accounting
