// The recipients of a mailing job by its source type (see Sources.h): a saved smart list read
// through the smart-list engine, one record or a donor's records between two dates read from
// their tables, a converted smart list's donors from the job's own table, a saved mailing list
// (only its rows under the job's list GUID), an honorarium's people to notify and the soft
// credits to acknowledge. Each recipient is a merge item keyed by its record id; a send mailing
// gets their merge data at once, and a builder whose merge data failed gives no recipients.
#include <chrono>
#include <cmath>

#include "ContactHost.h"
#include "Sources.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "mailing/MailingProcess.h"
#include "procedures/ListItems.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

// ---- what a start shares ----

void Breathe() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last{};
  const Clock::time_point now = Clock::now();
  if (now - last < std::chrono::milliseconds(50)) return;
  last = now;
  host::DoEvents();
}

namespace {
bool g_starting = false;
}  // namespace

StartGuard::StartGuard() {
  if (g_starting) return;
  g_starting = entered_ = true;
}
StartGuard::~StartGuard() {
  if (entered_) g_starting = false;
}

namespace {

// A merge item of the job's source (FKListId), keyed by its record id. A record's item (`ofRecord`)
// fails on a Null id and starts clean; an honorarium's or a soft credit's item takes the unset
// record's key for a Null id and stays marked changed by its setters.
void AddItem(benivo::ListItems& items, std::int32_t listId, const Variant& id, bool ofRecord = true) {
  auto item = com::MakeObject<benivo::ListItem>();
  item->SetFKListId(listId);
  if (id.IsNull() && ofRecord) com::Raise(94, "GetListContents", "Invalid use of Null");
  if (!id.IsNull()) {
    item->SetInfo(Variant("guid"), id);
    item->SetFKEntityId(id.ToInt32());
  }
  item->SetActive(true);
  item->SetVisible(false);
  if (ofRecord) item->SetIsDirty(false);
  Variant key(item->FKEntityId()), sortArray(true);
  items.Add(Variant(item), key, sortArray);
}

// Every row's record id (the column `key`) becomes an item.
void ReadItems(ado::RowReader& rows, const std::string& key, benivo::ListItems& items, std::int32_t listId) {
  if (rows.AtEnd()) return;
  const std::size_t column = rows.Column(key);
  for (; !rows.AtEnd(); rows.MoveNext()) {
    Breathe();
    AddItem(items, listId, rows.Value(column));
  }
}

// The merge data of a send mailing; false when they could not be read (reported there).
bool Populate(std::int32_t contentType, Variant& collection, const Variant& email, bool show) {
  Variant flags = email.Deref(), dialog(show);
  return com::Call(host::ServicesMember("MailingManage"), "PopulateMailingInfo", contentType, com::Ref(collection),
                   com::Ref(flags), com::Ref(dialog))
      .ToBool();
}

std::string RecordKey(std::int32_t contentType) {
  switch (contentType) {
    case contentDonations: return "payment_queryid";
    case contentPledges: return "donation_queryid";
    default: return "donor_queryid";
  }
}

std::string DonorDisplay(const std::string& whereDonor) {
  const Variant v = host::Scalar("SELECT d.Display FROM donor_donors d " + whereDonor);
  return v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
}
std::string RequiredDonorDisplay(std::int32_t donor) {
  const Variant v = host::Scalar("SELECT Display FROM donor_donors WHERE id = " + host::Id(donor));
  // The donor manager gives no donor for an id that is not there, and its name cannot be read.
  if (v.IsEmpty()) com::Raise(91, "GetListContents", "Object variable or With block variable not set");
  return v.IsNull() ? std::string() : v.ToString();
}

std::string DateLiteral(const com::Date& d) {
  return benivo::modCommon::VToSQL(Variant(d), benivo::icDATE);
}

constexpr const char* kPayments =
    "SELECT p.id AS payment_queryid FROM donor_gifts_payments p INNER JOIN donor_gifts g ON g.id = p.giftId WHERE g.deleted = 0";
constexpr const char* kPledges = "SELECT g.id AS donation_queryid FROM donor_gifts g WHERE g.deleted = 0 AND g.pledge <> 0";

}  // namespace

Variant GetListContents(MailingProcess& job, bool populateMailingInfo, const Variant& populateEmail) {
  try {
    auto collection = com::MakeObject<benivo::ListItems>();
    const std::int32_t id = job.sourceId;
    std::string sql, key = RecordKey(job.contentType);
    switch (job.sourceType) {
      case mailSourceSmartList: {
        const Variant list = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "sievra"), "ListManager"),
                                       "CreateList");
        com::Call(list, "Load", id);
        job.name = com::Get(list, "Name").ToDisplayString();
        // The list's own record id: a donations or pledges list has no donor id of its own.
        com::Put(list, "SelectXML", "<select><field key=\"" + key + "\" /></select>");
        const Variant itemList = com::Get(list, "ItemList");
        // A list the user may not use has no item list (the engine has said so).
        if (!itemList.IsObject() || itemList.IsNothing())
          com::Raise(91, "GetListContents", "Object variable or With block variable not set");
        com::Put(itemList, "BaseSort", key);
        ado::RowReader rows(com::Get(itemList, "Recordset"));
        ReadItems(rows, key, *collection, id);
        break;
      }
      case mailSourceDonor:
        job.name = RequiredDonorDisplay(id);
        sql = "SELECT id AS donor_queryid FROM donor_donors WHERE id = " + host::Id(id);
        break;
      case mailSourcePledge: {
        const std::string display = DonorDisplay("INNER JOIN donor_gifts g ON g.donorId = d.id WHERE g.id = " + host::Id(id));
        job.name = display.empty() ? "Single Pledge" : display + " for Pledge";
        sql = std::string(kPledges) + " AND g.id = " + host::Id(id);
        break;
      }
      case mailSourceDonation: {
        const std::string display =
            DonorDisplay("INNER JOIN donor_gifts g ON g.donorId = d.id INNER JOIN donor_gifts_payments p ON p.giftId = g.id "
                         "WHERE p.id = " + host::Id(id));
        job.name = display.empty() ? "Single Donation" : display + " for Donation";
        sql = std::string(kPayments) + " AND p.id = " + host::Id(id);
        break;
      }
      case mailSourceReceipt:
        job.name = "receipt";
        sql = std::string(kPayments) + " AND p.receiptNumber = " + host::Id(id) + " ORDER BY p.id";
        break;
      case mailSourceDonorDonations:
      case mailSourceDonorPledges: {
        const bool gifts = job.sourceType == mailSourceDonorDonations;
        job.name = RequiredDonorDisplay(id) + (gifts ? " for Donations" : " for Pledges");
        // Both dates count whole days.
        const std::string from = DateLiteral(com::Date{std::floor(job.selectionFromDate.days)});
        const std::string to = DateLiteral(com::Date{std::floor(job.selectionToDate.days) + 1});
        sql = gifts ? std::string(kPayments) + " AND g.donorId = " + host::Id(id) + " AND p.actualDate >= " + from +
                          " AND p.actualDate < " + to + " ORDER BY p.id"
                    : std::string(kPledges) + " AND g.donorId = " + host::Id(id) + " AND g.GiftDate >= " + from +
                          " AND g.GiftDate < " + to + " ORDER BY g.id";
        break;
      }
      case mailSourceCustomList: {
        // Only donors are read from it: for any other content type the statement stays empty and
        // its read fails.
        key = "FKContentId";
        {
          ado::RowReader rows(host::Open(job.contentType == contentDonors && !job.customTable.empty()
                                             ? "SELECT Id AS FKContentId FROM " + job.customTable + " ORDER BY Id"
                                             : std::string()));
          ReadItems(rows, key, *collection, id);
        }
        job.ReleaseRunData();
        break;
      }
      default: break;
    }
    if (!sql.empty()) {
      ado::RowReader rows(host::Open(sql));
      ReadItems(rows, key, *collection, id);
    }
    Variant result(collection);
    if (populateMailingInfo) {
      const bool one = job.sourceType == mailSourceDonor || job.sourceType == mailSourcePledge ||
                       job.sourceType == mailSourceDonation;
      if (!Populate(job.contentType, result, populateEmail, !one)) return Variant();
    }
    return result;
  } catch (const com::ComError& e) {
    job.ReleaseRunData();
    host::ReportUnexpected(host::SourceMessage("GetListContents", e));
    return Variant();
  }
}

Variant GetHonorariumNotifyListContent(std::int32_t listId, bool populateMailingInfo, const Variant& populateEmail) {
  try {
    auto collection = com::MakeObject<benivo::ListItems>();
    host::ForEachRow("SELECT donor_list_honorariums_notify.id, donor_list_honorariums_notify.FKListId, "
                     "donor_list_honorariums_notify.FKContentId FROM donor_list_honorariums_notify "
                     "WHERE donor_list_honorariums_notify.FKListId = " + host::Id(listId),
                     [&](ado::RowReader& rows) {
                       Breathe();
                       // A person listed twice is refused by the items' key and ends the run.
                       const Variant list = rows.Value("FKListId");
                       AddItem(*collection, list.IsNull() ? 0 : list.ToInt32(), rows.Value("FKContentId"), false);
                     });
    Variant result(collection);
    if (populateMailingInfo && !Populate(contentDonors, result, populateEmail, true)) return Variant();
    return result;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetHonorariumNotifyListContent", e));
    return Variant();
  }
}

Variant GetSoftCreditListContents(bool populateMailingInfo, const Variant& populateEmail) {
  try {
    auto collection = com::MakeObject<benivo::ListItems>();
    const Variant credits = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "Donation"), "Donations"),
                                      "GetPaymentCredits", com::Missing(), true);
    if (com::Get(credits, "Count").ToInt32() != 0)
      com::ForEach(credits, [&](const Variant& credit) {
        Breathe();
        AddItem(*collection, 0, com::Get(credit, "id"), false);
      });
    Variant result(collection);
    if (populateMailingInfo && !Populate(contentSoftCredits, result, populateEmail, true)) return Variant();
    return result;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetSoftCreditListContents", e));
    return Variant();
  }
}

bool GetMailingInfo(MailingProcess& job) {
  const bool populate = job.functionType == mailFunctionSend;
  try {
    const Variant email = job.GetSettings(Variant("mailing-email-sendscope"));
    Variant items;
    switch (job.sourceType) {
      case mailSourceMailingList: {
        Variant total;
        items = GetMailingListContents(Variant(job.contentType), Variant(job.sourceId), Variant(false), email,
                                       Variant::Missing(), total, Variant(true), job.listGuid);
        if (!items.IsEmpty() && populate && !Populate(job.contentType, items, email, true)) items = Variant();
        break;
      }
      case mailSourceSmartList:
      case mailSourceDonor:
      case mailSourcePledge:
      case mailSourceDonation:
      case mailSourceCustomList:
      case mailSourceReceipt:
      case mailSourceDonorDonations:
      case mailSourceDonorPledges: items = GetListContents(job, populate, email); break;
      case mailSourceHonorarium: items = GetHonorariumNotifyListContent(job.sourceId, populate, email); break;
      case mailSourceSoftCredits: items = GetSoftCreditListContents(populate, email); break;
      default: items = Variant(com::MakeObject<benivo::ListItems>()); break;
    }
    // A builder that failed has said why; the job gets no half-built recipients.
    if (items.IsEmpty()) return false;
    job.SetItems(items);
    return true;
  } catch (const com::ComError& e) {
    host::ReportUnexpected(host::SourceMessage("GetMailingInfo", e));
    return false;
  }
}

}  // namespace donors::mailing
