// The real program on the desktop under a private Xvfb, on the volunteers add-in's road: the
// add-in engine loads the add-in, whose sign-in brings its tables in; the Volunteers button
// opens the overview; a job is added (refused first without a title, then for needing 40000
// volunteers, typed whole into the field); a donor becomes a
// volunteer through the donor search; the volunteer is screened (refused first without a
// result), assigned to the job and has hours recorded (refused first for hours that are no
// number; the job found again through the dialog's job list, which brings the dialog back to
// its page with the hours typed), which the profile then shows; a skill ticked on the profile's edit page (a hidden one
// the volunteer holds kept); the assignment edited and completed (each refused once); more hours
// through the repeated recording, the matchup saying no job is open once the job's place is
// filled, and the volunteer's summary report chosen through the find dialog; then a second job
// needing that skill, for which the matchup offers the volunteer, who is assigned from there;
// last a job added with its schedule through the job wizard (refused first without a title),
// whose hours are recorded for a volunteer found through the job's hours dialog.
// The matchup and the wizard open at the program's default dialog size, their forms scrolling
// inside the window. Each step is kept as a picture for review (volunteers-*.png among the
// test's artefacts).
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "HostProcess.h"
#include "gui_env.h"
#include "testing/program_road.h"
#include "testing/road_pictures.h"
#include "testing/x_desktop.h"

namespace volunteers::addin::testdesktop {
namespace {

using namespace std::chrono_literals;
using namespace testing_support::desktop;

// The Donors and Volunteers buttons' discs, the overview's links, the green Save and OK buttons, and the
// red of a refusal.
constexpr std::uint32_t kDonorsButton = 0xD9A441, kVolunteersButton = 0x8E3B8C, kAction = 0x2a4d9b, kGo = 0x1f7a4d, kRefused = 0xa02020;

class VolunteersRoad : public ProgramRoad {
 protected:
  // The dialog titled `title` after its page loaded.
  NamedWindow Dialog(const std::string& title, const std::string& page, const std::string& missing) {
    EXPECT_TRUE(WaitForLoads(*program, page, 1, 15s)) << page << " did not load\n" << program->Stderr();
    NamedWindow dialog{};
    WaitForDialog(title, missing, dialog);
    return dialog;
  }
  // The `presses`-th enabled button of the page's row of steps, reached from the heading.
  void PressStep(int presses) {
    Click(shell, {400, kBelowBars + 50});
    for (int i = 0; i < presses; ++i) {
      Key(XK_Tab);
      std::this_thread::sleep_for(150ms);
    }
    Key(XK_Return);
  }
  // A place of a dialog pressed, given a moment to answer.
  static void Press(const NamedWindow& dialog, Point at) {
    Click(dialog.window, at);
    std::this_thread::sleep_for(700ms);
  }
  static constexpr Point kOk{411, 413};     // the dialogs' OK button
  static constexpr Point kClose{485, 420};  // the matchup's Close, the last of its buttons
  // Tab pressed `times`, each given a moment.
  static void Tabs(int times) {
    for (int i = 0; i < times; ++i) {
      Key(XK_Tab);
      std::this_thread::sleep_for(150ms);
    }
  }
  static std::string CountOf(const std::string& table, const std::string& where) {
    return "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where);
  }
  std::string Count(const std::string& table, const std::string& where = "") { return Query(db, CountOf(table, where)); }
  // The rows a save's click writes, counted once there are `expected` of them and the window has
  // drawn the answer (the old pause of 2 s as the limit of that rest).
  std::string CountSaved(const std::string& table, const std::string& where, const std::string& expected = "1") {
    return WaitForAnswer(CountOf(table, where), expected, 2s);
  }
};

TEST_F(VolunteersRoad, AJobAVolunteerScreenedAssignedAndHoursRecorded) {
  // The program is up once the Donors button is: Volunteers comes after Events, under More in the
  // window's first width.
  ASSERT_NO_FATAL_FAILURE(StartRoad(kDonorsButton,
                                    {"INSERT INTO donor_donors (display, fname, lname, deleted, entitytype, profile) "
                                     "VALUES ('Hopper <b>Grace</b> & Co', 'Grace', 'Hopper', 0, 1, 1)"},
                                    "300", std::string(BENIVO_ARTEFACTS) + "/volunteers-start-without-buttons.png"));
  ASSERT_EQ(Query(db, "SELECT settingValue FROM INTERNAL_settings WHERE settingName = 'volunteer-addin-init'"), "1");
  XMoveResizeWindow(X(), shell, 0, 0, 1270, 790);
  XFlush(X());
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(WaitForColour(shell, kVolunteersButton, 10s, 6)) << "the Volunteers button shows no picture";
  // The skill list: Cooking, and Old oven hidden from the pages.
  Query(db, "INSERT INTO volunteer_list_skillscategories (Name, Visible, [Order]) VALUES ('Kitchen', -1, 0)");
  for (const char* skill : {"'Cooking', -1", "'Old oven', 0"})
    Query(db, std::string("INSERT INTO volunteer_list_skills (FKCategoryId, Name, Visible, [Order]) SELECT MAX(Id), ") +
                  skill + ", 0 FROM volunteer_list_skillscategories");

  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Volunteers", std::string(BENIVO_ARTEFACTS) + "/volunteers-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteers-overview.htm"));
  Keep(shell, "volunteers-01-overview.png");

  // A job: refused without a title, then added with one.
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 3, "job-edit.htm"));
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(shell, kRefused, 5s, 2, kBelowBars)) << "no message for a job without a title";
  Keep(shell, "volunteers-02-job-without-title.png");
  Type("Soup kitchen");
  // Volunteers needed (after the description, the project and its button, the manager and the
  // start): a count its column cannot hold, typed whole and refused, then one.
  Tabs(6);
  SelectAll();
  Type("40000");
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(shell, kRefused, 5s, 2, kBelowBars)) << "no message for 40000 volunteers";
  Keep(shell, "volunteers-02b-job-needing-40000.png");
  EXPECT_EQ(Count("volunteer_jobs"), "0");
  SelectAll();  // the refused count has the keyboard
  Type("1");
  Key(XK_Return);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("job-details.htm"));
  Keep(shell, "volunteers-03-job.png");
  EXPECT_EQ(Count("volunteer_jobs", "Title = 'Soup kitchen' AND NumberOfAssignments = 1"), "1");

  // The donor made a volunteer through the donor search.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Volunteers", std::string(BENIVO_ARTEFACTS) + "/volunteers-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteers-overview.htm", 2));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 1, "dialog-getdonor1.htm"));
  // The window keeps the find-donor page's caption; the add-in's title heads the page.
  const NamedWindow find = Dialog("Find a Donor", "dialog-getdonor1.htm", "volunteers-no-donor-search.png");
  Click(find.window, {245, 103});  // the name's field
  Type("hopper");
  Key(XK_Return);
  std::this_thread::sleep_for(1500ms);
  Keep(find.window, "volunteers-04-donor-found.png");
  Click(find.window, {115, 129});  // the one donor found
  std::this_thread::sleep_for(300ms);
  Key(XK_Return);
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteer-edit.htm"));
  Keep(shell, "volunteers-05-new-profile.png");
  const auto save = WaitForColour(shell, kGo, 5s, 20, kBelowBars);
  ASSERT_TRUE(save) << "the profile has no Save button";
  Click(shell, {save->x, save->y + 6});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteer-details.htm"));
  EXPECT_EQ(Count("volunteer_volunteer_info"), "1");
  Keep(shell, "volunteers-06-unscreened.png");

  // Screened: refused without a result, then accepted. The dialogs are the program's default
  // size, so their fields and buttons have their places.
  PressStep(2);  // Edit, Screen
  const NamedWindow screen = Dialog("Screen Volunteer", "screenprofile.htm", "volunteers-no-screening.png");
  Press(screen, kOk);
  EXPECT_TRUE(WaitForColour(screen.window, kRefused, 5s, 2)) << "no message for a screening without a result";
  Keep(screen.window, "volunteers-07-screening-without-result.png");
  Press(screen, {26, 169});  // Accepted
  Press(screen, kOk);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Count("volunteer_volunteer_info", "ScreenDate IS NOT NULL AND ScreenResult <> 0"), "1") << program->Stderr();
  Keep(shell, "volunteers-08-available.png");

  // Skills: Cooking ticked on the edit page (the cursor starts on the status: manager, notes,
  // then the first skill), beside the hidden Old oven the volunteer holds, which the save keeps.
  Query(db, "INSERT INTO volunteer_volunteer_skills (FKDonorId, FKSkillId) SELECT FKDonorId, (SELECT Id FROM "
            "volunteer_list_skills WHERE Name = 'Old oven') FROM volunteer_volunteer_info");
  PressStep(1);  // Edit
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteer-edit.htm", 2));
  Tabs(3);
  Key(XK_space);
  Keep(shell, "volunteers-08a-skill-ticked.png");
  Tabs(1);
  Key(XK_Return);  // Save
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteer-details.htm", 2));
  EXPECT_EQ(Query(db, "SELECT group_concat(s.Name, '+') FROM (SELECT l.Name FROM volunteer_volunteer_skills v INNER JOIN "
                      "volunteer_list_skills l ON v.FKSkillId = l.Id ORDER BY l.Name) s"),
            "Cooking+Old oven")
      << program->Stderr();
  Keep(shell, "volunteers-08b-skills-on-the-profile.png");

  // Assigned to the job.
  PressStep(3);  // Edit, Screen again, Assign
  const NamedWindow assign = Dialog("Assign Volunteer", "assignjob.htm", "volunteers-no-assigning.png");
  Press(assign, {171, 124});  // the jobs' list
  Press(assign, {206, 176});  // the job
  Keep(assign.window, "volunteers-09-assign.png");
  Press(assign, kOk);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Count("volunteer_job_assignments", "Completed = 0"), "1") << program->Stderr();
  EXPECT_EQ(Query(db, "SELECT ActiveAssignments FROM volunteer_jobs"), "1");

  // Hours: refused when they are no number, then 2.5 hours for the job.
  PressStep(4);  // Edit, Screen again, Assign, Record hours
  const NamedWindow hours = Dialog("Volunteer Hours", "editvolunteerhour.htm", "volunteers-no-hours.png");
  Press(hours, {194, 196});  // the hours' field
  Type("abc");
  Press(hours, kOk);
  EXPECT_TRUE(WaitForColour(hours.window, kRefused, 5s, 2)) << "no message for hours that are no number";
  Keep(hours.window, "volunteers-10-hours-refused.png");
  Press(hours, {194, 196});
  SelectAll();
  Type("2.5");
  Press(hours, {128, 86});   // the jobs' list
  Press(hours, {116, 138});  // the job
  // The job again through "Find a job…" (after the list): the list of every job in the dialog,
  // its first row taken with OK, and the dialog back on its page under its second name with
  // the job and the hours typed.
  Key(XK_Tab);
  Key(XK_space);
  EXPECT_TRUE(WaitForLoads(*program, "jobfindresults.htm", 1, 15s)) << "no job list\n" << program->Stderr();
  Settle(1s);
  Keep(hours.window, "volunteers-10b-hours-job-list.png");
  Key(XK_space);  // OK, which has the focus
  EXPECT_TRUE(WaitForLoads(*program, "dialog-edit-volunteerhour.htm", 1, 15s)) << "not back on the hours page\n"
                                                                                << program->Stderr();
  Settle(1s);
  Keep(hours.window, "volunteers-10c-hours-job-found.png");
  Press(hours, kOk);
  EXPECT_EQ(CountSaved("volunteer_volunteer_hours", "Hours = 2.5 AND FKJobId > 0"), "1") << program->Stderr();
  Keep(shell, "volunteers-11-hours-on-the-profile.png");

  // The assignment's row: Edit… (an impossible day refused, then an earlier start saved) and
  // Complete… (refused without a rating, then completed without keeping the place, so the job
  // is filled).
  PressStep(9);  // Edit, Screen again, Assign, Record hours, All hours, Delete, the job, Complete…, Edit…
  // On a loaded machine the page may still be drawing its rows after the hours were saved, and the
  // keys then land before the row's links exist: the step is pressed once more.
  if (!WaitForLoads(*program, "editassignment.htm", 1, 10s)) {
    std::this_thread::sleep_for(2s);
    PressStep(9);
  }
  const NamedWindow edit = Dialog("Edit Assignment", "editassignment.htm", "volunteers-no-edit.png");
  Press(edit, {190, 155});  // the start's field
  SelectAll();
  Type("2026-02-30");
  Key(XK_Return);
  EXPECT_TRUE(WaitForColour(edit.window, kRefused, 5s, 2)) << "no message for an impossible day";
  Keep(edit.window, "volunteers-17-edit-assignment-refused.png");
  SelectAll();
  Type("2020-01-06");
  Key(XK_Return);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Query(db, "SELECT date(StartDate + 2415018.5) FROM volunteer_job_assignments"), "2020-01-06") << program->Stderr();
  PressStep(8);  // … the job, Complete…
  const NamedWindow complete = Dialog("Complete Assignment", "completeassignment.htm", "volunteers-no-complete.png");
  Press(complete, {190, 155});  // the end's field
  Key(XK_Return);               // today, without a rating
  EXPECT_TRUE(WaitForColour(complete.window, kRefused, 5s, 2)) << "no message for a completion without a rating";
  Keep(complete.window, "volunteers-18-complete-refused.png");
  // The refusal put the cursor on the rating: Recommended, then the place not kept.
  for (const KeySym key : {XK_Down, XK_Tab, XK_Tab, XK_space}) {
    Key(key);
    std::this_thread::sleep_for(200ms);
  }
  Keep(complete.window, "volunteers-19-complete.png");
  Key(XK_Tab);
  Key(XK_Return);
  EXPECT_EQ(CountSaved("volunteer_job_assignments", "Completed <> 0 AND Grade = 1 AND EndDate IS NOT NULL"), "1")
      << program->Stderr();
  EXPECT_EQ(Query(db, "SELECT NumberOfAssignments || '/' || ActiveAssignments FROM volunteer_jobs"), "0/0");
  Keep(shell, "volunteers-20-completed.png");

  // More hours through the overview's repeated recording: the volunteer found (refused first
  // with nothing chosen), 1.5 hours saved with "save and continue" cleared, which ends it.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Volunteers", std::string(BENIVO_ARTEFACTS) + "/volunteers-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteers-overview.htm", 3));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 5, "findvolunteer.htm"));
  // The volunteer search and its results page, inside one dialog: "nobody" finds no one, so OK
  // is refused there (the cursor then on Back), Back goes to the search with the words kept,
  // and "hopper" finds the volunteer, chosen at the start, whom OK takes.
  int searches = 0, results = 0;
  const auto findVolunteer = [&](const char* picture) {
    const NamedWindow pick = Dialog("Find a Volunteer", "findvolunteer.htm", "volunteers-no-find.png");
    ASSERT_TRUE(WaitForLoads(*program, "findvolunteer.htm", ++searches, 15s));
    Press(pick, {165, 149});  // the name's field
    Type("nobody");
    Key(XK_Return);
    ASSERT_TRUE(WaitForLoads(*program, "volunteerfindresults.htm", ++results, 15s)) << program->Stderr();
    Settle(1s);
    Press(pick, kOk);
    EXPECT_TRUE(WaitForColour(pick.window, kRefused, 5s, 2)) << "no message when no volunteer is chosen";
    Keep(pick.window, picture);
    Key(XK_Return);  // Back
    ASSERT_TRUE(WaitForLoads(*program, "findvolunteer.htm", ++searches, 15s)) << program->Stderr();
    Settle(1s);
    Press(pick, {165, 149});  // the name's field, "nobody" kept in it
    SelectAll();
    Type("hopper");
    Key(XK_Return);
    ASSERT_TRUE(WaitForLoads(*program, "volunteerfindresults.htm", ++results, 15s)) << program->Stderr();
    Settle(1s);
    Keep(pick.window, std::string(picture).replace(std::string(picture).find(".png"), 4, "-results.png"));
    Press(pick, kOk);
  };
  ASSERT_NO_FATAL_FAILURE(findVolunteer("volunteers-12-find-nothing-chosen.png"));
  const NamedWindow record = Dialog("Record Hours", "createvolunteerhours.htm", "volunteers-no-recording.png");
  Press(record, {194, 196});  // the hours' field
  Type("1.5");
  Press(record, {27, 308});  // "save and continue" cleared
  Keep(record.window, "volunteers-13-record-hours.png");
  Press(record, {405, 413});  // Save
  EXPECT_EQ(CountSaved("volunteer_volunteer_hours", "", "2"), "2") << program->Stderr();

  // The matchup: the job's one place is filled, so no job is open to match and the dialog says
  // so; Close ends it.
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "matchup.htm"));
  const NamedWindow matchup = Dialog("Match Volunteers and Jobs", "matchup.htm", "volunteers-no-matchup.png");
  EXPECT_TRUE(WaitForColour(matchup.window, kRefused, 5s, 2)) << "no word that no job is open";
  Keep(matchup.window, "volunteers-16-matchup.png");
  Press(matchup, kClose);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(Count("volunteer_job_assignments"), "1") << program->Stderr();

  // The volunteer's summary report: the volunteer chosen, the report shows the 4 hours.
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 7, "findvolunteer.htm", searches + 1));
  ASSERT_NO_FATAL_FAILURE(findVolunteer("volunteers-14-summary-find.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("report-show.htm"));
  Settle(2s);
  Keep(shell, "volunteers-15-summary-report.png");

  // A second job needing Cooking, required (from the title: description, project, New
  // project…, manager, start, places, status, notes, then the first skill and its "required").
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Volunteers", std::string(BENIVO_ARTEFACTS) + "/volunteers-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteers-overview.htm", 4));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 3, "job-edit.htm", 2));
  Type("Garden day");
  Tabs(9);
  Key(XK_space);
  Tabs(1);
  Key(XK_space);
  Keep(shell, "volunteers-21-job-skills.png");
  Tabs(1);
  Key(XK_Return);  // Save
  ASSERT_NO_FATAL_FAILURE(WaitForPage("job-details.htm", 2));
  EXPECT_EQ(Count("volunteer_job_skills j INNER JOIN volunteer_jobs v ON j.FKJobId = v.Id",
                  "v.Title = 'Garden day' AND j.Required <> 0"),
            "1")
      << program->Stderr();
  Keep(shell, "volunteers-22-job-needs-cooking.png");

  // The matchup for it offers the volunteer, the one with Cooking (chosen at the start): the
  // job chosen from the list (the window's first field after the side's radio buttons), then
  // Assign.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Volunteers", std::string(BENIVO_ARTEFACTS) + "/volunteers-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteers-overview.htm", 5));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 4, "matchup.htm", 2));
  const NamedWindow offer = Dialog("Match Volunteers and Jobs", "matchup.htm", "volunteers-no-matchup.png");
  Press(offer, {400, 20});
  Tabs(2);
  Key(XK_Down);
  std::this_thread::sleep_for(1500ms);
  Keep(offer.window, "volunteers-23-matchup-offers.png");
  const auto assignButton = WaitForColour(offer.window, kGo, 5s, 20);
  ASSERT_TRUE(assignButton) << "the matchup has no Assign button";
  Press(offer, {assignButton->x, assignButton->y + 6});
  EXPECT_EQ(CountSaved("volunteer_job_assignments a INNER JOIN volunteer_jobs j ON a.FKJobId = j.Id",
                       "j.Title = 'Garden day' AND a.Completed = 0"),
            "1")
      << program->Stderr();
  Keep(offer.window, "volunteers-24-matchup-assigned.png");
  Press(offer, kClose);

  // The job wizard: OK without a title is refused with the message in sight above the buttons;
  // the form scrolls down to the schedule, which starts today, with the buttons still in their
  // place, and OK saves the job with it and opens the job's page.
  ASSERT_NO_FATAL_FAILURE(PressToolbarButton("Volunteers", std::string(BENIVO_ARTEFACTS) + "/volunteers-no-button.png"));
  ASSERT_NO_FATAL_FAILURE(WaitForPage("volunteers-overview.htm", 6));
  ASSERT_NO_FATAL_FAILURE(FollowLink(kAction, 10, "addjob.htm"));
  const NamedWindow wizard = Dialog("Add a Job", "addjob.htm", "volunteers-no-wizard.png");
  const auto ok = WaitForColour(wizard.window, kGo, 5s, 20);
  ASSERT_TRUE(ok) << "the wizard has no OK button";
  Press(wizard, {ok->x, ok->y + 6});
  EXPECT_TRUE(WaitForColour(wizard.window, kRefused, 5s, 2)) << "no message for a job without a title";
  Keep(wizard.window, "volunteers-25-wizard-without-title.png");
  Type("Night shelter");  // the refusal put the cursor on the title
  // Through the form to OK, which scrolls it to its end: places, description, Cooking (its
  // "required" waits for the tick), from, until, the times, hours, interval, Monday to Sunday.
  Tabs(17);
  std::this_thread::sleep_for(500ms);
  Keep(wizard.window, "volunteers-26-wizard-schedule.png");
  Press(wizard, {ok->x, ok->y + 6});
  ASSERT_NO_FATAL_FAILURE(WaitForPage("job-details.htm", 3));
  EXPECT_EQ(Count("volunteer_jobs j INNER JOIN volunteer_job_schedules s ON s.FKJobId = j.Id",
                  "j.Title = 'Night shelter' AND j.NumberOfAssignments = 1 AND s.StartDate IS NOT NULL"),
            "1")
      << program->Stderr();
  Keep(shell, "volunteers-27-wizard-job.png");

  // Hours for that job, which nobody is assigned to: "Record hours…" (after the buttons the
  // job's state enables), the dialog's volunteer list empty, so "Find a volunteer…" lists every
  // volunteer in the dialog; OK (on the first row, chosen at the start) brings the dialog back
  // to its page under its second name with that volunteer, and the hours typed there are saved.
  const std::string state = Query(db, "SELECT State FROM volunteer_jobs WHERE Title = 'Night shelter'");
  PressStep(3 + (state == "4") + (state == "2" || state == "8"));  // Edit, Assign, [Activate], [Reopen], Record hours
  const NamedWindow jobHours = Dialog("Job Hours", "editjobhour.htm", "volunteers-no-job-hours.png");
  std::this_thread::sleep_for(1s);
  Press(jobHours, {263, 83});  // "Find a volunteer…", beside the empty list
  EXPECT_TRUE(WaitForLoads(*program, "volunteerfindresults.htm", results + 1, 15s)) << "no volunteer list\n" << program->Stderr();
  Settle(1s);
  Keep(jobHours.window, "volunteers-28-job-hours-volunteer-list.png");
  Key(XK_space);  // OK, which has the focus
  ASSERT_TRUE(WaitForLoads(*program, "dialog-edit-jobhour.htm", 1, 15s)) << "not back on the hours page\n" << program->Stderr();
  Settle(1s);
  Keep(jobHours.window, "volunteers-29-job-hours-volunteer-found.png");
  Type("3");  // the hours, which have the cursor
  Key(XK_Return);
  EXPECT_EQ(CountSaved("volunteer_volunteer_hours h INNER JOIN volunteer_jobs j ON h.FKJobId = j.Id INNER JOIN "
                       "volunteer_volunteer_info v ON h.FKDonorId = v.FKDonorId",
                       "j.Title = 'Night shelter' AND h.Hours = 3"),
            "1")
      << program->Stderr();
  Keep(shell, "volunteers-30-job-hours-recorded.png");
}

}  // namespace
}  // namespace volunteers::addin::testdesktop
