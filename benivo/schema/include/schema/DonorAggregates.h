// The donor aggregates' figure columns a server database holds beyond those the donors module
// writes on either engine: the soft-credit, overall, fiscal-year, first, last and overdue figures
// the full donor list reads (`vw_donor_list_query`), which a server database has from before
// schema 30, and the pledge figures the step to 31 adds. A new server database takes both, so
// that it makes the full donor list and holds the same columns as an upgraded one.
#pragma once

#include <string>
#include <vector>

#include "schema/Target.h"

namespace benivo::schema {

struct AggregateColumn {
  std::string name;
  std::string type;  // the server's, "[money]"
};

// The figures the full donor list reads, in its order (after FKdonorId, before the group and
// mailing-list texts).
std::vector<AggregateColumn> DonorListFigures();

// The pledge figures by group (no prefix: five; CY, PY, CFY, PFY: six each, the largest pledge
// last), and the step's statements adding them, one per group.
std::vector<std::vector<AggregateColumn>> PledgeAggregateGroups();
std::vector<std::string> PledgeAggregateStatements();

// A new server database's: the list's figures its table does not make (all but the donors
// module's own, `present`, compared without case), then the pledge groups. Nothing on a file.
std::vector<std::string> ServerAggregateColumnStatements(const std::vector<std::string>& present);
void InstallServerAggregateColumns(const Target& target, const std::vector<std::string>& present);

// What keeps a server donor's giving figures in step with every change of its gifts, payments and
// soft credits, in the writing statement's transaction: the functions, then the statement
// triggers (three a table: a trigger with transition tables serves one kind of statement), in the
// order the server schema file holds them, each a procedure id of that file; a trigger is named
// as its id.
struct FiguresTrigger {
  std::string name;
  std::string table;
};
const std::vector<std::string>& FiguresFollowFunctions();
// Those of them whose statements take arrays of ids or a run's bounds and keep one plan of each for
// the session (`plan_cache_mode`): planned anew at every call, they cost a save more than they run.
const std::vector<std::string>& FiguresGenericPlanFunctions();
// The statement triggers' functions, one a table. A statement of more than a few rows is joined with
// its transition tables in statements planned for its row count, whose cost passes the server's
// thresholds for compiling a statement long before compiling pays: they run without it (`jit`).
const std::vector<std::string>& FiguresStatementFunctions();
const std::vector<FiguresTrigger>& FiguresFollowTriggers();
// The statement triggers only note the donors they lead to, in a table of the transaction's notes
// (its procedure id and name); one deferred trigger on it rewrites each noted donor once, at the
// commit (or where the transaction sets its constraints immediate). The table comes before the
// functions, the deferred trigger after the statement triggers.
const std::string& FiguresNoteTable();
const FiguresTrigger& FiguresCommitTrigger();
// The row function made again from its own text with a plan kept for the session, which the
// rewrite of a few donors reads (its procedure id and name); installed after the row function.
const std::string& FiguresFewRowsFunction();
// The rewrite at the commit of a transaction that noted many donors: the full refresh's set-based
// row statements over the noted donors' id range, joined to the notes, instead of one call a run.
const std::string& FiguresManyDonorsFunction();
// Room for the received money a payment writes onto its gift, and for a donor's rewritten figures,
// on the rows' own pages (its procedure id): the gift table and the figures table keep a tenth of
// each page free (`FiguresFillFactor`), and the received money is in no index of the gift table,
// so that those writes are heap-only updates (no new entry in any index) where the page has room.
// Rows written before the setting get that room only when their table is written anew.
const std::string& FiguresRoomStatement();
int FiguresFillFactor();

}  // namespace benivo::schema
