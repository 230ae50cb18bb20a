// The real program on the desktop under a private Xvfb, started as a user in the United Kingdom
// starts it (LANG=en_GB.UTF-8): a donor with a London address, a gift entered from the
// Donations overview as that user types it — 12.50 on 30/02/2028, refused as no day of the
// calendar and nothing stored, then on 29/02/2028 — and the gift's page. The gift is stored in
// the program's fixed forms (the amount as a number, the day as its day number), whatever the
// user's. Each step is kept as a picture for review (benivo-locale-*.png among the test's
// artefacts): the gift's page shows £12.50 and 29/02/2028.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "testing/program_road.h"

namespace benivo::testcore {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The colours the road clicks and reads: the Donations button's disc, the overview's links, the
// Save button, the fields and the page's message line.
constexpr std::uint32_t kDonationsButton = 0x3FA35B, kAction = 0x2a4d9b, kSave = 0x1f7a4d, kField = 0xffffff,
                        kMessage = 0xa02020;

class LocaleRoad : public ProgramRoad {
 protected:
  // The first white field below the bars (the amount) clicked.
  void ClickTheAmount() {
    auto field = WaitForLeftmostColour(shell, kField, 10s, 200, kBelowBars);
    ASSERT_TRUE(field) << program->Stderr();
    Click(shell, {field->x, field->y + 6});
  }
  // From the amount field: the date, the next field, emptied and given `day`.
  void TypeTheDay(const char* day) {
    Key(XK_Tab);
    SelectAll();
    Type(day);
  }
  void ClickSave() {
    auto save = WaitForColour(shell, kSave, 10s, 8, kBelowBars);
    ASSERT_TRUE(save) << program->Stderr();
    Click(shell, {save->x, save->y + 6});
  }
};

TEST_F(LocaleRoad, AUserInTheUnitedKingdomEntersAGiftAsHeTypesAmountsAndDays) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(
      kDonationsButton,
      {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) VALUES "
       "('Pankhurst, Emmeline', 'Emmeline', 'Pankhurst', 0, 0, 0)",
       "INSERT INTO donor_contactInfo_addresses (FKdonorId, name, address1, city, zip, FKcountry) SELECT d.id, "
       "'Home', '10 Clement''s Inn', 'London', 'WC2A 2AZ', c.id FROM donor_donors d, donor_list_countries c WHERE "
       "c.[value] = 'United Kingdom'"},
      "150", std::string(BENIVO_ARTEFACTS) + "/benivo-locale-start-without-buttons.png", 6, {"LANG=en_GB.UTF-8"}));
  HostProcess& road = *program;

  // The Donations overview's "Enter a gift…", its second link.
  Click(shell, *button);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("donation-overview.htm"));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 1, "fulledit-donation.htm"));
  std::this_thread::sleep_for(500ms);
  Keep(shell, "benivo-locale-new-gift.png");  // today's date in the day-first form

  // 12.50 on a day February 2028 does not have; the donor found with the Find a Donor dialog.
  ASSERT_NO_FATAL_FAILURE(ClickTheAmount());
  Type("12.50");
  TypeTheDay("30/02/2028");
  ASSERT_NO_FATAL_FAILURE(ChooseTheDonor(kAction, "pankhurst", "benivo-locale"));
  ASSERT_NO_FATAL_FAILURE(ClickSave());
  const auto refused = WaitForColour(shell, kMessage, 10s, 3, kBelowBars);
  Keep(shell, "benivo-locale-bad-day.png");
  ASSERT_TRUE(refused) << "the page does not say the day is wrong\n" << road.Stderr();
  EXPECT_EQ(Query(db, "SELECT COUNT(*) FROM donor_gifts"), "0");

  // The same gift on the leap day, typed day first.
  ASSERT_NO_FATAL_FAILURE(ClickTheAmount());
  TypeTheDay("29/02/2028");
  ASSERT_NO_FATAL_FAILURE(ClickSave());
  const bool saved = WaitForLoads(road, "details-donation.htm", 1, 15s);
  std::this_thread::sleep_for(1500ms);
  Keep(shell, "benivo-locale-gift.png");  // "Gift of £12.50", 29/02/2028
  ASSERT_TRUE(saved) << "the gift was not saved\n" << road.Stderr();
  EXPECT_EQ(Query(db, "SELECT CAST(Amount * 100 AS INTEGER) || ' ' || CAST(GiftDate AS INTEGER) FROM donor_gifts"),
            "1250 46812");  // 29 February 2028
}

}  // namespace
}  // namespace benivo::testcore
