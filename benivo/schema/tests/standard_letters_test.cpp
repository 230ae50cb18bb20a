// The two standard letters and the receipt's donation table: the texts compiled in from the data
// files, the steps' statements on a file and a new database's by dialect.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "schema/StandardLetters.h"

namespace benivo::schema {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

TEST(StandardLettersTest, TheDataFilesGiveTheReceiptItsTableAndTheSoftCreditLetter) {
  const std::string table = ReceiptDonationTable();
  EXPECT_TRUE(StartsWith(table, "<smarttable><fields><field id='1' header='Date' width='1296' visible='true'/>"));
  EXPECT_EQ(Count(table, "<field "), 17u);
  EXPECT_NE(table.find("<field id='14' header='Appraiser Address' width='5385.6' visible='false'/></fields></smarttable>"),
            std::string::npos);
  // The receipt names the definition it is given in its one table merge field, and only there.
  const std::string receipt = CanadianGiftReceipt(42);
  EXPECT_TRUE(StartsWith(receipt, "{\\rtf1\\ansi\\deflang1033\\ftnbj\\uc1\\deff1{\\fonttbl{\\f0 \\froman \\fcharset0 "));
  EXPECT_EQ(Count(receipt, "specialtable-donation-paymenttable-42"), 1u);
  EXPECT_EQ(Count(receipt, "specialtable-donation-paymenttable-1"), 0u);
  EXPECT_EQ(receipt.find('"'), std::string::npos);  // a file's step encloses it unchanged
  EXPECT_EQ(CanadianGiftReceipt(1).size() + 1, receipt.size());
  const std::string soft = SoftCreditThankYouLetter();
  EXPECT_TRUE(StartsWith(soft, "{\\rtf1\\ansi"));
  EXPECT_NE(soft.find("MERGEFIELD donation-softcreditamount"), std::string::npos);
  EXPECT_EQ(soft.back(), '}');
}

TEST(StandardLettersTest, TheStepsStatementsOnAFile) {
  // The steps' texts in double quotes, their single quotes as they are; the receipt's type and
  // list are texts.
  EXPECT_EQ(ReceiptDonationTableStatement(),
            "INSERT INTO donor_list_mailing_definitions ([value]) VALUES (\"" + ReceiptDonationTable() + "\")");
  EXPECT_EQ(CanadianGiftReceiptStatement(7),
            "INSERT INTO donor_mailing_templates ([name], [content], [type], [listid]) VALUES (\"Canadian Gift Receipt\", \"" +
                CanadianGiftReceipt(7) + "\", \"2\", \"3\")");
  EXPECT_EQ(SoftCreditThankYouLetterStatement(),
            "INSERT INTO donor_mailing_templates (name, content, type, listid, visible) VALUES (\"Soft-Credit Thank You "
            "Letter\", \"" + SoftCreditThankYouLetter() + "\", 2, 0, -1)");
}

TEST(StandardLettersTest, ANewDatabaseTakesTheRepairedReceiptAndTheSoftCreditLetterAfterItsOwn) {
  struct Case {
    bool server;
    std::vector<std::string> heads;  // each statement's start, in order
    const char* visible;
  };
  const std::string definition = "INSERT INTO donor_list_mailing_definitions (Id, [Value]) VALUES (1, '<smarttable>";
  const std::string setting = "INSERT INTO INTERNAL_settings (settingName, settingValue) VALUES "
                              "('soft_credit_thankyou_letters_template', '19')";
  const std::string letter = "INSERT INTO donor_mailing_templates (id, [name], [type], listid, content, [visible], "
                             "FKCategory, [order]) VALUES (";
  const Case cases[] = {
      {false, {definition, letter + "18, 'Canadian Gift Receipt', 2, 3, '{", letter + "19, 'Soft-Credit Thank You Letter', 2, 0, '{", setting}, "-1"},
      {true,
       {"SET IDENTITY_INSERT donor_list_mailing_definitions ON", definition,
        "SET IDENTITY_INSERT donor_list_mailing_definitions OFF", "SET IDENTITY_INSERT donor_mailing_templates ON",
        letter + "18, 'Canadian Gift Receipt', 2, 3, '{", letter + "19, 'Soft-Credit Thank You Letter', 2, 0, '{",
        "SET IDENTITY_INSERT donor_mailing_templates OFF", setting},
       "1"},
  };
  for (const auto& c : cases) {
    const auto statements = StandardLetterStatements(Target{c.server, Catalogue::New, nullptr});
    ASSERT_EQ(statements.size(), c.heads.size()) << c.server;
    for (std::size_t i = 0; i < statements.size(); ++i)
      EXPECT_TRUE(StartsWith(statements[i], c.heads[i])) << c.server << " " << statements[i].substr(0, 120);
    for (const auto& statement : statements) {
      if (!StartsWith(statement, letter)) continue;
      // Visible, in the first category, ordered by its id.
      const std::string tail = "', " + std::string(c.visible) + ", 1, ";
      EXPECT_NE(statement.find(tail), std::string::npos) << c.server;
    }
  }
  // The receipt as the step to 28 leaves an upgraded one: naming definition 1, its link absolute.
  const std::string receipt = StandardLetterStatements(Target{false, Catalogue::New, nullptr})[1];
  EXPECT_NE(receipt.find("specialtable-donation-paymenttable-1"), std::string::npos);
  EXPECT_NE(receipt.find("HYPERLINK \"http://www.cra-arc.gc.ca/charities/index.html\""), std::string::npos);
  EXPECT_EQ(receipt.find("/charities/index.html''"), std::string::npos);
  EXPECT_NE(receipt.find("\\b Canada Revenue Agency"), std::string::npos);
  EXPECT_TRUE(receipt.ends_with(", -1, 1, 18)"));
}

TEST(StandardLettersTest, InstallingRunsTheStatementsInOrderAndStopsAtAFailure) {
  std::vector<std::string> ran;
  const Target target{false, Catalogue::New, [&ran](const std::string& sql) {
                        ran.push_back(sql);
                        if (ran.size() == 2) throw std::runtime_error("disk full");
                      }};
  EXPECT_THROW(InstallStandardLetters(target), std::runtime_error);
  const auto statements = StandardLetterStatements(target);
  EXPECT_EQ(ran, (std::vector<std::string>{statements[0], statements[1]}));
}

}  // namespace
}  // namespace benivo::schema
