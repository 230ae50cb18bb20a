/*
 * Puts into words what a connection attempt or a post to QuickBooks came to, for the user to read.
 * The functions keep no state and call nothing on the host: the caller passes in numbers, flags
 * and counts and gets text back. ConnectionMessage breaks its lines with kCrLf, while the post
 * summary is HTML broken with <br>. AppendResults adds to a message the caller may already have
 * begun and draws on GuideSentence when donors are what failed.
 */
#include "accounting/PostTexts.h"

#include <algorithm>
#include <cctype>

#include "com/strings.h"
#include "procedures/text.h"

namespace donations::accounting {

namespace {

// Shared by two cases of ConnectionMessage: 0x80040416, and 0x80040408 when no path was passed.
const std::string kNotRunning = std::string("Benivo has detected that QuickBooks is not currently running. ") + kCrLf +
                                "Please start QuickBooks, open your company file, and try again.";

}  // namespace

// Every case returns a whole message. `description` appears in the default case alone, so the text
// of a known number never shows it.
std::string ConnectionMessage(std::int32_t number, bool pathPassed, const std::string& path,
                              const std::string& description) {
  // The phrase carries no leading "the" and ends with a full stop and a space, because the
  // messages below put their own words before it and a line break after it.
  const std::string file = pathPassed ? "requested QuickBooks company file " + path + ". " : "open QuickBooks company file. ";
  const std::string couldNotOpen = "Benivo could not open the " + file + kCrLf +
                                   "Please confirm that the company file resides in this location and can be opened in "
                                   "QuickBooks and try again.";
  // The error numbers have the top bit set and so arrive negative in a signed 32-bit value:
  // -2147220456 is 0x80040418. The cast lets the labels be written in hexadecimal.
  switch (static_cast<std::uint32_t>(number)) {
    case 0x80040418u:
      return "Benivo cannot access the " + file + kCrLf +
             "You must be logged into QuickBooks as the administrator to grant access permission. " + kCrLf +
             "Please log into QuickBooks as the administrator and try again.";
    case 0x80040403u:
      return couldNotOpen;
    case 0x80040408u:
      // The same number reads two ways: with a path the named file could not be opened, without
      // one QuickBooks is taken as not running.
      return pathPassed ? couldNotOpen : kNotRunning;
    case 0x8004040Au:
      return std::string("Benivo has not been configured for the QuickBooks company file currently open in QuickBooks. ") +
             kCrLf + "Please open the correct company file in QuickBooks and try again.";
    case 0x80040416u:
      return kNotRunning;
    case 0x80040417u:
      return std::string("Benivo has detected that QuickBooks is running, but there is currently no company file open. ") +
             kCrLf + "Please open your company file in QuickBooks and try again.";
    case 0x80040420u:
      return std::string("Benivo has been denied permission to access the ") + kCrLf + file + kCrLf +
             "To grant access permission, go to the QuickBooks Integrated Application preferences  (use QuickBooks "
             "Help if you are unsure about this). " +
             kCrLf + "After access permission is granted, please try again.";
    case 0x8004041Au:
      return std::string("Benivo has detected that QuickBooks is not allowing access permission to the ") + kCrLf + file +
             kCrLf +
             "Your QuickBooks administrator can grant access permission through the Integrated Application "
             "preferences  (use QuickBooks Help if you are unsure about this). " +
             kCrLf + "After access permission is granted, please try again.";
    case 0x8004041Du:
    case 0x80040430u:
      return std::string("Benivo has detected that QuickBooks is not currently running or there is no company file "
                         "open. ") +
             kCrLf + "Please start QuickBooks, open your company file, and try again.";
    case 91u:
      return std::string("QuickBooks is not installed or there is an issue with your QuickBooks installation on this "
                         "computer. ") +
             kCrLf + "Please verify that QuickBooks is installed correctly and try again.";
    default:
      return std::string("Benivo has encountered an error while connecting to QuickBooks. ") + kCrLf +
             "The error is '" + description + "'. " + kCrLf + "Please address this error and try again.";
  }
}

// The summary type decides how `period` is read, so the same number changes meaning: 1 is "By
// Transaction Date" under type 101 and "Using Gift Date" under the others. Unlisted periods give
// "All" under 101 and "Using Transaction Date" elsewhere.
std::string PeriodText(std::int32_t summaryType, std::int32_t period) {
  if (summaryType == 101) {
    switch (period) {
      case 4: return "By Gift Month";
      case 3: return "By Gift Date";
      case 2: return "By Transaction Month";
      case 1: return "By Transaction Date";
      default: return "All";
    }
  }
  return period == 1 ? "Using Gift Date" : "Using Transaction Date";
}

// The text is markup, so it belongs only in a message shown as HTML. Single quotes enclose the
// script's argument and double quotes the attribute, so neither can stand bare in the key or
// title.
std::string GuideSentence() {
  return "Please refer to the <a href=\"javascript:App.Execute('quorvane://provider/guide?key=benivo-guide-quickbooks-"
         "2015.pdf&title=QuickBooks Guide')\" class=\"link-action\">reference guide</a> for more information on how to "
         "resolve donor posting issues. ";
}

void AppendResults(std::string& message, const PostOutcome& o, std::int32_t summaryType, std::int32_t donors,
                   std::int32_t rows) {
  // The guide deals with donor problems, so it is offered only when accounts and classes passed
  // and the donor step did not.
  if (o.accountsValidated && o.classesValidated && (!o.namesAccepted || !o.donorsPosted))
    message += "<br>" + GuideSentence() + "<br>";
  // Separates the results from what the message already holds; an empty message gets no leading
  // break.
  if (!message.empty()) message += "<br>";
  // The donor count is used only outside type 101: 1 gives the singular sentence, 0 or 5 the
  // plural one.
  if (o.accountsValidated && o.classesValidated && o.namesAccepted) {
    if (o.donorsPosted) {
      if (summaryType == 101)
        message += "The Benivo donor was updated or added to QuickBooks successfully.";
      else if (donors == 1)
        message += "1 donor was updated or added to QuickBooks successfully.";
      else
        message += std::to_string(donors) + " donors were updated or added to QuickBooks successfully.";
    } else {
      message += "Some or all donors may NOT have been updated or added to QuickBooks successfully.";
    }
  } else {
    message += "Donors were NOT successfully updated or added to QuickBooks.";
  }
  message += "<br>";
  if (o.transactionsPosted)
    message += rows == 1 ? std::string("1 transaction was posted to Quickbooks successfully.")
                         : std::to_string(rows) + " transactions were posted to Quickbooks successfully.";
  else
    message += "Transactions were NOT successfully posted to Quickbooks.";
  message += "<br>";
}

// True only for an explicit "false" in any case, closed by a bar. In
// "|QBConnectUseCompanyPath=FALSE|" the value runs from 25 to 30 and gives true. An absent flag or
// a value without its closing bar gives false. The flag's name must match in case.
bool FlagsTurnCompanyPathOff(const std::string& flags) {
  static const std::string kFlag = "|QBConnectUseCompanyPath=";
  const auto at = flags.find(kFlag);
  if (at == std::string::npos) return false;
  const auto from = at + kFlag.size();
  const auto end = flags.find('|', from);
  if (end == std::string::npos) return false;
  return com::ToLower(benivo::TrimBlanks(flags.substr(from, end - from))) == "false";
}

}  // namespace donations::accounting
