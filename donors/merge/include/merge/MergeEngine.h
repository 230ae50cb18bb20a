// The merge-data preparation of a mailing job: the recipients' ids go into a run table of their
// own, one statement per dialect reads the kind's rows with the donor's columns, the
// donors' giving aggregates, fund splits and pledge schedules are folded in memory in one pass
// each, and every row (or pledge, or consolidated donor) fills its merge item with the keys of
// MergeKeys.h. Installed as the job's preparer for both engines by InstallMergePreparers.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

#include "merge/MergeKeys.h"
#include "merge/Statements.h"

namespace donors::mailing {
class MailingProcess;
}

namespace donors::merge {

// The kind a job's content type and consolidation choose; false when none applies.
bool KindOf(std::int32_t contentType, std::int32_t consolidation, Kind& kind);

// Prepares the job's items with the statements of `statements`. On success the job is marked
// prepared and its ActiveCount and OutputCount hold the items made visible; on a failure the
// run tables are dropped, the error is reported ("Error Source::PrepareMailing::…", 1717) and the
// job stays unprepared. A second call while one runs (a page's click during DoEvents) is refused.
void PrepareMailing(mailing::MailingProcess& job, const Statements& statements);

// Installs PrepareMailing as MailingProcess's preparer of both engines.
void InstallMergePreparers();

// A value inside a payment table: "::" and "##" opened up, and a last ":" followed by a blank,
// so that fields never shift.
std::string TableField(const std::string& text);

}  // namespace donors::merge
