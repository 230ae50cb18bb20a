// PopulateMailingInfo: every recipient's merge data at once. The items' record ids go into a key
// table of this call (500 to a statement), one statement reads all recipients
// (RecipientStatements.cpp), and each row's columns are copied into its item; with the e-mail
// flag 4 the donors' further addresses come from one more read for all of them. The key table
// never outlives the call, and a failure tells the caller.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "ContactHost.h"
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

struct CustomColumn {
  std::string name;
};

// The custom field columns of the definitions, in their order. A definition outside the block of
// custom columns the statements return fails the run when its column is read.
std::vector<CustomColumn> CustomColumnsOf(const char* definitions) {
  std::vector<CustomColumn> out;
  const Variant fields = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "CustomFields");
  com::ForEach(com::Call(fields, definitions), [&](const Variant& def) {
    const bool dropList = com::Get(def, "FieldType").ToInt32() == 2;
    out.push_back({(dropList ? "FKcustom" : "custom") + std::to_string(com::Get(def, "id").ToInt32())});
  });
  return out;
}

class Copier {
 public:
  Copier(ado::RowReader& rows, benivo::ListItem& item) : rows_(rows), item_(item) {}
  // Writes the column under the key when it is not Null.
  void Put(const char* key, const char* column = nullptr) {
    const Variant v = Value(column ? column : key);
    if (!v.IsNull()) item_.SetInfo(Variant(key), v);
  }
  void Same(std::initializer_list<const char*> keys) {
    for (const char* k : keys) Put(k);
  }
  Variant Value(const char* column) { return rows_.Value(column); }

 private:
  ado::RowReader& rows_;
  benivo::ListItem& item_;
};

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
    host::Execute("CREATE TABLE " + table + " (Id int)");
    std::vector<std::int32_t> ids;
    std::set<std::int32_t> seen;
    com::ForEach(collection, [&](const Variant& v) {
      const std::int32_t id = com::Get(v, "FKEntityId").ToInt32();
      if (seen.insert(id).second) ids.push_back(id);
    });
    for (const std::string& insert : ado::KeyTableInserts(table, "Id", ids)) {
      host::DoEvents();
      host::Execute(insert);
    }
    host::Execute("CREATE INDEX idx_id ON " + table + " (id)");

    RecipientContext context;
    context.sqlServer = host::IsSqlServer();
    const Variant modules = com::Get(host::App(), "Modules");
    std::map<std::string, bool> loaded;
    for (const char* m : {"grants", "memberships", "events"})
      loaded[m] = (type == 2 || type == 4 || type == 5) && com::Call(modules, "IsModuleLoaded", std::string(m)).ToBool();
    context.loaded = [&](const std::string& m) { return loaded[m]; };
    const std::string sql = RecipientStatement(type, table, context);
    if (sql.empty()) com::Raise(5, "MailingManage", "A mailing of content type " + std::to_string(type) + " has no recipients.");
    const std::vector<CustomColumn> custom = CustomColumnsOf(type == -1 ? "Definitions" : "Definitions2");

    host::ForEachRow(sql, [&](ado::RowReader& rows) {
      Breathe();
      const Variant key = rows.Value("Id");
      const Variant found = items->ItemByKey(key);
      auto* item = found.IsObject() ? dynamic_cast<benivo::ListItem*>(found.RawDispatch()) : nullptr;
      // A row the items do not hold gives no item to write to.
      if (!item) com::Raise(91, "MailingManage", "Object variable or With block variable not set");
      Copier c(rows, *item);
      const Variant donorId = c.Value("Donorid"), profile = c.Value("profile");
      item->SetId(donorId.IsNull() ? 0 : donorId.ToInt32());
      item->SetEntityType(profile.IsNull() ? std::int16_t{0} : static_cast<std::int16_t>(profile.ToInt32()));
      c.Put("recordDonorId", "basedonorId");
      if (Variant d = c.Value("display"); !d.IsNull()) item->SetDisplay(d.ToString());
      c.Same({"display", "donotmail", "donotemail", "donotsolicit", "FKStatus", "address", "city", "state", "zip", "profile",
              "entitytype", "FKdonortype", "salutationFormal", "salutationInformal", "addresseeFormal", "addresseeInformal",
              "FKstatus", "FKsource", "memberSince", "assignedTo", "renewalDate", "GroupNameString", "MailingListNameString"});
      const Variant email = c.Value("email");
      if (!email.IsNull()) c.Put("email");
      if (!allAddresses) {
        if (!email.IsNull()) c.Put("emailout", "email");
      } else {
        const Variant fk = c.Value("FKemail");
        mails.push_back({item, donorId.IsNull() ? 0 : donorId.ToInt32(), fk.IsNull() ? 0 : fk.ToInt32(),
                         email.IsNull() ? std::string() : email.ToString()});
      }
      auto customs = [&] {
        for (const CustomColumn& col : custom) c.Put(col.name.c_str());
      };
      auto moduleValues = [&] {
        if (loaded["grants"]) c.Put("donationgrantname");
        if (loaded["memberships"]) c.Put("donationmembershipdisplay");
        if (loaded["events"]) c.Put("donationeventname");
      };
      if (type == -1) {
        customs();
        item->SetInfo(Variant("tempdisplay"), Variant(item->Display()));
        item->SetInfo(Variant("tempaddress"),
                      donors::module::modCommon::FormatAddressLine(Variant(item->Info(Variant("address"))), Variant(""),
                                                                   Variant(item->Info(Variant("city"))),
                                                                   Variant(item->Info(Variant("state"))),
                                                                   Variant(item->Info(Variant("zip"))), Variant("")));
      } else if (type == 4) {
        c.Put("acknowledged");
        c.Put("PledgeTotal");
        c.Put("pledge");
        c.Put("DonationCampaign", "campaigndisplay");
        c.Put("PledgeFund", "funddisplay");
        c.Same({"pledgeDate", "pledgeType", "FKdonationsource", "solicitor", "directedYesNo", "directedPurpose",
                "FKHonorarium", "FKHonorarium2", "donationanonymousYesNo", "closed", "pledgeacknowledgedYesNo",
                "pledgehowAcknowledged", "pledgeacknowledgeddate"});
        const Variant ack = c.Value("acknowledged");
        const bool acknowledged = !ack.IsNull() && ack.ToBool();
        item->SetInfo(Variant("tempdisplay"), Variant(Money(item->Info(Variant("PledgeTotal"))) +
                                                      (acknowledged ? " acknowledged" : "") + " pledge by " +
                                                      item->Info(Variant("display"))));
        customs();
        moduleValues();
      } else {
        c.Same({"acknowledged", "expectedamount", "actualamount", "actualdate", "pledge"});
        c.Put("DonationCampaign", "campaigndisplay");
        c.Put("DonationFund", "funddisplay");
        c.Same({"receiptedamount", "nonreceiptedamount", "donationType", "paymentType", "FKdonationsource", "solicitor",
                "directedYesNo", "directedPurpose", "FKHonorarium", "FKHonorarium2", "donationanonymousYesNo",
                "acknowledgedYesNo", "howAcknowledged", "acknowledgeddate", "donationrecurringprofilename"});
        c.Put("fundraisingeventname", "VaredIdadidEventName");
        c.Put("fundraisingteamname", "VaredIdadidTeamName");
        c.Put("fundraisername", "VaredIdadidFundraiserName");
        if (type == 5)
          c.Same({"primarydisplay", "softcreditamount", "softcreditacknowledged", "softcreditacknowledgedYesNo",
                  "softcredithowAcknowledged", "softcreditacknowledgeddate"});
        const Variant ack = c.Value("acknowledged");
        const bool acknowledged = !ack.IsNull() && ack.ToBool();
        const std::string text =
            !c.Value("actualdate").IsNull()
                ? std::string(acknowledged ? "Acknowledged payment by " : "Payment by ") + item->Info(Variant("display")) +
                      " of " + Money(item->Info(Variant("actualamount"))) + " on " + item->Info(Variant("actualdate"))
                : "Unreceived payment by " + item->Info(Variant("display")) + " of " +
                      Money(item->Info(Variant("expectedamount")));
        item->SetInfo(Variant("tempdisplay"), Variant(text));
        customs();
        moduleValues();
      }
    });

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
