// What a start makes of a smart list (see Sources.h and MailingManage.h): the received
// payments of a donations list copied into a mailing list under the run's list GUID, and the
// distinct donors of a donations or pledges list written into a table of the job's own. Both
// are one set-based statement over the list's item list (its statement as a derived table),
// not one round trip per record.
#include "ContactHost.h"
#include "Sources.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "procedures/text.h"
#include "procedures/win_functions.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

Variant ListManager() { return com::Get(com::Get(com::Get(host::App(), "Modules"), "sievra"), "ListManager"); }

// The statement of the list's records with the given fields as columns. The list's own
// columns are put back afterwards, so that a page's list is read, not changed.
std::string ItemStatement(const Variant& list, const std::string& fields) {
  const Variant own = com::Get(list, "SelectXML");
  const auto putBack = [&] { com::Put(list, "SelectXML", own); };
  com::Put(list, "SelectXML", "<select>" + fields + "</select>");
  std::string sql;
  try {
    const Variant items = com::Get(list, "ItemList");
    if (!items.IsObject() || items.IsNothing())
      com::Raise(70, "MailingManage", "Access denied to this list: " + com::Get(list, "id").ToDisplayString());
    sql = com::Get(items, "sqltext").ToString();
  } catch (const com::ComError&) {
    putBack();
    throw;
  }
  putBack();
  return sql;
}

bool Flag(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && d.ToBool();
}

}  // namespace

std::int32_t GetMailingContentType(const std::string& listType) {
  const std::string type = com::ToLower(listType);
  if (type == "donors") return contentDonors;
  if (type == "donations") return contentDonations;
  if (type == "pledges") return contentPledges;
  return contentUnknown;
}

Variant MailingManage::LoadDonationMailingListFromSmartList(const Variant& SmartList, const Variant& MailingListId,
                                                            const Variant& CloseDialogOnExit, Variant& Canceled,
                                                            const Variant& ListGuid) {
  const std::int32_t listId = MailingListId.Deref().ToInt32();
  const bool closeOnExit = Flag(CloseDialogOnExit);
  const Variant& guidArg = ListGuid.Deref();
  const std::string guid = guidArg.IsMissing() || guidArg.IsEmpty() || guidArg.IsNull() ? std::string() : guidArg.ToString();
  ShowProgressDialog(Variant(""));
  // Payments go only into a list of payments: a donor list would take their ids for donors.
  const Variant target = com::Call(host::ServicesMember("ListManage"), "GetMailingList", listId);
  if (!target.IsObject() || target.IsNothing() || com::Get(target, "ContentType").ToInt32() != contentDonations)
    com::Raise(5, "MailingManage", "The mailing list " + std::to_string(listId) + " does not hold donations.");
  const std::string rows =
      "(" + ItemStatement(SmartList.Deref(),
                          "<field key=\"payment_queryid\" /><field key=\"donation_payment_general_date\" />") + ") q";
  const Variant all = host::Scalar("SELECT Count(*) FROM " + rows);
  if (all.IsEmpty() || all.ToInt32() == 0) {
    if (closeOnExit) CloseProgressDialog();
    return Variant(true);
  }
  if (host::Scalar("SELECT Count(*) FROM " + rows + " WHERE q.donation_payment_general_date IS NULL").ToInt32() > 0) {
    const std::int32_t answer =
        com::Call(com::Get(host::App(), "Shell"), "MsgPrompt",
                  std::string("There are unreceived payments in this SmartList which cannot be added to a mailing.\r\n\r\n"
                              "Do you want to continue and ignore the unreceived payments?"),
                  std::int32_t{4 + 32}, std::string("SmartList Mailing"))
            .ToInt32();
    if (answer == 7) {
      if (closeOnExit) CloseProgressDialog();
      if (!Canceled.IsMissing()) Canceled = Variant(true);
      return Variant(true);
    }
  }
  const std::string list = host::Id(listId), tag = host::Text(Variant(guid));
  host::InTransaction([&] {
    host::Execute("INSERT INTO donor_mailing_lists (FKListId, FKContentId, ListGuid) SELECT DISTINCT " + list +
                  ", q.payment_queryid, " + tag + " FROM " + rows +
                  " WHERE q.donation_payment_general_date IS NOT NULL AND q.payment_queryid IS NOT NULL AND NOT EXISTS "
                  "(SELECT 1 FROM donor_mailing_lists m WHERE m.FKListId = " + list +
                  " AND m.FKContentId = q.payment_queryid AND m.ListGuid = " + tag + ") ORDER BY q.payment_queryid");
  });
  return Variant(true);
}

bool ConvertList(MailingProcess& job) {
  // The table's name is the user's id and a new GUID, made whatever the source.
  const std::string user = com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id").ToDisplayString();
  const std::string table = "[TEMP_CUSTOM_" + user + benivo::modWinFunctions::CreateGuidString() + "]";
  // A saved mailing list or an honorarium's notify list is not converted: the user is told. Only
  // a smart list is converted; any other source answers that it was not, since a job of converted
  // donors without its table would go on to read a table that was never made and end in an
  // unexpected error rather than the start's own message.
  if (job.sourceType == mailSourceMailingList || job.sourceType == mailSourceHonorarium)
    host::MsgBox("Not implemented", "Not implemented");
  if (job.sourceType != mailSourceSmartList) return false;
  try {
    const Variant list = com::Call(ListManager(), "CreateList");
    com::Call(list, "Load", job.sourceId);
    const std::string rows = "(" + ItemStatement(list, "<field key=\"donor_donorid\" />") + ") q";
    try {
      host::Execute("DROP TABLE " + table);
    } catch (const com::ComError&) {
      // Usually there is no such table: the name is new.
    }
    host::Execute("CREATE TABLE " + table + " (Id int)");
    job.customTable = table;
    host::Execute("CREATE UNIQUE INDEX idx_id ON " + table + " (id)");
    host::Execute("INSERT INTO " + table + " (Id) SELECT DISTINCT q.donor_donorid FROM " + rows +
                  " WHERE q.donor_donorid IS NOT NULL");
    return true;
  } catch (const com::ComError& e) {
    job.ReleaseRunData();
    host::ReportUnexpected(host::SourceMessage("ConvertList", e));
    return false;
  }
}

}  // namespace donors::mailing
