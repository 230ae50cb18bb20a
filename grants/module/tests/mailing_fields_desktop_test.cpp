// The real program on the desktop under a private Xvfb, on the road of the modules' merge fields
// into a letter: a donor who is a member (program "Friends of the Park", level "Gold") and a grant
// funder ("Family Foundation"), a saved SmartList of her, "Send mail" on it, the library's donor
// letter changed for the mailing: emptied, then written with two fields chosen in the merge-field
// picker ("any merge field…") — the picker listing the program's own fields and the Memberships
// and Grants groups, one field found by its words each time — kept in the mailing, previewed and
// printed to a PDF whose text pdftotext reads: the donor's program and funder type merged.
// Each step is kept as a picture (mailingfields-*.png among the test's artefacts).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/command_output.h"
#include "testing/mailing_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace grants::module::testdesktop {
namespace {

using quorvane::testing::HostProcess;
using namespace std::chrono_literals;
using namespace testing_support::desktop;

// A date of this year in the database's day numbers.
std::string ThisYear(const char* modifiers) { return "julianday('now', 'start of year'" + std::string(modifiers) + ") - 2415018.5"; }

std::vector<std::string> MemberAndFunder() {
  return {
      "INSERT INTO donor_donors (display, fname, lname, salutationFormal, addresseeFormal, [address], address1, city, "
      "[state], zip, deleted, entitytype, profile) VALUES ('Byron, Ada', 'Ada', 'Byron', 'Ms. Byron', 'Ms. Ada Byron', "
      "'12 Elm Street', '12 Elm Street', 'Springfield', 'ZY', '55301', 0, 0, 0)",
      "INSERT INTO donor_saved_lists (userId, [type], published, shared, [default], [name], FKcategory, allowEdit) "
      "VALUES (0, 'donors', -1, -1, 0, 'Members and funders', 1, 0)",
      "INSERT INTO donor_saved_lists_filters (parent, setid, includes, filter, context) SELECT MAX(id), 10000, -1, "
      "'donor-state', 'donor-state:ZY' FROM donor_saved_lists",
      "INSERT INTO donor_list_membership_programs ([Value], Description, [Order], [Default], [Visible]) VALUES "
      "('Friends of the Park', '', 1, 0, -1)",
      "INSERT INTO donor_list_membership_levels ([Value], FKProgram, Dues, Units, Duration, Start, Description, [Order], "
      "[Default], [Visible]) SELECT 'Gold', MAX(Id), 120, 1, 12, 0, '', 1, 0, -1 FROM donor_list_membership_programs",
      "INSERT INTO donor_memberships (FKDonorId, FKMembershipProgram, FKMembershipLevel, Dues, DuesPaid, StartDate, "
      "ExpireDate, FKMembershipStatus, MembershipType, Notes) SELECT d.id, (SELECT MAX(Id) FROM "
      "donor_list_membership_programs), (SELECT MAX(Id) FROM donor_list_membership_levels), 120, 120, " + ThisYear("") +
          ", " + ThisYear(", '+1 year', '-1 day'") +
          ", (SELECT MIN(Id) FROM donor_list_membership_statuses WHERE StatusType = 1), 1, '' FROM donor_donors d WHERE "
          "d.lname = 'Byron'",
      "INSERT INTO donor_list_grant_fundertypes ([Value], [Order], [Default], [Visible]) VALUES ('Family Foundation', 1, 0, -1)",
      "UPDATE donor_donors SET grantFunder = -1, FKGrantFunderType = (SELECT MAX(Id) FROM donor_list_grant_fundertypes) "
      "WHERE lname = 'Byron'",
  };
}

class MailingFieldsDesktop : public MailingRoad {
 protected:
  // "any merge field, calculated or conditional..." under the letter's bar (the blue row after
  // the bar's Insert field and Page layout buttons, below Use in this mailing at `use`); in the
  // picker the words typed, the pictures kept, and the first field found inserted.
  void PickField(const Point& use, const std::string& words, const std::string& picture) {
    const auto blue = Runs(shell, kAction, 8, use.y + 20);
    Keep(shell, picture + "-letter.png");
    ASSERT_GE(blue.size(), 2u) << "no link to the merge-field picker";
    Click(shell, {blue[1].x + 4, blue[1].y - 3});
    const auto picker = WaitForNamedWindow("Merge Field", 15s);
    ASSERT_TRUE(picker) << "no merge-field picker";
    std::this_thread::sleep_for(1500ms);
    Keep(picker->window, picture + ".png");
    Type(words);
    std::this_thread::sleep_for(700ms);
    Keep(picker->window, picture + "-found.png");
    Key(XK_Return);
    std::this_thread::sleep_for(1500ms);
  }
  // A click in the letter's text, then the caret at its end.
  void ToTheLettersEnd(const Point& use) {
    Click(shell, {use.x, use.y + 220});
    Key(XK_End, true);
  }
};

TEST_F(MailingFieldsDesktop, AMembershipAndAGrantFieldChosenInThePickerMergeTheDonorsValues) {
  ASSERT_NO_FATAL_FAILURE(StartRoad(kSievraButton, MemberAndFunder(), "300",
                                    std::string(BENIVO_ARTEFACTS) + "/mailingfields-start-without-buttons.png"));
  HostProcess& road = *program;

  // "Send mail", the library's donor letter, then changed for this mailing.
  ASSERT_NO_FATAL_FAILURE(SendMailOnTheList(road));
  ASSERT_NO_FATAL_FAILURE(PressLetterButton(2, "mailing-select-template.htm", 1));
  ASSERT_NO_FATAL_FAILURE(TakeTheLibraryLetter(road, "donor"));
  ASSERT_NO_FATAL_FAILURE(PressLetterButton(4, "mailing-edit-templates.htm", 1));
  std::this_thread::sleep_for(2s);
  Point use{};
  ASSERT_NO_FATAL_FAILURE(EmptyTheLetter(road, use));
  ToTheLettersEnd(use);
  Type("Program is ");

  // The picker: the membership program of the donor's active membership, then her funder type.
  ASSERT_NO_FATAL_FAILURE(PickField(use, "active membership program", "mailingfields-picker"));
  ToTheLettersEnd(use);
  Type(" and funder type is ");
  ASSERT_NO_FATAL_FAILURE(PickField(use, "funder type", "mailingfields-picker-grants"));
  Keep(shell, "mailingfields-letter.png");

  // Kept in the mailing, previewed and printed.
  ASSERT_NO_FATAL_FAILURE(UseTheLetter(road, 3));
  std::string letter;
  ASSERT_NO_FATAL_FAILURE(PreviewAndPrintTheLetters(road, "mailingfields", letter));
  EXPECT_NE(letter.find("Program is Friends of the Park and funder type is Family Foundation"), std::string::npos) << letter;
}

}  // namespace
}  // namespace grants::module::testdesktop
