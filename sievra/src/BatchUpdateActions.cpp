// The batch updates that write the actions module's records for a list's donors: a note or a
// task for each donor, and the completion of the donors' open tasks of one title. The rows are
// the ones a save of one note or task writes (actions_actions with its assignments), made with
// statements over the whole list inside the run's transaction; the donors themselves are not
// edited, so they are neither stamped nor given a history entry.
#include "batch_runs.h"

#include <string>
#include <vector>

#include "host.h"

namespace sievra::batch {

namespace {

// Action types and states as the actions module stores them.
constexpr int kTask = 2, kNote = 4;
constexpr int kPending = 1, kCompleted = 8, kDeleted = 16;

// One action for each donor of the run, then each action's assignments. While the run's
// transaction is open the new rows carry their donor as a negative payment id (no payment has
// one), which joins each action to its donor; it goes back to 0 before the commit.
std::int32_t AddActions(Run& run, int type, const std::string& title, const std::string& body, const std::string& primary,
                        const std::string& secondary, std::int32_t assignedUser) {
  const std::string user = Number(UserId());
  const std::string donors = "SELECT d.id FROM donor_donors d WHERE d.id IN (" + run.ids + ")";
  const std::int32_t count = Count("SELECT COUNT(*) FROM donor_donors WHERE id IN (" + donors + ")");
  if (count == 0) return 0;
  const std::string group = Text(type == kNote ? "Note" : "Task");
  host::Execute(
      "INSERT INTO actions_actions (actionType, actionState, actionLastState, actionDateTimePrimary, actionDateTimeSecondary, "
      "actionSensitivity, actionTitle, actionBody, actionReference, actionGroup, actionOwner, IsAlert, actionFKGrantId, "
      "actionFKPaymentId, actionDateEntered, actionCreatedBy, actionLastAction, actionLastActionBy, actionDateLastAction) "
      "SELECT " + Number(type) + ", " + Number(kPending) + ", 0, " + primary + ", " + secondary + ", 1, " + Text(title) + ", " +
      Text(body) + ", " + Text("") + ", " + group + ", " + user + ", " + Bool(false) + ", 0, -id, " + run.stamp + ", " + user +
      ", " + Text("Created") + ", " + user + ", " + run.stamp + " FROM donor_donors WHERE id IN (" + donors + ")");
  const std::string marked = " FROM actions_actions WHERE actionFKPaymentId < 0";
  host::Execute("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, assignLastState, "
                "assignWasNotified) SELECT actionId, -actionFKPaymentId, " + Bool(false) + ", " + Number(kPending) + ", 0, " +
                Bool(false) + marked);
  if (assignedUser > 0)
    host::Execute("INSERT INTO actions_assignments (assignFKActionId, assignFKEntityId, assignIsUser, assignState, "
                  "assignLastState, assignWasNotified) SELECT actionId, " + Number(assignedUser) + ", " + Bool(true) + ", " +
                  Number(kPending) + ", 0, " + Bool(false) + marked);
  host::Execute("UPDATE actions_actions SET actionFKPaymentId = 0 WHERE actionFKPaymentId < 0");
  return count;
}

}  // namespace

std::int32_t AddNote(Run& run) {
  return AddActions(run, kNote, run.value("title"), run.value("body"), run.stamp, run.stamp, 0);
}

std::int32_t AddTask(Run& run) {
  return AddActions(run, kTask, run.value("title"), run.value("body"), DateLiteral(run.value("due")), "NULL",
                    std::stoi(run.value("user")));
}

// Every open task of that title assigned to a donor of the list is completed with each of its
// assignments, as the task pages' Done completes one.
std::int32_t CompleteTasks(Run& run) {
  const std::string open = " FROM actions_assignments s INNER JOIN actions_actions a ON a.actionId = s.assignFKActionId WHERE "
                           "a.actionType = " + Number(kTask) + " AND a.actionState <> " + Number(kDeleted) +
                           " AND a.actionTitle = " + Text(run.value("title")) + " AND s.assignIsUser = 0 AND s.assignState <> " +
                           Number(kCompleted) + " AND s.assignFKEntityId IN (" + run.ids + ")";
  const std::int32_t donors = Count("SELECT COUNT(*) FROM donor_donors WHERE id IN (SELECT s.assignFKEntityId" + open + ")");
  const std::vector<std::int32_t> tasks = Ids("SELECT DISTINCT s.assignFKActionId" + open);
  const std::string user = Number(UserId());
  for (std::size_t i = 0; i < tasks.size(); i += 500) {
    std::string in;
    for (std::size_t j = i; j < tasks.size() && j < i + 500; ++j) in += (in.empty() ? "" : ", ") + Number(tasks[j]);
    host::Execute("UPDATE actions_assignments SET assignLastState = assignState, assignState = " + Number(kCompleted) +
                  " WHERE assignState <> " + Number(kCompleted) + " AND assignFKActionId IN (" + in + ")");
    host::Execute("UPDATE actions_actions SET actionDateCompleted = " + run.stamp + ", actionCompletedBy = " + user +
                  ", actionLastAction = " + Text("Edited") + ", actionLastActionBy = " + user + ", actionDateLastAction = " +
                  run.stamp + " WHERE actionId IN (" + in + ")");
  }
  const std::int32_t without = run.total - donors;
  if (without > 0) {
    run.skipped = without;
    run.reason = (without == 1 ? "The donor has" : "The donors have") + std::string(" no open task titled \"") +
                 run.value("title") + "\".";
  }
  return donors;
}

}  // namespace sievra::batch
