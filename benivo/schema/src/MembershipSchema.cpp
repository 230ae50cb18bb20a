// The memberships module's schema as the step to schema 30 and new databases install it: the
// four membership lists (statuses, benefits, levels, programs), the levels' benefits, the
// memberships table and the two membership views, in both dialects.
#include "schema/MembershipSchema.h"

#include <string>
#include <vector>

#include "com/variant.h"
#include "schema/KeyedTable.h"
#include "schema/ViewSql.h"

namespace benivo::schema {

namespace {

// Builds the SQL for the membership tables and views as strings; nothing here executes them.
// NumberColumn and MembershipList supply the parts that the list definitions share, and
// MembershipLists assembles the four definitions. MembershipSchemaStatements picks those lists by
// index, so their order is an agreement between the two functions. It puts the views last, since
// they read the tables created before them. The index on the gifts' membership key is a separate
// statement that callers add themselves.
ListColumn NumberColumn(const char* name, ColumnPlace place, bool money = false) {
  return {name, name, money ? "[money] NULL" : "[int] NULL", money ? "CURRENCY DEFAULT 0" : "INT DEFAULT 0", "((0))", place};
}

// Gives a list the settings all four share. The table name goes into both the list and its
// registration, because the first names the table to create and the second the donor_lists row.
// Callers add columns and seed rows to the result. Under the new catalogue, the special flag and
// the module id set here are not written.
LookupList MembershipList(const char* table, const char* key, const char* display, const char* description) {
  LookupList list;
  list.table = table;
  ListRegistration r;
  r.displayName = display;
  r.key = key;
  r.description = description;
  r.table = table;
  r.special = true;
  r.moduleId = "memberships";
  list.registration = r;
  return list;
}

// Each entry gives the name, the server definition, the file definition and the server default.
// Dates have no default in either dialect, so an unset date stays Null, while numbers and money
// start at 0. The vector is filled during static initialisation, so another source file's static
// initialiser must not depend on MembershipsTableStatements.
const std::vector<KeyedColumn> kMembershipColumns = {
    {"FKDonorId", "[int] NULL", "INT DEFAULT 0", "((0))"},
    {"FKMembershipProgram", "[int] NULL", "INT DEFAULT 0", "((0))"},
    {"FKMembershipLevel", "[int] NULL", "INT DEFAULT 0", "((0))"},
    {"Dues", "[money] NULL", "CURRENCY DEFAULT 0", "((0))"},
    {"DuesPaid", "[money] NULL", "CURRENCY DEFAULT 0", "((0))"},
    {"StartDate", "[datetime] NULL", "DATETIME", ""},
    {"ExpireDate", "[datetime] NULL", "DATETIME", ""},
    {"InactiveDate", "[datetime] NULL", "DATETIME", ""},
    {"BenefitSent", "[datetime] NULL", "DATETIME", ""},
    {"StatusChangeDate", "[datetime] NULL", "DATETIME", ""},
    {"FKMembershipStatus", "[int] NULL", "INT DEFAULT 0", "((0))"},
    {"MembershipType", "[int] NULL", "INT DEFAULT 0", "((0))"},
    {"Notes", "[ntext] NULL", "MEMO WITH COMPRESSION NOT NULL DEFAULT \"\"", "('')"},
    {"createUser", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"createDate", "[datetime] NULL", "DATETIME", ""},
    {"lastUpdateUser", "int NULL", "INT NULL DEFAULT 0", "((0))"},
    {"lastUpdateDate", "[datetime] NULL", "DATETIME", ""},
    {"FromMembershipId", "[int] NULL", "INT DEFAULT 0", "((0))"},
};

}  // namespace

// Keep the order statuses, benefits, levels, programs: MembershipSchemaStatements reads them as
// elements 0 to 3.
std::vector<LookupList> MembershipLists() {
  std::vector<LookupList> lists;
  auto statuses = MembershipList("donor_list_membership_statuses", "membershipstatus", "Membership Statuses",
                                 "The status of each membership");
  // MembershipsView selects this column as statustype, so renaming it means changing the view too.
  statuses.extraColumns = {{"statustype", "StatusType", "[int] NULL", "INT DEFAULT 0", "((0))", ColumnPlace::AfterVisible}};
  const char* names[] = {"Active", "Pending", "Inactive"};
  // The loop index gives both the order and the status type: Pending, at index 1, gets order 2 and
  // type 2. All three rows are written as default and visible. In the newly created table their
  // ids also run from 1 to 3.
  for (std::int32_t i = 0; i < 3; ++i) statuses.seedRows.push_back({names[i], true, i + 1, true, {com::Variant(i + 1)}});
  lists.push_back(statuses);
  auto benefits = MembershipList("donor_list_membership_benefits", "membershipbenefit", "Membership Benefits",
                                 "The benefits of membership");
  // Cost stands after the description, unlike the extra columns of the levels and programs, which
  // follow the value.
  benefits.extraColumns = {{"cost", "Cost", "[money] NULL", "CURRENCY DEFAULT 0", "((0))", ColumnPlace::AfterDescription}};
  lists.push_back(benefits);
  // Two levels may share a name: the value index is not unique; the program key is indexed.
  auto levels = MembershipList("donor_list_membership_levels", "membershiplevel", "Membership Levels", "Levels of membership");
  // Start is a whole number here, not a date. FKProgram ties a level to its program, and both
  // views depend on these columns or on the level's value.
  levels.extraColumns = {NumberColumn("FKProgram", ColumnPlace::AfterValue), NumberColumn("Dues", ColumnPlace::AfterValue, true),
                         NumberColumn("Units", ColumnPlace::AfterValue), NumberColumn("Duration", ColumnPlace::AfterValue),
                         NumberColumn("Start", ColumnPlace::AfterValue)};
  levels.uniqueValue = false;
  levels.furtherIndexes = {"FKProgram"};
  // The registration can be reached without a check because MembershipList always sets one.
  levels.registration->readOnly = true;
  lists.push_back(levels);
  auto programs = MembershipList("donor_list_membership_programs", "membershipprogram", "Membership Programs", "Memberships");
  // These keys are plain integers defaulting to 0. No foreign key is declared, so the database
  // itself does not stop a program from naming a fund that does not exist.
  programs.extraColumns = {NumberColumn("FKFund", ColumnPlace::AfterValue), NumberColumn("FKCampaign", ColumnPlace::AfterValue),
                           NumberColumn("FKAppeal", ColumnPlace::AfterValue)};
  lists.push_back(programs);
  return lists;
}

// Links benefits to levels, one row for each pair. The table has no value column and so does not
// follow the lookup-list layout. It is written out here, and no donor_lists row is made for it.
std::vector<std::string> LevelBenefitsStatements(const Target& target) {
  const std::string t = "donor_list_membership_level_benefits";
  if (!target.server)
    return {"DROP TABLE " + t,
            "CREATE TABLE " + t + " (Id IDENTITY(1,1), [FKBenefit] INT DEFAULT 0, [FKLevel] INT DEFAULT 0, CONSTRAINT "
            "MultiConstraint PRIMARY KEY(Id) )"};
  std::vector<std::string> out = {
      "DROP TABLE " + t,
      "CREATE TABLE [dbo].[" + t + "]([id] [int] IDENTITY(1,1) NOT NULL, [FKBenefit] [int] NULL, [FKLevel] [int] NULL, "
      "CONSTRAINT [aaaaa" + t + "_PK] PRIMARY KEY CLUSTERED ([id] Asc))"};
  // As in the lookup lists, the server's defaults are separate statements, while the file's CREATE
  // TABLE carries its own.
  for (const char* column : {"FKBenefit", "FKLevel"})
    out.push_back("ALTER TABLE [dbo].[" + t + "] ADD  DEFAULT ((0)) FOR [" + column + "]");
  return out;
}

std::vector<std::string> MembershipsTableStatements(const Target& target) {
  // Every name in the second list is also a column in kMembershipColumns; rename them in both
  // places.
  return KeyedTableStatements(target, "donor_memberships", kMembershipColumns,
                              {"FKDonorId", "FKMembershipProgram", "FKMembershipLevel", "FKMembershipStatus",
                               "MembershipType", "StartDate", "ExpireDate", "InactiveDate", "Dues", "DuesPaid"});
}

// One row per membership whose program, level, status and donor exist, with the money of the
// gifts linked to it. The display's separator before the date is two blanks on the server and
// one on a file; an unknown membership type shows Null there and the empty text here.
std::string MembershipsView(bool server) {
  const ViewSql v{server};
  const std::string m = v.T("donor_memberships"), p = v.T("donor_list_membership_programs"),
                    l = v.T("donor_list_membership_levels"), st = v.T("donor_list_membership_statuses");
  // All three gift subqueries start from this text. It ends inside a WHERE, so each can add its
  // conditions with AND. Deleted gifts are left out, and so are gifts whose membership key is 0 or
  // Null, since a comparison with Null is not true.
  const std::string gifts = " FROM " + v.T("donor_gifts_payments") + " dgp INNER JOIN " + v.T("donor_gifts") +
                            " dg ON dg.id = dgp.giftId WHERE dg.deleted = 0 AND dg.FKMembershipId <> 0";
  // Money received: only payments with a valid actual date count. With dated payments of 50 and 30
  // and an undated one of 20, the sum is 80, the count 2, the largest 50 and the average 40.
  // Grouping by membership keeps the later join from multiplying memberships.
  const std::string gg = "(SELECT dg.FKMembershipId, Sum(dgp.actualAmount) AS DonationDuesPaid, Count(dgp.id) AS "
                         "numberDonations, Max(dgp.actualAmount) AS largestDonation, Avg(dgp.actualAmount) AS "
                         "averageDonation" + gifts + " AND IsDate(dgp.actualDate) <> 0 GROUP BY dg.FKMembershipId) gg";
  // Money pledged: this sums the expected amounts of all payments on pledge gifts, paid or not.
  const std::string gp = "(SELECT dg.FKMembershipId, Sum(dgp.expectedAmount) AS totalPledged, Min(" + v.PaymentDate("dgp") +
                         ") AS firstPledgePayment, Max(" + v.PaymentDate("dgp") + ") AS lastPledgePayment" + gifts +
                         " AND dg.pledge <> 0 GROUP BY dg.FKMembershipId) gp";
  // The earliest expected date among unpaid pledge payments, which may already lie in the past. It
  // needs its own subquery because gp also counts the paid ones.
  const std::string gpd = "(SELECT dg.FKMembershipId, Min(dgp.expectedDate) AS nextPaymentDue" + gifts +
                          " AND dg.pledge <> 0 AND IsDate(dgp.actualDate) = 0 GROUP BY dg.FKMembershipId) gpd";
  // YEAR, MONTH and DAY return numbers. On the server they are cast first, because a + between a
  // number and text there means addition and would try to convert the text.
  auto part = [&](const char* f) {
    return server ? std::string("CAST(") + f + "(" + m + ".StartDate) AS varchar)" : std::string(f) + "(" + m + ".StartDate)";
  };
  const std::string j = v.Join();
  // Month and day are not padded: program Museum, level Gold and a start on 5 March 2024 read
  // "Museum - Gold", the separator, then "2024-3-5".
  const std::string display = p + ".[value]" + j + "' - '" + j + l + ".[value]" + j + (server ? "'  '" : "' '") + j +
                              part("YEAR") + j + "'-'" + j + part("MONTH") + j + "'-'" + j + part("DAY");
  const std::string type = m + ".MembershipType";
  const std::string typeDisplay =
      server ? "CASE " + type + " WHEN 1 THEN 'New' WHEN 2 THEN 'Renewal' WHEN 3 THEN 'Upgrade' WHEN 4 THEN 'Downgrade' END"
             : "IIf(" + type + "=1,'New',IIf(" + type + "=2,'Renewal',IIf(" + type + "=3,'Upgrade',IIf(" + type +
                   "=4,'Downgrade',''))))";
  // The gift figures go through v.Zero because a membership without gifts finds no row in the
  // left-joined subqueries; the payment dates are passed on as they are. With dues of 100,
  // DuesPaid of 20 and 50 from gifts, TotalDuesPaid is 70 and OutstandingDues 30. With 90 from
  // gifts, OutstandingDues is -10, so an overpayment shows as a negative amount.
  SelectList s;
  s.As(m + ".id", "MembershipId")
      .Of(m, {"FKDonorId", "FKMembershipProgram", "FKMembershipLevel", "DuesPaid", "StartDate", "ExpireDate", "InactiveDate",
              "BenefitSent", "StatusChangeDate", "FKMembershipStatus", "MembershipType", "Notes", "createUser", "createDate",
              "lastUpdateUser", "lastUpdateDate"})
      .As(display, "MembershipDisplay")
      .As(p + ".[value]", "MembershipProgramDisplay")
      .As(l + ".[value]", "MembershipLevelDisplay")
      .As(st + ".[value]", "MembershipStatusDisplay")
      .As(st + ".statustype", "statustype")
      .As(typeDisplay, "MembershipTypeDisplay")
      .As(m + ".Dues", "Dues")
      .As("dd.display", "DonorName")
      .As(v.Zero("gg.numberDonations"), "MembershipNumberDonations")
      .As(v.Zero("gg.largestDonation"), "MembershipLargestDonation")
      .As(v.Zero("gg.averageDonation"), "MembershipAverageDonation")
      .As(v.Zero("gp.totalPledged"), "MembershipTotalPledged")
      .As("gpd.nextPaymentDue", "MembershipNextPaymentDue")
      .As("gp.firstPledgePayment", "MembershipFirstPledgePayment")
      .As("gp.lastPledgePayment", "MembershipLastPledgePayment")
      .As(v.Zero("gg.DonationDuesPaid"), "DonationDuesPaid")
      .As(v.Zero("gg.DonationDuesPaid") + " + " + m + ".DuesPaid", "TotalDuesPaid")
      .As(m + ".Dues - (" + v.Zero("gg.DonationDuesPaid") + " + " + m + ".DuesPaid)", "OutstandingDues")
      .As(m + ".FromMembershipId", "FromMembershipId");
  // The inner joins decide which memberships appear. A program, level or status key left at its
  // default of 0 matches no list row, as the identities start at 1, and hides the membership. The
  // left joins to gg, gp and gpd never remove one.
  FromClause from(v, m);
  from.Inner(p, m + ".FKMembershipProgram = " + p + ".id")
      .Inner(l, m + ".FKMembershipLevel = " + l + ".id")
      .Inner(st, m + ".FKMembershipStatus = " + st + ".id")
      .Inner(v.T("donor_donors") + " dd", "dd.id = " + m + ".FKDonorId")
      .Left(gg, m + ".id = gg.FKMembershipId")
      .Left(gp, m + ".id = gp.FKMembershipId")
      .Left(gpd, m + ".id = gpd.FKMembershipId");
  return v.Create("vw_donor_memberships") + "SELECT " + s.Text() + " FROM " + from.Text() + v.End();
}

// One row per level whose program exists, the program's name in front.
std::string MembershipLevelsView(bool server) {
  const ViewSql v{server};
  const std::string p = v.T("donor_list_membership_programs"), l = v.T("donor_list_membership_levels");
  SelectList s;
  s.As(p + ".[value]" + v.Join() + "' - '" + v.Join() + l + ".[value]", "Display")
      .Of(l, {"id", "[value]", "FKProgram", "dues", "units", "duration", "start", "description", "[order]", "[default]",
              "visible"})
      .As(p + ".[order]", "ProgramOrder");
  FromClause from(v, l);
  // A level whose FKProgram is still 0 has no matching program and does not appear.
  from.Inner(p, l + ".FKProgram = " + p + ".id");
  // TOP (100) PERCENT keeps every row and promises no order. Readers that need one can sort by
  // ProgramOrder and the level's own order.
  return v.Create("vw_donor_membership_levels") + (server ? "SELECT TOP (100) PERCENT " : "SELECT ") + s.Text() + " FROM " +
         from.Text() + v.End();
}

// The drops stand at positions 0 and 2, so whatever runs this list must tolerate a failed drop in
// the middle as well as at the start.
std::vector<std::string> MembershipViewsStatements(const Target& target) {
  return {"DROP VIEW vw_donor_memberships", MembershipsView(target.server), "DROP VIEW vw_donor_membership_levels",
          MembershipLevelsView(target.server)};
}

// Kept apart from the membership statements because the index belongs to donor_gifts, which this
// module does not create.
std::string GiftMembershipKeyIndexStatement(const Target& target) {
  return ColumnIndexStatement(target, "donor_gifts", "FKMembershipId");
}

std::vector<std::string> MembershipSchemaStatements(const Target& target) {
  const auto lists = MembershipLists();
  std::vector<std::string> out;
  // Takes its argument by value, so the strings can be moved out without touching the caller's
  // data.
  const auto add = [&](std::vector<std::string> statements) {
    for (auto& s : statements) out.push_back(std::move(s));
  };
  add(InstallLookupListStatements(lists[0], target));
  add(InstallLookupListStatements(lists[1], target));
  // The link table can precede the levels it refers to because it declares no foreign keys.
  add(LevelBenefitsStatements(target));
  add(InstallLookupListStatements(lists[2], target));
  add(InstallLookupListStatements(lists[3], target));
  add(MembershipsTableStatements(target));
  add(MembershipViewsStatements(target));
  return out;
}

}  // namespace benivo::schema
