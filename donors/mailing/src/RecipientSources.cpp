// The recipients of a mailing job by its source type (see Sources.h): a saved smart list, and
// one record or a donor's records between two dates as a new, unsaved list of the smart-list
// engine with the criteria that select them, a converted smart list's donors from the job's own
// table, a saved mailing list
// (only its rows under the job's list GUID), an honorarium's people to notify and the soft
// credits to acknowledge. Each recipient is a merge item keyed by its record id; a send mailing
// gets their merge data at once, and a builder whose merge data failed gives no recipients.
#include <chrono>
#include <vector>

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
#include "procedures/international.h"
#include "procedures/text.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

// ---- what a start shares ----

void Breathe() {
  using Clock = std::chrono::steady_clock;
  // The clock is read once in 16 calls: read for every recipient row, it cost more than some of
  // a row's copy (16 rows take far less than the 50 ms between breaths).
  static unsigned calls = 0;
  if (calls++ % 16 != 0) return;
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
    // As SetInfo stores it; the setters around mark the item changed anyway.
    item->PutInfoQuiet("guid", id.ToString());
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

std::string RecordKey(std::int32_t contentType) {
  switch (contentType) {
    case contentDonations: return "payment_queryid";
    case contentPledges: return "donation_queryid";
    default: return "donor_queryid";
  }
}

// The name of the donor of one pledge or payment (read from the record's joins and condition
// `joinsAndWhere`), or "" when the record or its donor is not there.
std::string RecordDonorDisplay(const std::string& joinsAndWhere) {
  const Variant v = host::Scalar("SELECT donor_donors.display FROM " + joinsAndWhere);
  return v.IsEmpty() || v.IsNull() ? std::string() : v.ToString();
}

// The donor manager's donor and its display name: a donor that is not there has no donor, and
// reading its name fails the recipients (one read of one donor, whatever the list holds).
std::string DonorDisplay(std::int32_t donor) {
  const Variant d = com::Call(host::ServicesMember("DonorManage"), "GetDonor", donor);
  if (!d.IsObject() || d.IsNothing())
    com::Raise(91, "GetListContents", "Object variable or With block variable not set");
  return com::Get(d, "Display").ToDisplayString();
}

// The criterion data of a date range: "3:<from>:<to>:0", each date as month/day/year.
std::string DateRange(const com::Date& from, const com::Date& to) {
  return "3:" + benivo::modInternational::DateToUSString(from) + ":" + benivo::modInternational::DateToUSString(to) +
         ":0";
}

struct Criterion {
  std::string key, data;
};

// A built list's content type, criteria and name, for the sources that name one record or a
// donor's records between two dates.
struct BuiltList {
  std::string contentType;
  std::vector<Criterion> criteria;
  std::string name;
};

BuiltList ListOfSource(const MailingProcess& job) {
  const std::string id = std::to_string(job.sourceId);
  switch (job.sourceType) {
    case mailSourceDonor:
      return {"donors", {{"donor-id", id}, {"details-entitytype", "all"}}, DonorDisplay(job.sourceId)};
    case mailSourcePledge: {
      const std::string display = RecordDonorDisplay(
          "donor_gifts INNER JOIN donor_donors ON donor_gifts.donorId = donor_donors.Id WHERE donor_gifts.Id = " +
          benivo::modCommon::VToSQL(Variant(job.sourceId), benivo::icNUMBER));
      return {"pledges", {{"pledge-id", id}}, display.empty() ? "Single Pledge" : display + " for Pledge"};
    }
    case mailSourceDonation: {
      const std::string display = RecordDonorDisplay(
          "(donor_gifts_payments INNER JOIN donor_gifts ON donor_gifts_payments.giftId = donor_gifts.Id) "
          "INNER JOIN donor_donors ON donor_gifts.donorId = donor_donors.Id WHERE donor_gifts_payments.Id = " +
          benivo::modCommon::VToSQL(Variant(job.sourceId), benivo::icNUMBER));
      return {"donations", {{"donation-id", id}}, display.empty() ? "Single Donation" : display + " for Donation"};
    }
    case mailSourceReceipt: return {"donations", {{"donation-receipt-number", "2:" + id + ":" + id}}, "receipt"};
    case mailSourceDonorDonations:
      return {"donations",
              {{"donor-id", id}, {"payment-date", DateRange(job.selectionFromDate, job.selectionToDate)}},
              DonorDisplay(job.sourceId) + " for Donations"};
    default:  // mailSourceDonorPledges
      return {"pledges",
              {{"donor-id", id}, {"pledge-date", DateRange(job.selectionFromDate, job.selectionToDate)}},
              DonorDisplay(job.sourceId) + " for Pledges"};
  }
}

// The rows of the smart-list engine's new list `list` for the job's source, ordered by `key`:
// loaded with the saved list (1), or given the criteria that select the source's records. The
// engine runs one statement for the whole list.
void ReadSmartList(const Variant& list, MailingProcess& job, const std::string& key, benivo::ListItems& items) {
  if (job.sourceType == mailSourceSmartList) {
    com::Call(list, "Load", job.sourceId);
  } else {
    const BuiltList built = ListOfSource(job);
    com::Put(list, "ContentType", built.contentType);
    const Variant sets = com::Get(list, "FilterSets");
    com::Call(sets, "RemoveAll");
    const Variant filters = com::Get(com::Call(sets, "Add", true), "filters");
    for (const Criterion& c : built.criteria) com::Call(filters, "Add", c.key, c.data);
    com::Put(list, "Name", built.name);
  }
  job.name = com::Get(list, "Name").ToDisplayString();
  // Only the donor id is asked for, whatever the content: the engine adds the list type's own
  // columns (a payment's or a pledge's id among them), which give the sort key.
  com::Put(list, "SelectXML", "<select><field key=\"donor_queryid\" /></select>");
  const Variant itemList = com::Get(list, "ItemList");
  // A list the user may not use has no item list (the engine has said so).
  if (!itemList.IsObject() || itemList.IsNothing())
    com::Raise(91, "GetListContents", "Object variable or With block variable not set");
  com::Put(itemList, "BaseSort", key);
  ado::RowReader rows(com::Get(itemList, "Recordset"));
  ReadItems(rows, key, items, job.sourceId);
}

}  // namespace

// The merge data of a send mailing, through the donors module's services object; the collection
// the call hands back replaces `collection`. False when they could not be loaded: the call
// answered False (it reported why) or handed back no collection of merge items. A call that
// answers nothing (its contract has no result) has loaded them.
bool Populate(std::int32_t contentType, Variant& collection, const Variant& email, bool show) {
  Variant flags = email.Deref(), dialog(show);
  const Variant answer = com::Call(host::ServicesMember("MailingManage"), "PopulateMailingInfo", contentType,
                                   com::Ref(collection), com::Ref(flags), com::Ref(dialog));
  if (answer.IsBool() && !answer.ToBool()) return false;
  // Taken as the merge items again: anything else is no collection of them.
  if (!collection.IsObject() || collection.IsNothing()) com::Raise(424, "PopulateMailingInfo", "Object required");
  if (!dynamic_cast<benivo::ListItems*>(collection.RawDispatch())) com::Raise(13, "PopulateMailingInfo", "Type mismatch");
  return true;
}

Variant GetListContents(MailingProcess& job, bool populateMailingInfo, const Variant& populateEmail) {
  try {
    // The working list, new and unsaved; only the smart-list sources use it.
    const Variant list = com::Call(com::Get(com::Get(com::Get(host::App(), "Modules"), "sievra"), "ListManager"),
                                   "CreateList");
    auto collection = com::MakeObject<benivo::ListItems>();
    const std::string key = RecordKey(job.contentType);
    switch (job.sourceType) {
      case mailSourceSmartList:
      case mailSourceDonor:
      case mailSourcePledge:
      case mailSourceDonation:
      case mailSourceReceipt:
      case mailSourceDonorDonations:
      case mailSourceDonorPledges: ReadSmartList(list, job, key, *collection); break;
      case mailSourceCustomList: {
        // Only donors are read from it: for any other content type the statement stays empty and
        // its read fails.
        {
          ado::RowReader rows(host::OpenKeyset(job.contentType == contentDonors && !job.customTable.empty()
                                             ? "SELECT Id AS FKContentId FROM " + job.customTable + " ORDER BY Id"
                                             : std::string()));
          ReadItems(rows, "FKContentId", *collection, job.sourceId);
        }
        job.ReleaseRunData();
        break;
      }
      default: break;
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
        items = GetMailingListContents(Variant(job.contentType), Variant(job.sourceId), Variant(populate), email,
                                       Variant::Missing(), total, Variant(true), job.listGuid);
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
