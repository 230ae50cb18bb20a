// The giving history of recurring profiles on a SQL Server database (the test run's PostgreSQL
// server behind the provider): the same payments and figures as on a Jet file, and a profile
// stored, edited and found again through the gift manager.
#include <gtest/gtest.h>

#include "fixture.h"
#include "history_cases.h"
#include "server_fixture.h"

namespace donations {
namespace {

class RecurringPgTest : public testing::HistoryTest<testing::OnServer<testing::LedgerFixture>> {};

TEST_F(RecurringPgTest, HistoryFiguresOnAServerDatabase) { CheckHistories(); }

TEST_F(RecurringPgTest, StoredEditedAndLoadedOnAServerDatabase) { CheckStoredThroughTheGiftManager(); }

TEST_F(RecurringPgTest, TheStatementIsTheServerDialect) {
  const std::string s = RecurringProfile::HistoryStatement(41);
  EXPECT_NE(s.find("CASE WHEN NOT IsDate(donor_gifts_payments.actualDate)=0 THEN 1 ELSE 0 END As PaymentReceived"),
            std::string::npos);
  EXPECT_NE(s.find(" FROM ((((((((((donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = "
                   "donor_gifts.id) LEFT JOIN donor_funds dfp ON"),
            std::string::npos);
  EXPECT_NE(s.find("WHERE (donor_gifts_payments.FKRecurringProfileId = 41) And (donor_gifts.Deleted = 0) AND "
                   "(NOT IsDate(donor_gifts_payments.actualDate)=0) ORDER BY"),
            std::string::npos);
}

}  // namespace
}  // namespace donations
