// The step to schema 30's first sub-step in both dialects. On a server every user table's key is
// made again as a clustered key, and the mailing-list aggregates are left to the server's own
// refresh; on a file database the donors module writes every donor's aggregates, a chunk of
// donors at a time.
#include <algorithm>
#include <string>
#include <vector>

#include "com/late.h"
#include "com/safearray.h"
#include "com/variant.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "upgrade/Schema30.h"
#include "upgrade/SchemaChanges.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/UpgradeSql.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

bool Server() { return modCommon::IsSqlServerDocument(); }
// Picks one of two literal texts by the kind of the current document. The kind is asked again on
// each call and not kept, so both texts have to be valid whenever a caller names them.
const char* Dialect(const char* server, const char* jet) { return Server() ? server : jet; }

void AddListOwners() {
  AddColumnAfresh("donor_lists", "moduleId",
                  Dialect("[nvarchar](50) NOT NULL DEFAULT ('')", "TEXT(50) WITH COMPRESSION NOT NULL DEFAULT \"\""), "''");
}

void AddSmartEntrySharing() {
  // Dropping both columns first lets the sub-step run again on a table that already has them;
  // whatever they held is lost.
  for (const char* column : {"shared", "allowEdit"}) DropColumn("donor_saved_smartentry", column);
  Execute(Dialect("ALTER TABLE [donor_saved_smartentry] ADD [shared] [bit] NOT NULL DEFAULT (0), [allowEdit] [bit] NOT NULL "
                  "DEFAULT (0)",
                  "ALTER TABLE donor_saved_smartentry ADD [shared] YESNO, [allowEdit] YESNO"));
  // The file dialect's YESNO columns are added without a default clause, so the rows already there
  // get their 0 from this update.
  Execute("UPDATE donor_saved_smartentry SET [shared] = 0, [allowEdit] = 0");
}

void AddMailingListGuid() {
  // The key goes before the column: a key made by an earlier run holds ListGuid, and a column
  // cannot be dropped while a key still uses it.
  DropPrimaryKey("donor_mailing_lists");
  AddColumnAfresh("donor_mailing_lists", "ListGuid",
                  Dialect("[nvarchar](255) NOT NULL DEFAULT ('')", "TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\""), "''");
  // ListGuid joins the key last. Existing rows all take the same default in it, so the new key
  // holds for them as long as each pair of FKListId and FKContentId is unique.
  Execute(Dialect("ALTER TABLE [donor_mailing_lists] ADD CONSTRAINT [aaaaadonor_mailing_lists_PK] PRIMARY KEY CLUSTERED "
                  "([FKListId] ASC, [FKContentId] ASC, [ListGuid] ASC)",
                  "ALTER TABLE donor_mailing_lists ADD CONSTRAINT PrimaryKey PRIMARY KEY ([FKListId], [FKContentId], "
                  "[ListGuid])"));
}

// The donors module writes the aggregates of many donors in one call and lets a failure reach
// the step (its one-donor call would report and swallow it); the host is let through once per
// chunk.
void AddMailingListAggregates() {
  for (const char* column : {"FKMailingListIdString", "MailingListNameString"}) DropColumn("donor_ext_aggregates", column);
  // The names are bounded to 255 characters on a file but unbounded on a server, while the ids are
  // a long text in both.
  Execute(Dialect("ALTER TABLE [donor_ext_aggregates] ADD [FKMailingListIdString] [nvarchar](max) NULL DEFAULT (''), "
                  "[MailingListNameString] nvarchar(max) NOT NULL DEFAULT ('')",
                  "ALTER TABLE donor_ext_aggregates ADD [FKMailingListIdString] MEMO WITH COMPRESSION NULL DEFAULT \"\", "
                  "[MailingListNameString] TEXT(255) WITH COMPRESSION NOT NULL DEFAULT \"\""));
  // On a server the new columns keep their defaults here, and no donor is read.
  if (Server()) return;
  std::vector<std::int32_t> donors;
  // All ids are gathered and the recordset closed before the first write, so no cursor stays open
  // over the database while the donors module changes it.
  Variant rs = GetDataSet("SELECT donor_donors.Id FROM donor_donors ");
  // Without a recordset the list stays empty and the chunk loop below does not run.
  if (rs.IsObject() && !rs.IsNothing()) {
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
      donors.push_back(com::Get(com::Call(rs, "Fields", std::int32_t{0}), "Value").ToInt32());
    com::Call(rs, "Close");
  }
  constexpr std::size_t kChunk = 5000;
  Variant lists = DonorModule("ListManage");
  // With 12000 donors, the chunks start at 0, 5000 and 10000, and the last holds the remaining
  // 2000. With no donors there is no call at all.
  for (std::size_t at = 0; at < donors.size(); at += kChunk) {
    com::Call(com::Get(modQuorvane::GetApplication(), "Shell"), "DoEvents");
    // Built anew for each chunk, because the call below moves its contents away.
    std::vector<Variant> ids;
    for (std::size_t i = at; i < std::min(donors.size(), at + kChunk); ++i) ids.emplace_back(donors[i]);
    com::Call(lists, "WriteDonorsMailingListsAggregates", Variant(com::SafeArray::FromVector(std::move(ids))));
  }
}

void AddRecurringProfiles() {
  const std::string table = "donor_recurring_donation_profiles";
  // A first run has no such table, so the drop's failure is passed over. On a repeated run the
  // table goes with its rows, which lets the CREATE below succeed.
  ExecuteIgnoringErrors("DROP TABLE " + table);
  if (Server()) {
    Execute("CREATE TABLE [dbo].[donor_recurring_donation_profiles]([id] [int] IDENTITY(1,1) NOT NULL, [FKDonorId] [int] "
            "NULL, [name] [nvarchar](255) NOT NULL, [frequency] int NULL, [amount] [money] NULL, [monthlyAmount] [money] "
            "NULL, [status] int NULL, [startDate] [datetime] NULL, [endDate] [datetime] NULL, [FKPaymentType] int NULL, "
            "[FKFund] int NULL, [FKCampaign] int NULL, [FKAppeal] int NULL, [createUser] int NULL, [createDate] "
            "[datetime] NULL, [lastUpdateUser] int NULL, [lastUpdateDate] [datetime] NULL, CONSTRAINT "
            "[aaaaadonor_recurring_donation_profiles_PK] PRIMARY KEY CLUSTERED ([id] ASC))");
    // The server's defaults are added one column at a time after the table is made. The four date
    // columns are left out and stay Null when not given. The name is compared as a std::string,
    // since comparing the char pointers would not compare the text.
    for (const char* column : {"FKDonorId", "name", "frequency", "amount", "monthlyAmount", "status", "FKPaymentType",
                               "FKFund", "FKCampaign", "FKAppeal", "createUser", "lastUpdateUser"})
      Execute("ALTER TABLE [dbo].[donor_recurring_donation_profiles] ADD  DEFAULT " +
              std::string(std::string(column) == "name" ? "('')" : "((0))") + " FOR [" + column + "]");
    Execute("CREATE NONCLUSTERED INDEX [idx_FKDonorId] ON [dbo].[donor_recurring_donation_profiles] ([FKDonorId] ASC)");
    return;
  }
  // The file dialect states its defaults within the CREATE itself, and the dates again have none.
  Execute("CREATE TABLE donor_recurring_donation_profiles ([id] IDENTITY(1,1), [FKDonorId] INT DEFAULT 0, [name] TEXT(255) "
          "WITH COMPRESSION NOT NULL DEFAULT \"\", [frequency] INT DEFAULT 0, [amount] CURRENCY DEFAULT 0, "
          "[monthlyAmount] CURRENCY DEFAULT 0, [status] INT DEFAULT 0, [startDate] DATETIME, [endDate] DATETIME, "
          "[FKPaymentType] INT DEFAULT 0, [FKFund] INT DEFAULT 0, [FKCampaign] INT DEFAULT 0, [FKAppeal] INT DEFAULT 0, "
          "[createUser] INT DEFAULT 0, [createDate] DATETIME, [lastUpdateUser] INT DEFAULT 0, [lastUpdateDate] DATETIME, "
          "CONSTRAINT MultiConstraint PRIMARY KEY ([id]))");
  Execute("CREATE INDEX idx_FKDonorId ON donor_recurring_donation_profiles ([FKDonorId])");
}

}  // namespace

void PrepareSchema30(SchemaStep& s) {
  // The gate is asked before the dialect, so sub-step 1 passes through it on a file too, though
  // only a server rebuilds its keys. The rebuild precedes the sub-steps that make keys of their
  // own: 4 replaces the mailing lists' key and 6 creates its table with a clustered one.
  if (s.Gate(1) && Server()) RebuildAllPrimaryKeys();
  if (s.Gate(2)) AddListOwners();
  if (s.Gate(3)) AddSmartEntrySharing();
  if (s.Gate(4)) AddMailingListGuid();
  if (s.Gate(5)) AddMailingListAggregates();
  if (s.Gate(6)) AddRecurringProfiles();
  if (s.Gate(7)) InstallLookupList(RecurringTitlesList());
}

}  // namespace benivo::modUpgrade
