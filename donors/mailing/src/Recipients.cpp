// PopulateMailingInfo: every recipient's merge data at once. The items' record ids go into a key
// table of this call (one statement over a JSON array of them, the table made, filled and
// indexed in one transaction), one statement reads all recipients (RecipientStatements.cpp,
// opened for the columns the copy reads alone), and each row's columns, found by name once and
// read by position after (RecipientRows.h), are copied into the row of values its item shares
// (RecipientValues.h); with the e-mail flag 4 the donors' further addresses come from one more
// read for all of them. The key table never outlives the call, and a failure tells the caller.
#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "ContactHost.h"
#include "RecipientRows.h"
#include "RecipientValues.h"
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
using Typed = ado::RowBlock::Typed;
namespace host = donors::contact;

namespace {

constexpr std::size_t kUnfound = static_cast<std::size_t>(-1);
const std::string kEmail = "email", kEmailOut = "emailout", kTempDisplay = "tempdisplay", kTempAddress = "tempaddress";

// One column the copy reads: the item's key it is written under (none for a column the code
// reads itself) and the statement's column, whose position is found by name once, on the first
// row; its cell in the row of values, and its place among the row's cells read in one call.
struct Put {
  std::string key, column;
  std::size_t position = kUnfound;
  std::size_t cell = 0, at = 0;
};
using Puts = std::vector<Put>;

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

// The column of the put, raising where the statement lacks it.
std::size_t At(RecipientRows& rows, const Put& p) { return p.position == kUnfound ? rows.Column(p.column) : p.position; }

// What a row of the recipient statement writes into its item, in the order it is written (a
// later value under the same key replaces an earlier one): the columns the code reads itself,
// the common values, the e-mail address, then those of the content type before its one-line
// description and after it (the custom fields, the other modules' columns). Keys() are the
// cells of the row of values in that order. Columns are found by name on the first row and read
// by position after. When the statement has them all and its rows are a block of the data
// layer, a column of text, whole numbers or Booleans is left in the block for the item to read
// (Shared), and the others are read from each row in one call, in the order of the row; else
// each is read and copied on its own, failing the run where a missing one is read, as a look-up
// by name there does.
struct CopyPlan {
  Put id{"", "Id"}, donorId{"", "Donorid"}, profile{"", "profile"}, display{"", "display"}, email{"", "email"},
      fkEmail{"", "FKemail"}, acknowledged{"", "acknowledged"}, actualDate{"", "actualdate"},
      recordDonor{"recordDonorId", "basedonorId"};
  Puts common, before, after;
  // The cells of the values the code writes itself.
  std::size_t emailCell = 0, emailOutCell = 0, tempDisplayCell = 0, tempAddressCell = 0;
  // The donor's one-line address is made from these of the common values, read with the row.
  const Put *address = nullptr, *city = nullptr, *state = nullptr, *zip = nullptr;
  bool found = false, whole = false, batched = false;
  std::vector<std::size_t> positions;  // of every column read from each row, ascending
  std::vector<Typed> cells;            // the current row's, when batched

  // The columns the code reads itself for the content type: the further addresses' own only
  // with them (`allAddresses`), a payment's or pledge's acknowledgement and a payment's date only
  // for those.
  std::vector<Put*> reads;

  // Its pointers lead into itself: it is made where it stays.
  CopyPlan(const CopyPlan&) = delete;
  CopyPlan& operator=(const CopyPlan&) = delete;
  CopyPlan(std::int32_t type, const Puts& custom, const RecipientContext& context, bool allAddresses) {
    reads = {&id, &donorId, &profile, &display, &email, &recordDonor};
    if (allAddresses) reads.push_back(&fkEmail);
    if (type != -1) reads.push_back(&acknowledged);
    if (type != -1 && type != 4) reads.push_back(&actualDate);
    common = Same({"display", "donotmail", "donotemail", "donotsolicit", "FKStatus", "address", "city", "state", "zip",
                    "profile", "entitytype", "FKdonortype", "salutationFormal", "salutationInformal", "addresseeFormal",
                    "addresseeInformal", "FKstatus", "FKsource", "memberSince", "assignedTo", "renewalDate", "GroupNameString",
                    "MailingListNameString"});
    Puts modules;
    if (context.loaded("grants")) modules += Same({"donationgrantname"});
    if (context.loaded("memberships")) modules += Same({"donationmembershipdisplay"});
    if (context.loaded("events")) modules += Same({"donationeventname"});
    for (const Put& p : common) {
      const Put** part = p.key == "address" ? &address : p.key == "city" ? &city : p.key == "state" ? &state
                         : p.key == "zip"   ? &zip     : nullptr;
      if (part) *part = &p;
    }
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

  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    auto cell = [&](const std::string& key) {
      keys.push_back(key);
      return keys.size() - 1;
    };
    recordDonor.cell = cell(recordDonor.key);
    for (Put& p : common) p.cell = cell(p.key);
    emailCell = cell(kEmail);
    emailOutCell = cell(kEmailOut);
    for (Put& p : before) p.cell = cell(p.key);
    tempDisplayCell = cell(kTempDisplay);
    tempAddressCell = cell(kTempAddress);
    for (Put& p : after) p.cell = cell(p.key);
    return keys;
  }

  // The statement's columns the copy reads, by name.
  std::vector<std::string> Columns() {
    std::vector<std::string> names;
    ForEachPut([&](const Put& p) { names.push_back(p.column); });
    return names;
  }

  template <class F>
  void ForEachPut(F&& f) {
    for (Put* p : reads) f(*p);
    for (Puts* puts : {&common, &before, &after})
      for (Put& p : *puts) f(p);
  }

  // On the first row: finds the columns, and which the items read from the block `values`
  // keeps. Then reads each row's cells that are copied.
  void Next(RecipientRows& rows, RecipientValues& values) {
    if (!found) {
      whole = true;
      ForEachPut([&](Put& p) {
        try {
          p.position = rows.Column(p.column);
        } catch (const com::ComError&) {
          p.position = kUnfound;  // raised again where the column is read
          whole = false;
        }
      });
      if (whole && rows.Block()) Share(rows, values);
      for (Put* p : reads) positions.push_back(p->position);
      for (Puts* puts : {&common, &before, &after})
        for (const Put& p : *puts)
          if (!values.Reads(p.cell)) positions.push_back(p.position);
      for (const Put* p : {address, city, state, zip}) positions.push_back(p->position);
      if (!values.Reads(recordDonor.cell)) positions.push_back(recordDonor.position);
      std::sort(positions.begin(), positions.end());
      positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
      ForEachPut([&](Put& p) {
        p.at = static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), p.position) - positions.begin());
      });
      cells.resize(positions.size());
      found = true;
    }
    batched = whole && rows.Read(positions, cells.data());
    if (batched) rows.Prefetch(8, positions);
  }

  // The columns of text, whole numbers and Booleans stay in the block: their text does not
  // depend on the user's settings, so it reads the same whenever it is asked for.
  void Share(RecipientRows& rows, RecipientValues& values) {
    std::vector<std::size_t> columns(tempAddressCell + 1 + after.size(), RecipientValues::kOwn);
    auto share = [&](const Put& p) {
      switch (rows.FieldType(p.position)) {
        case 2: case 3: case 8: case 11: case 16: case 17: case 18: case 19: case 20:  // whole numbers, texts, Booleans
        case 129: case 130: case 200: case 201: case 202: case 203:                    // texts
          columns[p.cell] = p.position;
          break;
        default: break;  // dates, amounts and the like are copied as they read now
      }
    };
    share(recordDonor);
    for (Puts* puts : {&common, &before, &after})
      for (const Put& p : *puts) share(p);
    values.ReadFrom(*rows.Block(), columns);
  }

  // The put's cell of the current row, raising where the statement lacks its column.
  Typed Cell(RecipientRows& rows, const Put& p) const { return batched ? cells[p.at] : rows.Cell(At(rows, p)); }
};

// The plan of the content type's copy, with the custom fields' definitions of the document.
CopyPlan PlanOf(std::int32_t type, const RecipientContext& context, bool allAddresses) {
  return CopyPlan(type, CustomColumnsOf(type == -1 ? "Definitions" : "Definitions2"), context, allAddresses);
}

// The recipient statement as the copy opens it: only the columns it reads (the others, most
// custom columns, were computed and built into cells for every row only to be let go).
std::string StatementOf(CopyPlan& plan, std::int32_t type, const std::string& keyTable, const RecipientContext& context) {
  const std::string sql = RecipientStatement(type, keyTable, context);
  return sql.empty() ? sql : SelectOnly(sql, plan.Columns());
}

// A part of the donor's one-line address: the row's text (valid while the row is read), else what
// the item holds under the key (the row has no value there, or one that is not a text), kept in
// `held`.
std::string_view AddressPart(RecipientRows& rows, const CopyPlan& plan, const Put& p, const benivo::ListItem& item,
                             std::string& held) {
  const Typed cell = plan.Cell(rows, p);
  if (cell.kind == com::VT_BSTR) return cell.text;
  held = item.Info(Variant(p.key));
  return held;
}

// A whole number the code reads itself, as Variant::ToInt32 reads the cell (0 for Null).
std::int32_t Int32Of(RecipientRows& rows, const Typed& cell, const Put& p) {
  switch (cell.kind) {
    case com::VT_NULL: return 0;
    case com::VT_I1:
    case com::VT_I2:
    case com::VT_I4:
    case com::VT_UI1:
    case com::VT_UI2: return static_cast<std::int32_t>(cell.integer);
    default: return rows.Value(At(rows, p)).ToInt32();
  }
}

// Writes the cell's text into the value's cell when it is not Null: a text or a whole number as
// it is, anything else by its text now; a value without a text form leaves the cell absent, so
// the key keeps what the item held.
void Store(RecipientRows& rows, RecipientValues& values, std::size_t cell, const Typed& typed, std::size_t column) {
  if (typed.kind == com::VT_NULL) return;
  if (typed.kind == com::VT_BSTR) return values.PutText(cell, typed.text);
  if (IsWholeKind(typed.kind)) return values.PutWhole(cell, typed.integer);
  try {
    values.PutText(cell, rows.TextOf(typed, column));
  } catch (const com::ComError&) {
  }
}
void Write(RecipientRows& rows, RecipientValues& values, const CopyPlan& plan, const Put& p) {
  if (values.Reads(p.cell)) return values.Reach(p.cell);  // the item reads it from the block
  const Typed typed = plan.Cell(rows, p);
  Store(rows, values, p.cell, typed, At(rows, p));
}
void Write(RecipientRows& rows, RecipientValues& values, const CopyPlan& plan, const Puts& puts) {
  for (const Put& p : puts) Write(rows, values, plan, p);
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

std::string RecipientStatementAsRead(std::int32_t contentType, const std::string& keyTable, const RecipientContext& context,
                                     bool allAddresses) {
  CopyPlan plan = PlanOf(contentType, context, allAddresses);
  return StatementOf(plan, contentType, keyTable, context);
}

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
    if (RecipientStatement(type, table, context).empty())
      com::Raise(5, "MailingManage", "A mailing of content type " + std::to_string(type) + " has no recipients.");
    CopyPlan plan = PlanOf(type, context, allAddresses);
    const auto values = std::make_shared<RecipientValues>(plan.Keys(), ids.size());

    RecipientRows rows(host::Open(StatementOf(plan, type, table, context)));
    std::size_t next = 0;  // where the next row's item is looked for first
    for (; !rows.AtEnd(); rows.MoveNext()) {
      Breathe();
      plan.Next(rows, *values);
      benivo::ListItem* item = nullptr;
      try {
        // The rows follow the key table, which follows the items: each is found where the last ended.
        item = items->FindListItem(rows.TextOf(plan.Cell(rows, plan.id), At(rows, plan.id)), next);
      } catch (const com::ComError&) {
        // An id without a text form is held by no item, as ItemByKey answers.
      }
      // A row the items do not hold gives no item to write to.
      if (!item) com::Raise(91, "MailingManage", "Object variable or With block variable not set");
      // The item reads its values from here on, each as soon as it is written.
      item->ShareInfo(values, values->AddRow(rows.Row()));
      const std::int32_t donorId = Int32Of(rows, plan.Cell(rows, plan.donorId), plan.donorId);
      const std::int32_t profile = Int32Of(rows, plan.Cell(rows, plan.profile), plan.profile);
      item->SetId(donorId);
      item->SetEntityType(static_cast<std::int16_t>(profile));
      Write(rows, *values, plan, plan.recordDonor);
      if (const Typed display = plan.Cell(rows, plan.display); display.kind != com::VT_NULL)
        item->SetDisplay(rows.TextOf(display, At(rows, plan.display)));
      Write(rows, *values, plan, plan.common);
      const Typed email = plan.Cell(rows, plan.email);
      Store(rows, *values, plan.emailCell, email, At(rows, plan.email));
      if (!allAddresses) {
        Store(rows, *values, plan.emailOutCell, email, At(rows, plan.email));
      } else {
        const std::int32_t fk = Int32Of(rows, plan.Cell(rows, plan.fkEmail), plan.fkEmail);
        mails.push_back(
            {item, donorId, fk, email.kind == com::VT_NULL ? std::string() : rows.TextOf(email, At(rows, plan.email))});
      }
      Write(rows, *values, plan, plan.before);
      if (type == -1) {
        values->PutText(plan.tempDisplayCell, item->Display());
        std::string held[4];
        values->PutText(plan.tempAddressCell, donors::module::modCommon::FormatAddressText(
                                                  AddressPart(rows, plan, *plan.address, *item, held[0]), "",
                                                  AddressPart(rows, plan, *plan.city, *item, held[1]),
                                                  AddressPart(rows, plan, *plan.state, *item, held[2]),
                                                  AddressPart(rows, plan, *plan.zip, *item, held[3]), ""));
      } else {
        const bool acknowledged = plan.Cell(rows, plan.acknowledged).kind != com::VT_NULL &&
                                  rows.Value(At(rows, plan.acknowledged)).ToBool();
        if (type == 4) {
          values->PutText(plan.tempDisplayCell, Money(item->Info(Variant("PledgeTotal"))) +
                                                    (acknowledged ? " acknowledged" : "") + " pledge by " +
                                                    item->Info(Variant("display")));
        } else {
          values->PutText(plan.tempDisplayCell,
                          plan.Cell(rows, plan.actualDate).kind != com::VT_NULL
                              ? std::string(acknowledged ? "Acknowledged payment by " : "Payment by ") +
                                    item->Info(Variant("display")) + " of " + Money(item->Info(Variant("actualamount"))) +
                                    " on " + item->Info(Variant("actualdate"))
                              : "Unreceived payment by " + item->Info(Variant("display")) + " of " +
                                    Money(item->Info(Variant("expectedamount"))));
        }
      }
      Write(rows, *values, plan, plan.after);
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
