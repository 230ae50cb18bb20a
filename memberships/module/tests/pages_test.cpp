// What the memberships pages share (memberships.js), headless on the script host against a
// stand-in services object: a level's expiry worked out in script, the donors' names read in one
// search of the donors' manager, and the widgets' figures from the programs and the live
// memberships.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/page_scripts.h"
#include "testing/page_test.h"

namespace memberships {
namespace {

const char* kHarness = R"JS(
var window = this, __searches = [], __asked = [];
function __list(items) { return { Count: items.length, Item: function (i) { return items[i - 1]; } }; }
window.external = { Modules: {
  donor: { DonorManage: {
    GetNewDonorCriteria: function () { return { SearchString: '', CustomWhere: '' }; },
    GetDonorsBySearch: function (c, full) {
      __searches.push(c.CustomWhere + ' ' + full);
      return __list([{ id: 3, Display: 'Lee, Ann' }, { id: 8, Display: 'Ng, Bo' }]);
    } } },
  memberships: {
    ProgramManage: { GetMembershipPrograms: function (hidden, withoutLevels) {
      __asked.push('programs ' + hidden + ' ' + withoutLevels);
      return __list([{ Id: 2, Name: 'Annual' }, { Id: 5, Name: 'Hidden' }]);
    } },
    MembershipsManage: {
      GetNewMembershipsCriteria: function () { return { CustomWhere: '' }; },
      GetMembershipsBySearch: function (c) {
        __asked.push(c.CustomWhere);
        return __list([{ FKMembershipProgram: 2, State: 1, Dues: 0.1, DuesPaid: 0.2, receivedAmount: 15 },
                       { FKMembershipProgram: 2, State: 2, Dues: 0.2, DuesPaid: 0, receivedAmount: 0 },
                       { FKMembershipProgram: 9, State: 1, Dues: 50, DuesPaid: 50, receivedAmount: 5 }]);
      } } } } };
function __day(d) { return d ? d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() : 'none'; }
)JS";

class MembershipPagesTest : public testing_support::PageScriptTest {
 protected:
  static com::ComPtr<script::ScriptControl> Load() {
    return Run(kHarness, testing_support::ReadText(std::filesystem::path(BV_CORE_PAGES_DIR) / "provider.js") + "\n" +
                             testing_support::ReadText(std::filesystem::path(BV_MSHIPS_PAGES) / "memberships.js"));
  }
};

TEST_F(MembershipPagesTest, TheExpiryIsTheDayBeforeTheTermEnds) {
  const struct {
    const char *start, *level, *expiry;
  } cases[] = {
      {"2023, 2, 1", "{ Units: 10, Duration: 1 }", "2023-3-10"},     // days
      {"2023, 2, 1", "{ Units: 2, Duration: 2 }", "2023-3-14"},      // weeks
      {"2023, 0, 15", "{ Units: 1, Duration: 3 }", "2023-2-14"},     // months
      {"2023, 0, 31", "{ Units: 1, Duration: 3 }", "2023-2-27"},     // 31 January: 28 February less a day
      {"2024, 0, 31", "{ Units: 1, Duration: 3 }", "2024-2-28"},     // leap year
      {"2023, 11, 1", "{ Units: 2, Duration: 3 }", "2024-1-31"},     // over the year's end
      {"2023, 6, 1", "{ Units: 1, Duration: 4 }", "2024-6-30"},      // years
      {"2024, 1, 29", "{ Units: 1, Duration: 4 }", "2025-2-27"},     // 29 February
      {"2023, 6, 1", "{ Units: 0, Duration: 5 }", "none"},           // lifetime
  };
  auto page = Load();
  for (const auto& c : cases)
    EXPECT_EQ(Js(*page, std::string("__day(expiryFor(new Date(") + c.start + "), " + c.level + "))"), c.expiry)
        << c.start << " " << c.level;
  EXPECT_EQ(Js(*page, "var t = today(), n = new Date(); t.getHours() + t.getMinutes() === 0 && t.getDate() === n.getDate()"),
            "True");
}

TEST_F(MembershipPagesTest, DonorsNamesComeFromOneSearchOfTheDonorsManager) {
  auto page = Load();
  EXPECT_EQ(Js(*page, "var n = donorNames([3, '8', 3, 'x;DELETE', -1, 0]); n[3] + '|' + n[8] + '|' + (12 in n)"),
            "Lee, Ann|Ng, Bo|false");
  EXPECT_EQ(Js(*page, "__searches.join(';')"), "id IN (3,8) false") << "numbers only, each once, light donors";
  EXPECT_EQ(Js(*page, "var none = donorNames([]); __searches.length"), "1") << "no ids, no search";
}

TEST_F(MembershipPagesTest, ProgramFiguresCountTheLiveMembershipsOfEachProgram) {
  auto page = Load();
  EXPECT_EQ(Js(*page, "programFigures().map(function (f) { return [f.Name, f.Active, f.Pending, f.Dues, f.DuesPaid, "
                      "f.Received].join(' '); }).join('|')"),
            "Annual 1 1 0.3 0.2 15|Hidden 0 0 0 0 0")
      << "sums in cents; a membership of a program that is gone is left out";
  EXPECT_EQ(Js(*page, "__asked.join('|')"), "programs true false|donor_list_membership_statuses.StatusType IN (1, 2)");
}

}  // namespace
}  // namespace memberships
