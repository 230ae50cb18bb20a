// PopulateMailingInfo: every recipient's merge data at once. The items' record ids go into a key
// table of this call (one statement over a JSON array of them, the table made, filled and
// indexed in one transaction), one statement reads all recipients (RecipientStatements.cpp), and each row's
// columns are copied into its item by position, found by name once (RecipientRows.h); with the
// e-mail flag 4 the donors' further addresses come from one more read for all of them. The key
// table never outlives the call, and a failure tells the caller.
#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "ContactHost.h"
#include "RecipientRows.h"
#include "Recipients.h"
#include "Sources.h"
#include "ado/key_table.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "donorsmodule/modCommon.h"
#include "mailing/MailingManage.h"
#include "mailing/MailingProcess.h"
#include "procedures/ListItems.h"
#include "procedures/money_text.h"
#include "procedures/win_functions.h"

namespace donors::mailing {

using com::Variant;
namespace host = donors::contact;

namespace {

constexpr std::size_t kUnfound = static_cast<std::size_t>(-1);
const std::string kEmail = "email", kEmailOut = "emailout", kTempDisplay = "tempdisplay", kTempAddress = "tempaddress";
const Variant kAddress("address"), kCity("city"), kState("state"), kZip("zip");

// One merge value: the item's key and the statement's column it is copied from, the column's
// position found by name once, on the first row.
struct Put {
  std::string key, column;
  std::size_t position = kUnfound;
};
using Puts = std::vector<Put>;

// The columns of a group of puts, read from the row in one call once the statement is known to
// have them all (else each put is read on its own, raising where its column is missing).
struct Batch {
  std::vector<std::size_t> positions;
  std::vector<ado::RowBlock::Typed> cells;
  bool whole = false;

  void Find(const Puts& puts) {
    whole = std::none_of(puts.begin(), puts.end(), [](const Put& p) { return p.position == kUnfound; });
    positions.clear();
    for (const Put& p : puts) positions.push_back(p.position);
    cells.resize(puts.size());
  }
};

Puts Same(std::initializer_list<const char*> keys) {
  Puts out;
  for (const char* k : keys) out.push_back({k, k});
  return out;
}
Puts& operator+=(Puts& puts, const Puts& more) {
  puts.insert(puts.end(), more.begin(), more.end());
  return puts;
}

// The custom field columns of the definitions, in their order. A definition outside the block of
// custom columns the statements return fails the run when its column is read.
Puts CustomColumnsOf(const char* definitions) {
  Puts out;
  const Variant fields = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "CustomFields");
  com::ForEach(com::Call(fields, definitions), [&](const Variant& def) {
    const bool dropList = com::Get(def, "FieldType").ToInt32() == 2;
    const std::string name = (dropList ? "FKcustom" : "custom") + std::to_string(com::Get(def, "id").ToInt32());
    out.push_back({name, name});
  });
  return out;
}

// What a row of the recipient statement writes into its item, in the order it is written (a
// later value under the same key replaces an earlier one): the columns the code reads itself,
// the common values, then those of the content type before its one-line description and after
// it (the custom fields, the other modules' columns). Columns are found by name on the first row
// and read by position after; a column the statement lacks fails the run where it is read, as a
// look-up by name there does.
struct CopyPlan {
  Put id{"", "Id"}, donorId{"", "Donorid"}, profile{"", "profile"}, display{"", "display"}, email{"", "email"},
      fkEmail{"", "FKemail"}, acknowledged{"", "acknowledged"}, actualDate{"", "actualdate"},
      recordDonor{"recordDonorId", "basedonorId"};
  Puts common, before, after;
  Batch commonCells, beforeCells, afterCells;
  bool found = false;

  CopyPlan(std::int32_t type, const Puts& custom, const std::map<std::string, bool>& loaded) {
    common = Same({"display", "donotmail", "donotemail", "donotsolicit", "FKStatus", "address", "city", "state", "zip",
                    "profile", "entitytype", "FKdonortype", "salutationFormal", "salutationInformal", "addresseeFormal",
                    "addresseeInformal", "FKstatus", "FKsource", "memberSince", "assignedTo", "renewalDate", "GroupNameString",
                    "MailingListNameString"});
    Puts modules;
    if (loaded.at("grants")) modules += Same({"donationgrantname"});
    if (loaded.at("memberships")) modules += Same({"donationmembershipdisplay"});
    if (loaded.at("events")) modules += Same({"donationeventname"});
    if (type == -1) {
      before = custom;
    } else if (type == 4) {
      before = Same({"acknowledged", "PledgeTotal", "pledge"});
      before += {{"DonationCampaign", "campaigndisplay"}, {"PledgeFund", "funddisplay"}};
      before += Same({"pledgeDate", "pledgeType", "FKdonationsource", "solicitor", "directedYesNo", "directedPurpose",
                      "FKHonorarium", "FKHonorarium2", "donationanonymousYesNo", "closed", "pledgeacknowledgedYesNo",
                      "pledgehowAcknowledged", "pledgeacknowledgeddate"});
      after = custom;
      after += modules;
    } else {
      before = Same({"acknowledged", "expectedamount", "actualamount", "actualdate", "pledge"});
      before += {{"DonationCampaign", "campaigndisplay"}, {"DonationFund", "funddisplay"}};
      before += Same({"receiptedamount", "nonreceiptedamount", "donationType", "paymentType", "FKdonationsource", "solicitor",
                      "directedYesNo", "directedPurpose", "FKHonorarium", "FKHonorarium2", "donationanonymousYesNo",
                      "acknowledgedYesNo", "howAcknowledged", "acknowledgeddate", "donationrecurringprofilename"});
      before += {{"fundraisingeventname", "VaredIdadidEventName"},
                 {"fundraisingteamname", "VaredIdadidTeamName"},
                 {"fundraisername", "VaredIdadidFundraiserName"}};
      if (type == 5)
        before += Same({"primarydisplay", "softcreditamount", "softcreditacknowledged", "softcreditacknowledgedYesNo",
                        "softcredithowAcknowledged", "softcreditacknowledgeddate"});
      after = custom;
      after += modules;
    }
  }

  void Find(RecipientRows& rows) {
    if (found) return;
    auto find = [&](Put& p) {
      try {
        p.position = rows.Column(p.column);
      } catch (const com::ComError&) {
        p.position = kUnfound;  // raised again where the column is read
      }
    };
    for (Put* p : {&id, &donorId, &profile, &display, &email, &fkEmail, &acknowledged, &actualDate, &recordDonor}) find(*p);
    for (Puts* puts : {&common, &before, &after})
      for (Put& p : *puts) find(p);
    commonCells.Find(common);
    beforeCells.Find(before);
    afterCells.Find(after);
    found = true;
  }
};

// The column of the put, raising where the statement lacks it.
std::size_t At(RecipientRows& rows, const Put& p) { return p.position == kUnfound ? rows.Column(p.column) : p.position; }
Variant ValueOf(RecipientRows& rows, const Put& p) { return rows.Value(At(rows, p)); }

// Stores the text under the key as ListItem::SetInfo does (the item is marked changed), without
// the key's Variant.
void Store(benivo::ListItem& item, const std::string& key, const std::string& text) {
  item.PutInfoQuiet(key, text);
  item.SetIsDirty(true);
}
void Store(benivo::ListItem& item, const std::string& key, const Variant& v) {
  try {
    Store(item, key, v.ToString());
  } catch (const com::ComError&) {
    item.SetIsDirty(true);  // a value without a text form leaves the key as it was
  }
}

// Writes the column under the put's key when it is not Null.
void Write(RecipientRows& rows, benivo::ListItem& item, const Put& p) {
  const std::size_t column = At(rows, p);
  if (rows.IsNull(column)) return;
  try {
    Store(item, p.key, rows.Text(column));
  } catch (const com::ComError&) {
    item.SetIsDirty(true);
  }
}
void Write(RecipientRows& rows, benivo::ListItem& item, const Puts& puts, Batch& batch) {
  if (!batch.whole || !rows.Read(batch.positions, batch.cells.data())) {
    for (const Put& p : puts) Write(rows, item, p);
    return;
  }
  for (std::size_t i = 0; i < puts.size(); ++i) {
    const ado::RowBlock::Typed& cell = batch.cells[i];
    if (cell.kind == com::VT_NULL) continue;
    try {
      Store(item, puts[i].key, rows.TextOf(cell, batch.positions[i]));
    } catch (const com::ComError&) {
      item.SetIsDirty(true);
    }
  }
}

// An amount that is not there shows as none: one such row must not end the whole mailing's run.
std::string Money(const std::string& text) {
  return text.empty() ? benivo::MoneyText(com::Currency{0}) : benivo::MoneyText(Variant(text).ToCurrency());
}

void DropQuietly(const std::string& table) {
  try {
    host::Execute("DROP table " + table);
  } catch (const com::ComError&) {
    // The key table belongs to this call only; a drop that fails leaves nothing to report.
  }
}

// A recipient whose further addresses the e-mail flag 4 asks for.
struct Mail {
  benivo::ListItem* item;
  std::int32_t donor, primary;
  std::string list;
};

// Every address of the donors, primary first, then the others as the store gives them, read for
// all of them at once; "emailout" is written only for a donor who has any.
void WriteAllAddresses(std::vector<Mail>& mails) {
  if (mails.empty()) return;
  std::vector<std::int32_t> donorIds;
  for (const Mail& m : mails) donorIds.push_back(m.donor);
  std::sort(donorIds.begin(), donorIds.end());
  donorIds.erase(std::unique(donorIds.begin(), donorIds.end()), donorIds.end());
  std::map<std::int32_t, std::vector<std::pair<std::int32_t, std::string>>> others;
  for (std::size_t at = 0; at < donorIds.size(); at += 500) {
    std::string in;
    for (std::size_t i = at; i < donorIds.size() && i < at + 500; ++i) in += (i == at ? "" : ", ") + host::Id(donorIds[i]);
    host::ForEachRow("SELECT FKdonorId, Id, [value] FROM donor_contactinfo_emails WHERE FKdonorId IN (" + in + ")",
                     [&](ado::RowReader& rows) {
                       const Variant v = rows.Value(std::int32_t{2});
                       if (!v.IsNull())
                         others[rows.Value(std::int32_t{0}).ToInt32()].emplace_back(rows.Value(std::int32_t{1}).ToInt32(),
                                                                                   v.ToString());
                     });
  }
  for (Mail& m : mails) {
    // A donor without a primary address gets no further ones (as the comparison with NULL gave).
    if (m.primary != 0)
      for (const auto& [id, address] : others[m.donor])
        if (id != m.primary) m.list += (m.list.empty() ? "" : ";") + address;
    if (!m.list.empty()) m.item->SetInfo(Variant("emailout"), Variant(m.list));
  }
  mails.clear();
}

// The items' record ids, each once, in the order of the items: a list item's read directly, any
// other item's through its FKEntityId.
std::vector<std::int32_t> DistinctRecordIds(const Variant& collection) {
  std::vector<std::int32_t> ids;
  com::ForEach(collection, [&](const Variant& v) {
    auto* item = v.IsObject() ? dynamic_cast<benivo::ListItem*>(v.RawDispatch()) : nullptr;
    ids.push_back(item ? item->FKEntityId() : com::Get(v, "FKEntityId").ToInt32());
  });
  std::vector<std::int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) return ids;
  std::unordered_set<std::int32_t> seen;
  std::vector<std::int32_t> distinct;
  for (std::int32_t id : ids)
    if (seen.insert(id).second) distinct.push_back(id);
  return distinct;
}

}  // namespace

Variant MailingManage::PopulateMailingInfo(const Variant& ListContentType, Variant& vMailingListItems, Variant& flags,
                                           Variant& ShowMailingProgressDialog) {
  const Variant collection = vMailingListItems.Deref();
  auto* items = collection.IsObject() ? dynamic_cast<benivo::ListItems*>(collection.RawDispatch()) : nullptr;
  if (!items) {
    CloseProgressDialog();
    host::ReportUnexpected("Error Source::PopulateMailingInfo::The mailing's recipients are not a list of items.");
    return Variant(false);
  }
  if (items->Count() == 0) return Variant(true);
  std::string table;
  std::vector<Mail> mails;
  try {
    // Arguments that are no Boolean or number end the run as any other failure does.
    const Variant& showArg = ShowMailingProgressDialog.Deref();
    const bool show = showArg.IsMissing() || showArg.IsEmpty() ? true : showArg.ToBool();
    if (show) ShowProgressDialog(Variant("Please wait while the mailing recipients are initialized"));
    const Variant& flagArg = flags.Deref();
    const bool allAddresses = !flagArg.IsMissing() && !flagArg.IsEmpty() && (flagArg.ToInt32() & 4) == 4;
    const std::int32_t type = static_cast<std::int32_t>(ListContentType.Deref().ToDouble());
    const std::string user = com::Get(com::Get(com::Get(host::App(), "Security"), "CurrentUser"), "id").ToDisplayString();
    table = "[tempKeys" + user + benivo::modWinFunctions::CreateGuidString() + "]";
    DropQuietly(table);
    const std::vector<std::int32_t> ids = DistinctRecordIds(collection);
    host::DoEvents();
    // Made, filled and indexed in one transaction: a commit of each statement of its own (a
    // synced write on a file) took most of the call. No window messages run inside it, so no
    // page script's write joins it.
    host::InTransaction([&] {
      host::Execute("CREATE TABLE " + table + " (Id int)");
      host::Execute(ado::KeyTableFill(table, "Id", ids, host::IsSqlServer()));
      host::Execute("CREATE INDEX idx_id ON " + table + " (id)");
    });
    host::DoEvents();

    RecipientContext context;
    context.sqlServer = host::IsSqlServer();
    const Variant modules = com::Get(host::App(), "Modules");
    std::map<std::string, bool> loaded;
    for (const char* m : {"grants", "memberships", "events"})
      loaded[m] = (type == 2 || type == 4 || type == 5) && com::Call(modules, "IsModuleLoaded", std::string(m)).ToBool();
    context.loaded = [&](const std::string& m) { return loaded[m]; };
    const std::string sql = RecipientStatement(type, table, context);
    if (sql.empty()) com::Raise(5, "MailingManage", "A mailing of content type " + std::to_string(type) + " has no recipients.");
    CopyPlan plan(type, CustomColumnsOf(type == -1 ? "Definitions" : "Definitions2"), loaded);

    RecipientRows rows(host::Open(sql));
    std::size_t next = 0;  // where the next row's item is looked for first
    for (; !rows.AtEnd(); rows.MoveNext()) {
      Breathe();
      plan.Find(rows);
      const Variant id = ValueOf(rows, plan.id);
      benivo::ListItem* item = nullptr;
      try {
        // The rows follow the key table, which follows the items: each is found where the last ended.
        item = items->FindListItem(id.ToString(), next);
      } catch (const com::ComError&) {
        // An id without a text form is held by no item, as ItemByKey answers.
      }
      // A row the items do not hold gives no item to write to.
      if (!item) com::Raise(91, "MailingManage", "Object variable or With block variable not set");
      const Variant donorId = ValueOf(rows, plan.donorId), profile = ValueOf(rows, plan.profile);
      item->SetId(donorId.IsNull() ? 0 : donorId.ToInt32());
      item->SetEntityType(profile.IsNull() ? std::int16_t{0} : static_cast<std::int16_t>(profile.ToInt32()));
      Write(rows, *item, plan.recordDonor);
      if (const std::size_t display = At(rows, plan.display); !rows.IsNull(display)) item->SetDisplay(rows.Text(display));
      Write(rows, *item, plan.common, plan.commonCells);
      const Variant email = ValueOf(rows, plan.email);
      if (!email.IsNull()) Store(*item, kEmail, email);
      if (!allAddresses) {
        if (!email.IsNull()) Store(*item, kEmailOut, email);
      } else {
        const Variant fk = ValueOf(rows, plan.fkEmail);
        mails.push_back({item, donorId.IsNull() ? 0 : donorId.ToInt32(), fk.IsNull() ? 0 : fk.ToInt32(),
                         email.IsNull() ? std::string() : email.ToString()});
      }
      Write(rows, *item, plan.before, plan.beforeCells);
      if (type == -1) {
        Store(*item, kTempDisplay, Variant(item->Display()));
        Store(*item, kTempAddress,
              donors::module::modCommon::FormatAddressText(item->Info(kAddress), "", item->Info(kCity),
                                                           item->Info(kState), item->Info(kZip), ""));
      } else if (type == 4) {
        const Variant ack = ValueOf(rows, plan.acknowledged);
        const bool acknowledged = !ack.IsNull() && ack.ToBool();
        Store(*item, kTempDisplay, Variant(Money(item->Info(Variant("PledgeTotal"))) + (acknowledged ? " acknowledged" : "") +
                                           " pledge by " + item->Info(Variant("display"))));
      } else {
        const Variant ack = ValueOf(rows, plan.acknowledged);
        const bool acknowledged = !ack.IsNull() && ack.ToBool();
        const std::string text =
            !ValueOf(rows, plan.actualDate).IsNull()
                ? std::string(acknowledged ? "Acknowledged payment by " : "Payment by ") + item->Info(Variant("display")) +
                      " of " + Money(item->Info(Variant("actualamount"))) + " on " + item->Info(Variant("actualdate"))
                : "Unreceived payment by " + item->Info(Variant("display")) + " of " +
                      Money(item->Info(Variant("expectedamount")));
        Store(*item, kTempDisplay, Variant(text));
      }
      Write(rows, *item, plan.after, plan.afterCells);
    }
    rows.Close();

    WriteAllAddresses(mails);
    DropQuietly(table);
    if (show) CloseProgressDialog();
    return Variant(true);
  } catch (const com::ComError& e) {
    // The recipients copied before the failure keep their values, their address lists too.
    try {
      WriteAllAddresses(mails);
    } catch (const com::ComError&) {
      // The run is reported below; the addresses simply stay unwritten.
    }
    if (!table.empty()) DropQuietly(table);
    CloseProgressDialog();
    host::ReportUnexpected("Error Source::PopulateMailingInfo::" + e.description());
    return Variant(false);
  }
}

}  // namespace donors::mailing
