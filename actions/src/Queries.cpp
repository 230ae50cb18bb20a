// The statements of the queries (see actions/Queries.h) and the rows they read.
#include "actions/Queries.h"

#include <cmath>

#include "com/convert.h"
#include "com/error.h"
#include "host.h"
#include "procedures/common.h"

namespace actions::queries {

namespace {

using benivo::modCommon::VToSQL;

// Criteria arrive as Variants that may hold a reference, so these helpers dereference before they
// convert. Going through ToInt32 also means that only digits and a sign can reach the SQL text,
// whatever type the caller put in.
std::string Num(const com::Variant& v) { return std::to_string(v.Deref().ToInt32()); }
// The value is turned into a date before VToSQL writes it, so the literal has the date form even
// when the criterion was given as another type.
std::string DateLit(const com::Variant& v) { return VToSQL(com::Variant(v.Deref().ToDate()), benivo::icDATE); }
// The criteria's Boolean as the dialect's literal (-1 or 0 on Jet, 1 or 0 on SQL Server).
std::string BoolLit(const com::Variant& v) { return VToSQL(com::Variant(v.Deref().ToBool()), benivo::icBOOLEAN); }
// A criterion counts as given unless it is Empty or a left-out argument. Zero and False do count:
// a UserId of 0 adds a condition, an untouched UserId adds none.
bool Set(const com::Variant& v) { return !v.Deref().IsEmpty() && !v.Deref().IsMissing(); }

// A LIKE pattern of user text: "*" stands for any run, and "%" and "_" keep their meaning as
// wildcards. A "[" matches itself: left as typed it would open a character list, which Jet
// refuses as an invalid pattern when the list is not closed.
std::string Pattern(const std::string& text, bool around) {
  // Built character by character, then quoted by VToSQL as a whole. For example, the text a*[b
  // with around set becomes %a%[[]b% before quoting. Without around the pattern has to match the
  // whole column, unless the user typed wildcards.
  std::string p;
  for (char ch : text) {
    if (ch == '[') p += "[[]";
    else if (ch == '*') p += '%';
    else p += ch;
  }
  if (around) p = "%" + p + "%";
  return VToSQL(com::Variant(p), benivo::icSTRING);
}

// The alternatives of a flag set over `column`; nothing when the set holds none of 1, 2, 4, 8.
std::string FlagGroup(const std::string& column, const com::Variant& v) {
  // Only the four lowest flags are looked at. A value of 5 on actionState gives (actionState = 1
  // OR actionState = 4); a value of 0 or 16 gives an empty string, which Conditions::Add drops, so
  // the criterion then filters nothing.
  const std::int32_t flags = v.Deref().ToInt32();
  std::string group;
  for (std::int32_t f : {1, 2, 4, 8}) {
    if ((flags & f) == 0) continue;
    if (!group.empty()) group += " OR ";
    group += column + " = " + std::to_string(f);
  }
  // The parentheses are needed because Where joins its items with AND, which binds tighter than
  // the OR between the alternatives.
  return group.empty() ? group : "(" + group + ")";
}

// The date an action is listed under: the secondary one for the group 'Mailing', the primary one
// for the others. Jet has IIf but no CASE, hence the two spellings of the same rule. The argument
// a is the table or alias prefix with its dot.
std::string ListDate(const std::string& a, bool sqlServer) {
  return sqlServer ? "CASE WHEN " + a + "actionGroup = 'Mailing' THEN " + a + "actionDateTimeSecondary ELSE " + a +
                         "actionDateTimePrimary END"
                   : "IIf(" + a + "actionGroup = 'Mailing', " + a + "actionDateTimeSecondary, " + a +
                         "actionDateTimePrimary)";
}

// Collects the conditions of one statement in the order they are added. An item that contains OR
// at its top level has to bring its own parentheses, since Where puts nothing around the items.
struct Conditions {
  std::vector<std::string> items;
  // Empty conditions are skipped here, so callers can pass the result of FlagGroup without testing
  // it.
  void Add(std::string c) {
    if (!c.empty()) items.push_back(std::move(c));
  }
  // The first item is introduced by WHERE and each later one by AND: two items give " WHERE x = 1
  // AND y = 2". With no items the result is empty, and the statement stays valid without a WHERE
  // clause.
  std::string Where() const {
    std::string w;
    for (const auto& c : items) w += (w.empty() ? " WHERE " : " AND ") + c;
    return w;
  }
};

// The conditions the criteria fields ActionId … AssignmentState name, on the columns of
// `a` (the action's) and `s` (the assignment's).
void CommonConditions(Conditions& w, const ActionCriteria& c, const std::string& a, const std::string& s) {
  // Each condition is added only when its criterion is set, so an untouched criteria object
  // restricts nothing here.
  if (Set(c.ActionId)) w.Add(a + "actionId = " + Num(c.ActionId));
  if (Set(c.AssignmentId)) w.Add(s + "assignId = " + Num(c.AssignmentId));
  // The range is half open: LoDateTime itself is included, HiDateTime is not. To cover a whole
  // day, pass its midnight and the midnight of the next day; adjoining ranges then share no
  // action.
  if (Set(c.LoDateTime)) w.Add(a + "actionDateTimePrimary >= " + DateLit(c.LoDateTime));
  if (Set(c.HiDateTime)) w.Add(a + "actionDateTimePrimary < " + DateLit(c.HiDateTime));
  if (Set(c.Sensitivity)) w.Add(a + "actionSensitivity = " + Num(c.Sensitivity));
  if (Set(c.ActionType)) w.Add(FlagGroup(a + "actionType", c.ActionType));
  if (Set(c.ActionState)) w.Add(FlagGroup(a + "actionState", c.ActionState));
  if (Set(c.AssignmentState)) w.Add(FlagGroup(s + "assignState", c.AssignmentState));
}

void TextConditions(Conditions& w, const ActionCriteria& c, const std::string& a, const std::string& s) {
  // Compared with zero and not with a literal for true, because true is stored as -1 on Jet and as
  // 1 on SQL Server. The test <> 0 fits both.
  if (Set(c.WasNotified)) w.Add(s + "assignWasNotified" + (c.WasNotified.Deref().ToBool() ? " <> 0" : " = 0"));
  // The group is matched as a whole, though wildcards in it still work. The search text below may
  // stand anywhere in the title or the body.
  if (Set(c.Group)) w.Add(a + "actionGroup LIKE " + Pattern(c.Group.Deref().ToString(), false));
  if (Set(c.SearchString)) {
    const std::string p = Pattern(c.SearchString.Deref().ToString(), true);
    w.Add("(" + a + "actionTitle LIKE " + p + " OR " + a + "actionBody LIKE " + p + ")");
  }
}

// The builder of the two entity queries.
std::string Build(const std::string& head, Conditions w, const ActionCriteria* c, const std::string& a,
                  const std::string& s, Dialect d) {
  // The callers put their own scope (user, entity, grant and so on) into w beforehand; the
  // criteria only narrow it further. With a null c that scope and the state test below are all
  // that filter the rows. EntityId, UserId, IsUser, GrantId, PaymentId and ReminderDue are not
  // read here: the two entity queries take their ids as separate arguments.
  if (c) {
    CommonConditions(w, *c, a, s);
    if (Set(c->Owner)) w.Add(a + "actionOwner = " + Num(c->Owner));
    TextConditions(w, *c, a, s);
  }
  // State 16 is the one that AssignmentsSql leaves out unless includeDeleted is set. The entity
  // queries have no such switch and drop it every time.
  w.Add(a + "actionState <> 16");
  // The action id as second key gives actions with the same list date a fixed order, which also
  // decides which actions come first when the head has a TOP clause.
  return head + w.Where() + " ORDER BY " + ListDate(a, d.sqlServer) + " ASC, " + a + "actionId ASC";
}

// Zero and negative numbers mean no limit. The limit counts joined rows and not actions: with
// MaxRows = 10, an action that has three matching assignments uses up three of the ten.
std::string Top(const ActionCriteria* c) {
  if (!c || !Set(c->MaxRows)) return "";
  const std::int32_t n = c->MaxRows.Deref().ToInt32();
  return n > 0 ? "TOP " + std::to_string(n) + " " : "";
}

// ByUserSql selects these columns twice, once from each side of its join, and gives them a prefix.
// A name that kByUser reads has to be in this list, or the row will lack that column.
constexpr const char* kAssignColumns[] = {"assignId",          "assignFKActionId", "assignState",    "assignFKEntityId",
                                          "assignIsUser",      "assignWasNotified", "assignReminder", "assignLastState"};

}  // namespace

// Gives one row per assignment, with the columns of its action beside it. A null c means no
// criteria, and *conflicts is then left untouched, so the caller has to set it beforehand, as
// GetAssignments does. The pointer itself may be null when the count is of no interest.
std::string AssignmentsSql(const ActionCriteria* c, const std::string& sortDirection, bool includeDeleted, Dialect d,
                           int* conflicts) {
  const std::string a = "actions_actions.", s = "actions_assignments.";
  Conditions w;
  if (c) {
    CommonConditions(w, *c, a, s);
    // Fields that exclude each other: each set one is reported, and every condition still stands.
    const int exclusive = int(Set(c->EntityId)) + int(Set(c->UserId)) + int(Set(c->IsUser));
    // The count is 0, 2 or 3, never 1, since a single field is no conflict.
    if (conflicts) *conflicts = exclusive > 1 ? exclusive : 0;
    // Entities and users share the column assignFKEntityId, and assignIsUser tells which of the
    // two the number means. Without that test, donor 5 and user 5 would be mixed up. When EntityId
    // and UserId are both set, the two tests contradict each other and no row is found.
    if (Set(c->EntityId)) w.Add(s + "assignIsUser = 0 AND " + s + "assignFKEntityId = " + Num(c->EntityId));
    if (Set(c->UserId)) w.Add(s + "assignIsUser <> 0 AND " + s + "assignFKEntityId = " + Num(c->UserId));
    if (Set(c->IsUser)) {
      std::string cond = s + "assignIsUser = " + BoolLit(c->IsUser);
      // This widens the IsUser test to rows of actions that have no assignment to a non-user at
      // all. The subquery needs its own alias, noDonor, because the outer statement already uses
      // the table actions_assignments. The outer parentheses keep the OR together among the AND
      // items.
      if (Set(c->IncludeNoDonor))
        cond = "(" + cond +
               " OR NOT EXISTS (SELECT noDonor.assignId FROM actions_assignments AS noDonor WHERE "
               "noDonor.assignFKActionId = actions_actions.actionId AND noDonor.assignIsUser = 0))";
      w.Add(cond);
    }
    if (Set(c->Owner)) w.Add(a + "actionOwner = " + Num(c->Owner));
    TextConditions(w, *c, a, s);
    if (Set(c->GrantId)) w.Add(a + "actionFKGrantId = " + Num(c->GrantId));
    if (Set(c->PaymentId)) w.Add(a + "actionFKPaymentId = " + Num(c->PaymentId));
    // A reminder is due when it has not been notified yet, has a time, and that time is at or
    // before the given one. Assignee::Save sets assignWasNotified back to false, so a saved
    // assignment can become due again.
    if (Set(c->ReminderDue))
      w.Add(s + "assignWasNotified = 0 AND " + s + "assignReminder IS NOT NULL AND " + s + "assignReminder <= " +
            DateLit(c->ReminderDue));
  }
  // Without the grants module, only actions that belong to no grant are listed; those store 0 as
  // their grant. If GrantId asks for another number at the same time, the result is empty.
  if (!d.grantsLoaded) w.Add(a + "actionFKGrantId = 0");
  if (!includeDeleted) w.Add(a + "actionState <> 16");
  // "DESC" in any case is written as given; anything else sorts ascending.
  std::string upper = sortDirection;
  // The cast to unsigned char is required: toupper has undefined behaviour for negative values,
  // which a plain char can hold.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The caller's text gets into the statement only when it spells DESC in some mix of cases;
  // otherwise the constant ASC is used. The direction applies to both sort keys, so a descending
  // list is the ascending one in reverse as far as actions go.
  const std::string dir = upper == "DESC" ? sortDirection : "ASC";
  return "SELECT * FROM actions_actions INNER JOIN actions_assignments ON actions_actions.actionId = "
         "actions_assignments.assignFKActionId" +
         w.Where() + " ORDER BY " + ListDate(a, d.sqlServer) + " " + dir + ", " + a + "actionId " + dir;
}

// Lists what is assigned along with a user. The alias users is the user's own assignment; from
// there the join goes to the action and back to its assignments under their plain table name. An
// action with user 3 and donors 10 and 11 gives user 3 two rows, one for each donor.
std::string ByUserSql(const com::Variant& userId, const ActionCriteria* c, Dialect d) {
  std::string head = "SELECT " + Top(c);
  // Both sides of the join come from the same table, so equal column names have to be told apart
  // by prefix. For example, users_assignFKEntityId is the user, and
  // actions_assignments_assignFKEntityId is the record the action is about.
  for (const char* col : kAssignColumns) head += std::string("users.") + col + " AS users_" + col + ", ";
  for (const char* col : kAssignColumns)
    head += std::string("actions_assignments.") + col + " AS actions_assignments_" + col + ", ";
  head +=
      "actions_actions.* FROM actions_assignments AS users LEFT JOIN (actions_actions LEFT JOIN actions_assignments ON "
      "actions_actions.actionId = actions_assignments.assignFKActionId) ON users.assignFKActionId = "
      "actions_actions.actionId";
  Conditions w;
  w.Add("users.assignIsUser <> 0");
  // Normally only assignments to non-users are paired with the user. An action without any would
  // then vanish from the list, so the NOT EXISTS branch lets its user assignments through instead.
  w.Add(
      "(actions_assignments.assignIsUser = 0 OR NOT EXISTS (SELECT innerass.assignId FROM actions_assignments AS "
      "innerass WHERE innerass.assignFKActionId = actions_actions.actionId AND innerass.assignIsUser = 0))");
  // With no user given, the assignments of all users are listed. The same donor assignment then
  // appears once for each user of its action.
  if (Set(userId)) w.Add("users.assignFKEntityId = " + Num(userId));
  if (!d.grantsLoaded) w.Add("actions_actions.actionFKGrantId = 0");
  // The criteria are applied to actions_assignments, not to users: AssignmentState, for example,
  // tests the state of the listed assignment and not that of the user's own.
  return Build(head, std::move(w), c, "actions_actions.", "actions_assignments.", d);
}

// Lists assignments to non-users, each with one user of the same action. Joins and renamed columns
// are put into a derived table, mainquery, so that the outer WHERE and ORDER BY can address
// action, assignment and gift columns with a single prefix.
std::string ByEntitySql(const com::Variant& entityId, const ActionCriteria* c, const com::Variant& grantId,
                        const com::Variant& paymentId, const com::Variant& giftId, Dialect d) {
  // The payments table is joined only when a gift is asked for. The column, the extra parenthesis
  // and the join all depend on this one flag and have to change together, or the brackets no
  // longer match.
  const bool gift = Set(giftId);
  std::string inner =
      "SELECT actions_assignments.assignFKEntityId AS entityId, Users.UserId AS userId, actions_actions.*, "
      "actions_assignments.*";
  if (gift) inner += ", donor_gifts_payments.GiftId AS GiftId";
  // The grouped subquery picks the lowest user id of each action, so an action with users 7 and 4
  // shows user 4. Joining the user rows directly would repeat each entity row once for every user.
  // The LEFT JOIN keeps actions that have no user.
  inner += std::string(" FROM ") + (gift ? "(" : "") +
           "(actions_assignments LEFT JOIN (SELECT aa.assignFKActionId, MIN(aa.assignFKEntityId) AS UserId FROM "
           "actions_assignments AS aa WHERE aa.assignIsUser <> 0 GROUP BY aa.assignFKActionId) AS Users ON "
           "actions_assignments.assignFKActionId = Users.assignFKActionId) INNER JOIN actions_actions ON "
           "actions_assignments.assignFKActionId = actions_actions.actionId";
  if (gift) inner += ") LEFT JOIN donor_gifts_payments ON actions_actions.actionFKPaymentId = donor_gifts_payments.Id";
  inner += " WHERE actions_assignments.assignIsUser = 0";
  const std::string m = "mainquery.";
  Conditions w;
  if (Set(entityId)) w.Add(m + "assignFKEntityId = " + Num(entityId));
  if (Set(grantId)) w.Add(m + "actionFKGrantId = " + Num(grantId));
  if (Set(paymentId)) w.Add(m + "actionFKPaymentId = " + Num(paymentId));
  // This is tested outside the derived table. Although the payments are attached by a LEFT JOIN,
  // an action without a matching payment has a null GiftId there and is dropped.
  if (gift) w.Add(m + "GiftId = " + Num(giftId));
  if (!d.grantsLoaded) w.Add(m + "actionFKGrantId = 0");
  // The prefix m is passed for both the action and the assignment columns, because mainquery holds
  // the two side by side.
  return Build("SELECT " + Top(c) + "* FROM (" + inner + ") AS mainquery", std::move(w), c, m, m, d);
}

// Gives one row per action with the number of its assignments. The conditions act before the
// grouping, so entityCount counts only the assignments that passed: with IsUser = False it is the
// number of non-users. An action with no matching assignment gets no row.
std::string ActionsSql(const ActionCriteria* c, Dialect d) {
  const std::string a = "actions_actions.", s = "actions_assignments.";
  Conditions w;
  if (c) {
    if (Set(c->ActionId)) w.Add(a + "actionId = " + Num(c->ActionId));
    if (Set(c->LoDateTime)) w.Add(a + "actionDateTimePrimary >= " + DateLit(c->LoDateTime));
    if (Set(c->HiDateTime)) w.Add(a + "actionDateTimePrimary < " + DateLit(c->HiDateTime));
    if (Set(c->Sensitivity)) w.Add(a + "actionSensitivity = " + Num(c->Sensitivity));
    if (Set(c->ActionType)) w.Add(FlagGroup(a + "actionType", c->ActionType));
    if (Set(c->ActionState)) w.Add(FlagGroup(a + "actionState", c->ActionState));
    if (Set(c->IsUser)) w.Add(s + "assignIsUser = " + BoolLit(c->IsUser));
    if (Set(c->Group)) w.Add(a + "actionGroup LIKE " + Pattern(c->Group.Deref().ToString(), false));
    // The number is compared in user and non-user rows alike; set IsUser as well to narrow it to
    // one kind.
    if (Set(c->EntityId)) w.Add(s + "assignFKEntityId = " + Num(c->EntityId));
  }
  w.Add(a + "actionState <> 16");
  // Each column selected without an aggregate has to appear in this list. A column added to
  // columns or tail therefore has to be added here too, or the engine refuses the statement.
  const std::string groupBy =
      " GROUP BY actions_actions.actionId, actions_actions.actionType, actions_actions.actionState, "
      "actions_actions.actionGroup, actions_actions.actionDateTimePrimary, actions_actions.actionDateTimeSecondary, "
      "actions_actions.actionSensitivity, actions_actions.actionTitle, actions_actions.actionOwner, "
      "actions_actions.actionLastState";
  const std::string columns =
      "actions_actions.actionId, actions_actions.actionType, actions_actions.actionState, actions_actions.actionGroup, "
      "actions_actions.actionDateTimePrimary, actions_actions.actionDateTimeSecondary, "
      "actions_actions.actionSensitivity, actions_actions.actionTitle, ";
  const std::string tail =
      "actions_actions.actionOwner, actions_actions.actionLastState, Count(actions_assignments.assignFKEntityId) AS "
      "entityCount FROM actions_actions INNER JOIN actions_assignments ON actions_actions.actionId = "
      "actions_assignments.assignFKActionId";
  // Reference and body are kept out of the grouping. Jet can fetch them with FIRST, and since all
  // rows of a group belong to the same action, any row gives the right value.
  if (!d.sqlServer)
    return "SELECT " + columns +
           "FIRST(actions_actions.actionReference) AS actionReference, FIRST(actions_actions.actionBody) AS "
           "actionBody, " +
           tail + w.Where() + groupBy + " ORDER BY actions_actions.actionDateTimePrimary ASC";
  // SQL Server has no FIRST, so the grouped rows (SQ1) are joined back to the actions by id to
  // pick up the two columns. The sorting is done at the outermost level, as SQL Server does not
  // accept a bare ORDER BY inside a derived table.
  return "SELECT SQ2.* FROM (SELECT SQ1.*, actions_actions.actionReference, actions_actions.actionBody FROM (SELECT " +
         columns + tail + w.Where() + groupBy +
         ") AS SQ1 INNER JOIN actions_actions ON SQ1.actionId = actions_actions.actionId) AS SQ2 ORDER BY "
         "SQ2.actionDateTimePrimary ASC";
}

std::string WidgetSql(std::int32_t view, std::int32_t userId, double today, Dialect d) {
  // Dropping the time of day makes the ranges begin at midnight. An action due this morning
  // therefore still belongs to today and is not yet in view 102.
  const double day = std::floor(today);
  std::string range;
  auto lit = [](double days) { return VToSQL(com::Variant(com::Date{days}), benivo::icDATE); };
  const std::string due = "actions_actions.actionDateTimePrimary";
  // View 100 runs from today up to, but not including, the eighth day after: for day 45000 that is
  // 45000 to 45007, times of day included. View 102 takes everything before today. A view that
  // matches none of the three numbers leaves range empty, and no date test is added.
  if (view == 100) range = due + " >= " + lit(day) + " AND " + due + " < " + lit(day + 8);
  else if (view == 102) range = due + " < " + lit(day);
  else if (view == 103) {
    // From the first of this month to the first of the next.
    com::DateParts p = com::PartsFromDate(day);
    p.day = 1;
    p.hour = p.minute = p.second = 0;
    double first = day, next = day;
    com::DateFromParts(p, first);
    // Carries December over into the next year: for 15 December 2024 the range is 1 December 2024
    // up to, but not including, 1 January 2025. The day is still 1 from above, so a change of
    // month cannot produce a date that does not exist.
    if (++p.month > 12) p.month = 1, ++p.year;
    com::DateFromParts(p, next);
    range = due + " >= " + lit(first) + " AND " + due + " < " + lit(next);
  }
  std::string sql =
      "SELECT donor_donors.id, actions_assignments_users.assignFKEntityId AS enteredBy, donor_donors.display, "
      "donor_donors.address, donor_donors.citystate, actions_actions.actionDateTimePrimary AS dateDue, "
      "actions_actions.actionTitle AS subject, actions_actions.actionBody AS notes, actions_actions.actionId AS taskId, "
      "donor_donors.assignedTo, actions_assignments.assignIsUser, actions_actions.actionFKGrantId, ";
  // Jet wants nested joins in parentheses. The three opened here are closed one by one, before
  // each of the LEFT JOINs that follow, so adding a join means adding a bracket here.
  sql += "donor_grants.Name AS grantName FROM (((";
  sql +=
      "actions_assignments AS actions_assignments_users INNER JOIN actions_actions ON "
      "actions_assignments_users.assignFKActionId = actions_actions.actionId) LEFT JOIN actions_assignments ON "
      "actions_actions.actionId = actions_assignments.assignFKActionId) LEFT JOIN donor_donors ON "
      "actions_assignments.assignFKEntityId = donor_donors.id";
  sql += ") LEFT JOIN donor_grants ON actions_actions.actionFKGrantId = donor_grants.id";
  // A bounded range (views 100 and 103) is where to start: a week's or a month's actions stay
  // few as the history grows, the user's assignments do not. The user's column is then written
  // so that no index serves it (a unary plus), or an engine without range statistics would
  // start from every assignment of the user.
  const bool bounded = view == 100 || view == 103;
  sql += std::string(" WHERE ") + (bounded ? "+" : "") + "actions_assignments_users.assignFKEntityId = " +
         std::to_string(userId);
  // Nearly every action has no grant: that index would read them all.
  if (!d.grantsLoaded) sql += " AND +actions_actions.actionFKGrantId = 0";
  // A task is shown when it has a non-user assignment whose donor is not deleted, or when it has
  // no non-user assignment at all. Without the second branch, tasks that concern no donor would be
  // missing. Only the groups 'Follow-up' and 'Task' are taken, whatever the actionType is.
  sql +=
      " AND actions_assignments_users.assignIsUser <> 0 AND (actions_actions.actionGroup = 'Follow-up' OR "
      "actions_actions.actionGroup = 'Task') AND ((actions_assignments.assignIsUser = 0 AND donor_donors.deleted = 0) "
      "OR NOT EXISTS (SELECT recordass.assignId FROM actions_assignments AS recordass WHERE "
      "recordass.assignFKActionId = actions_actions.actionId AND recordass.assignIsUser = 0)) AND "
      "actions_actions.actionState <> 16 AND actions_assignments.assignState <> 8";
  if (!range.empty()) sql += " AND " + range;
  return sql + " ORDER BY actions_actions.actionDateTimePrimary ASC, actions_actions.actionId ASC";
}

// Asked afresh for each query, so a statement follows the database and the modules as they are at
// that moment.
Dialect CurrentDialect() { return Dialect{host::SqlServer(), host::IsModuleLoaded("grants")}; }

namespace {

// The columns of one query's rows, by property.
struct AssignmentColumns {
  // Maps the properties of an Assignment to the column names of one query, so that ReadAssignment
  // can serve all three. The name assigneeId may be null, in which case the property keeps its
  // initial value; completion tells whether the completion columns are read.
  const char *assignId, *entityId, *isUser, *reminder, *state, *lastState, *notified, *assigneeId;
  bool completion;
};
// The entity comes from the prefixed assignment and the assignee from the users side of the join.
// The names have to match the aliases that ByUserSql puts together.
constexpr AssignmentColumns kByUser{"actions_assignments_assignId", "actions_assignments_assignFKEntityId",
                                    "actions_assignments_assignIsUser", "actions_assignments_assignReminder",
                                    "actions_assignments_assignState", "actions_assignments_assignLastState",
                                    "actions_assignments_assignWasNotified", "users_assignFKEntityId", false};
constexpr AssignmentColumns kByEntity{"assignId",        "entityId",          "assignIsUser", "assignReminder",
                                      "assignState",     "assignLastState",   "assignWasNotified", "userId", true};
constexpr AssignmentColumns kPlain{"assignId",    "assignFKEntityId", "assignIsUser", "assignReminder",
                                   "assignState", "assignLastState",  "assignWasNotified", nullptr, true};

com::Date DateOf(const com::Variant& rs, const char* name) {
  // A column without a date gives day zero, the value that Records.cpp also takes for no date.
  com::Variant v = host::GetItemDate(rs, name);
  return v.IsEmpty() ? com::Date{0} : v.RawDate();
}

com::ComPtr<Assignment> ReadAssignment(const com::Variant& rs, const AssignmentColumns& k) {
  auto a = com::MakeObject<Assignment>();
  a->actionId = host::GetItemLong(rs, "actionId");
  a->assignmentId = host::GetItemLong(rs, k.assignId);
  a->actionType = host::GetItemLong(rs, "actionType");
  a->actionState = host::GetItemLong(rs, "actionState");
  a->lastActionState = host::GetItemLong(rs, "actionLastState");
  a->primary = DateOf(rs, "actionDateTimePrimary");
  a->secondary = DateOf(rs, "actionDateTimeSecondary");
  a->sensitivity = host::GetItemLong(rs, "actionSensitivity");
  a->title = host::GetItemText(rs, "actionTitle");
  a->body = host::GetItemText(rs, "actionBody");
  a->reference = host::GetItemText(rs, "actionReference");
  a->entityId = host::GetItemLong(rs, k.entityId);
  a->isUser = host::GetItemBool(rs, k.isUser);
  // Kept as a Variant and not passed through DateOf, so a missing reminder stays distinct from a
  // date of zero.
  a->reminder = host::GetItemDate(rs, k.reminder);
  a->owner = host::GetItemLong(rs, "actionOwner");
  a->assignmentState = host::GetItemLong(rs, k.state);
  a->lastAssignmentState = host::GetItemLong(rs, k.lastState);
  a->wasNotified = host::GetItemBool(rs, k.notified);
  a->group = host::GetItemText(rs, "actionGroup");
  if (k.assigneeId) a->assigneeId = host::GetItemLong(rs, k.assigneeId);
  a->dateEntered = DateOf(rs, "actionDateEntered");
  a->createdBy = host::GetItemLong(rs, "actionCreatedBy");
  a->lastAction = host::GetItemText(rs, "actionLastAction");
  a->dateLastAction = DateOf(rs, "actionDateLastAction");
  a->lastActionBy = host::GetItemLong(rs, "actionLastActionBy");
  if (k.completion) {
    a->completedBy = host::GetItemLong(rs, "actionCompletedBy");
    a->dateCompleted = DateOf(rs, "actionDateCompleted");
  }
  a->isAlert = host::GetItemBool(rs, "isAlert");
  a->grantId = host::GetItemLong(rs, "actionFKGrantId");
  a->paymentId = host::GetItemLong(rs, "actionFKPaymentId");
  return a;
}

// Runs the statement and turns its rows into a collection in the order of the query. With keyed
// set, the assignment id becomes the key of its item, which requires that no assignment comes up
// twice. The entity queries pass false: when two users share an action, ByUserSql returns the same
// donor assignment for both.
com::ComPtr<com::Collection> ReadAssignments(const std::string& sql, const AssignmentColumns& k, bool keyed) {
  auto out = com::MakeObject<com::Collection>();
  com::Variant rs = host::DataSet(sql);
  while (!host::Eof(rs)) {
    com::ComPtr<Assignment> a = ReadAssignment(rs, k);
    com::Variant item(static_cast<com::IDispatch*>(a.get()));
    if (keyed) out->Add(item, std::to_string(a->assignmentId));
    else out->Add(item);
    host::MoveNext(rs);
  }
  host::Close(rs);
  return out;
}

}  // namespace

com::ComPtr<com::Collection> GetAssignments(const ActionCriteria* c, const std::string& sortDirection,
                                            bool includeDeleted) {
  int conflicts = 0;
  const std::string sql = AssignmentsSql(c, sortDirection, includeDeleted, CurrentDialect(), &conflicts);
  // The message is reported once for each field involved, so three set fields give three reports.
  // They go out before the query is run.
  for (int i = 0; i < conflicts; ++i)
    host::ReportUnexpected("The parameters .UserId, .EntityId and .IsUser cannot be used within the same query");
  return ReadAssignments(sql, kPlain, true);
}

com::ComPtr<com::Collection> GetEntityAssignmentsByUser(const com::Variant& userId, const ActionCriteria* c) {
  return ReadAssignments(ByUserSql(userId, c, CurrentDialect()), kByUser, false);
}

com::ComPtr<com::Collection> GetEntityAssignmentsByEntity(const com::Variant& entityId, const ActionCriteria* c,
                                                          const com::Variant& grantId, const com::Variant& paymentId,
                                                          const com::Variant& giftId) {
  return ReadAssignments(ByEntitySql(entityId, c, grantId, paymentId, giftId, CurrentDialect()), kByEntity, false);
}

com::ComPtr<com::Collection> GetActions(const ActionCriteria* c) {
  auto out = com::MakeObject<com::Collection>();
  com::Variant rs = host::DataSet(ActionsSql(c, CurrentDialect()));
  while (!host::Eof(rs)) {
    auto a = com::MakeObject<Action>();
    a->actionId = host::GetItemLong(rs, "actionId");
    a->actionType = host::GetItemLong(rs, "actionType");
    a->actionState = host::GetItemLong(rs, "actionState");
    a->lastActionState = host::GetItemLong(rs, "actionLastState");
    a->primary = DateOf(rs, "actionDateTimePrimary");
    a->secondary = DateOf(rs, "actionDateTimeSecondary");
    a->sensitivity = host::GetItemLong(rs, "actionSensitivity");
    a->title = host::GetItemText(rs, "actionTitle");
    a->body = host::GetItemText(rs, "actionBody");
    a->reference = host::GetItemText(rs, "actionReference");
    a->entityCount = host::GetItemLong(rs, "entityCount");
    a->owner = host::GetItemLong(rs, "actionOwner");
    a->group = host::GetItemText(rs, "actionGroup");
    // The action id can serve as key because ActionsSql groups by it, so it comes up only once.
    out->Add(com::Variant(static_cast<com::IDispatch*>(a.get())), std::to_string(a->actionId));
    host::MoveNext(rs);
  }
  host::Close(rs);
  return out;
}

std::vector<com::ComPtr<Assignment>> AssignmentsOf(const com::Collection& c) {
  std::vector<com::ComPtr<Assignment>> out;
  // An item that is not an Assignment yields a null pointer in its place. The result thus keeps
  // the length and order of the collection, and a caller has to expect nulls if the collection can
  // hold other objects.
  for (const com::Variant& v : c) out.emplace_back(dynamic_cast<Assignment*>(v.RawDispatch()));
  return out;
}

}  // namespace actions::queries
