// The add-in's views on this build's back end: a look-up by key through each view reaches the
// base tables by their keys (the plan shows no scan of them), and on the Jet engine the LEFT
// JOIN views give the same rows as the RIGHT JOIN forms they stand for.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "volunteers_fixture.h"

namespace volunteers {
namespace {

class ViewsTest : public testing::VolunteersDb {
 protected:
  void SetUp() override {
    VolunteersDb::SetUp();
    // A few rows in every table the views read, so that the plans are those of real data.
    for (int k = 0; k < 3; ++k) {
      const std::int32_t donor = Profile("Volunteer " + std::to_string(k), k ? 7 : 0, k != 2);
      const std::int32_t job = Job("Job " + std::to_string(k), 2);
      Sql("INSERT INTO volunteer_job_assignments (FKJobId, FKDonorId, Completed, EndDate, Notes) VALUES (" +
          std::to_string(job) + ", " + std::to_string(donor) + ", 0, " + Date(39512 + k) + ", '')");
      Sql("INSERT INTO volunteer_volunteer_hours (FKDonorId, FKJobId, Hours) VALUES (" + std::to_string(donor) + ", " +
          std::to_string(job) + ", 2)");
    }
    Sql("UPDATE volunteer_volunteer_info SET FKManagerId = (SELECT MIN(id) FROM donor_donors)");
    Sql("INSERT INTO volunteer_jobs (Title, NumberOfAssignments) VALUES ('No assignments', 0)");
  }
};

TEST_F(ViewsTest, AKeyLookUpThroughEachViewUsesTheKeys) {
  // The base tables, and the names the views give them; a plan that scans one of them (a whole
  // index included) is a look-up that did not use the key.
  const std::vector<std::string> tables = {"volunteer_volunteer_info", "donor_donors", "volunteer_jobs",
                                           "volunteer_job_assignments", "volunteer_volunteer_hours",
                                           "vvi", "dd", "pm", "vj", "vh", "a"};
  for (const char* query : {"SELECT * FROM vw_volunteer_profiles WHERE FKDonorId = 2",
                            "SELECT * FROM vw_volunteer_jobs WHERE Id = 2",
                            "SELECT * FROM vw_volunteer_hours_info WHERE FKDonorId = 2"}) {
    const auto plan = Plan(query);
    std::string text;
    bool scans = false;
    for (const std::string& line : plan) {
      text += line + "\n";
      ASSERT_EQ(line.find("cannot plan"), std::string::npos) << line;
    }
    for (const std::string& table : tables) scans = scans || ScansWhole(plan, table);
    EXPECT_FALSE(plan.empty()) << query;
    EXPECT_FALSE(scans) << query << "\n" << text;
  }
}

#ifndef BV_HAS_PG
TEST_F(ViewsTest, TheLeftJoinViewsGiveTheRowsOfTheRightJoinForms) {
  // The forms the views stand for, with the outer side written as a RIGHT JOIN (SQLite has it),
  // read straight from the file, against the views read through the document.
  Sql("INSERT INTO volunteer_volunteer_info (FKDonorId, FKManagerId) VALUES (9999, 9998)");  // no donor rows
  const std::pair<std::string, std::string> forms[] = {
      {"SELECT FKDonorId, Display, Manager FROM vw_volunteer_profiles ORDER BY FKDonorId",
       "SELECT vvi.FKDonorId, dd.display, pm.display FROM donor_donors pm RIGHT JOIN (volunteer_volunteer_info vvi LEFT "
       "JOIN donor_donors dd ON vvi.FKDonorId = dd.id) ON pm.id = vvi.FKManagerId ORDER BY vvi.FKDonorId"},
      {"SELECT Id, IIf(EndDate Is Null, 1, 0) FROM vw_volunteer_jobs ORDER BY Id",
       "SELECT vj.Id, vjs.EndDate IS NULL FROM volunteer_jobs vj INNER JOIN (SELECT volunteer_jobs.Id AS Id, "
       "MAX(volunteer_job_assignments.EndDate) AS EndDate FROM volunteer_job_assignments RIGHT JOIN volunteer_jobs ON "
       "volunteer_job_assignments.FKJobId = volunteer_jobs.Id GROUP BY volunteer_jobs.Id) vjs ON vj.Id = vjs.Id ORDER BY "
       "vj.Id"},
  };
  sqlite3* db = nullptr;
  sqlite3_open(jetPath.c_str(), &db);
  for (const auto& [view, form] : forms) {
    std::vector<std::vector<std::string>> expected;
    char* error = nullptr;
    sqlite3_exec(
        db, form.c_str(),
        [](void* out, int n, char** values, char**) {
          auto& rows = *static_cast<std::vector<std::vector<std::string>>*>(out);
          rows.emplace_back();
          for (int i = 0; i < n; ++i) rows.back().push_back(values[i] ? values[i] : "NULL");
          return 0;
        },
        &expected, &error);
    ASSERT_EQ(error, nullptr) << error;
    EXPECT_GE(expected.size(), 4u);
    EXPECT_EQ(Rows(view), expected) << view;
  }
  sqlite3_close(db);
}
#endif

}  // namespace
}  // namespace volunteers
