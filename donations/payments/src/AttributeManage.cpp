// AttributeManage: payment types, honorariums and the honorariums' notify lists (see
// Attributes.h). Every member but GetNewAttribute reports its own failure and answers its
// result as it stood.
#include <cctype>

#include "ado/row_reader.h"
#include "com/late.h"
#include "ledger/Host.h"
#include "ledger/StateGuard.h"
#include "payments/Attributes.h"
#include "procedures/common.h"

namespace donations {

namespace {

constexpr std::int32_t kText = benivo::icSTRING, kNumber = benivo::icNUMBER, kBool = benivo::icBOOLEAN;

std::string Lit(const com::Variant& v, std::int32_t kind) { return host::Sql(v, kind); }
using host::Num;

template <class R, class F>
R Reported(std::string_view member, R result, F&& body) {
  try {
    body(result);
  } catch (const com::ComError& e) {
    host::ReportCaught("Error Source", member, e, "::");
  }
  return result;
}

PaymentType* AsPaymentType(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsObject() && !value.IsNothing())
    if (auto* t = dynamic_cast<PaymentType*>(value.RawDispatch())) return t;
  com::Raise(13, "AttributeManage", "A payment type object is required.");
}

Honorarium* AsHonorarium(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsObject() && !value.IsNothing())
    if (auto* h = dynamic_cast<Honorarium*>(value.RawDispatch())) return h;
  com::Raise(13, "AttributeManage", "An honorarium object is required.");
}

template <class T>
T* AsList(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsObject() && !value.IsNothing())
    if (auto* l = dynamic_cast<T*>(value.RawDispatch())) return l;
  com::Raise(13, "AttributeManage", "A collection of the right kind is required.");
}

bool Flag(const com::Variant& v, bool fallback) { return v.IsMissing() || v.IsEmpty() ? fallback : v.ToBool(); }

bool HasField(const std::string& fields, int id) {
  return (";" + fields + ";").find(";" + std::to_string(id) + ";") != std::string::npos;
}

// The payment columns of each field group, with their cleared values.
struct GroupColumns {
  std::vector<int> groups;  // the group is gone when none of these is in the fields string
  const char* columns;
};
const GroupColumns kGroups[] = {
    {{1, 9}, "transactionId = ''"},
    {{3, 9}, "creditCardType = 1, creditAccountNumber = ''"},
    {{2}, "[description] = ''"},
    {{3}, "creditNameOnCard = '', creditExpiresMonth = 0, creditExpiresYear = 0"},
    {{4}, "creditBillingAddress = '', creditBillingCity = '', creditBillingState = '', creditBillingZip = ''"},
    {{5}, "checkNumber = '', checkDate = NULL"},
    {{6}, "equipmentManufacturer = '', equipmentSerialNumber = '', equipmentCondition = '', equipmentModel = ''"},
    {{7}, "securityCompany = '', securityShares = 0"},
    {{8}, "appraiserName = '', appraiserAddress = '', appraiserCity = '', appraiserState = '', appraiserZip = ''"},
};

bool Covers(const std::string& fields, const std::vector<int>& groups) {
  for (int g : groups)
    if (HasField(fields, g)) return true;
  return false;
}

std::string Plural(std::int32_t n, const char* one, const char* many) { return n > 1 ? many : one; }

}  // namespace

// ---- records ----

com::Variant AttributeManage::GetNewAttribute(const com::Variant& vKey) {
  std::string key = vKey.ToString();
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (key == "paymenttype") {
    auto t = com::MakeObject<PaymentType>();
    t->SetFieldsString("2");
    t->SetVisible(true);
    t->SetIsNew(true);
    return com::Variant(t);
  }
  if (key == "honorarium") {
    auto h = com::MakeObject<Honorarium>();
    h->SetVisible(true);
    h->SetIsNew(true);
    return com::Variant(h);
  }
  return com::Variant::Nothing();
}

std::int32_t AttributeManage::CountOf(const std::string& sql) {
  ado::RowReader rows(host::Query(sql));
  std::int32_t n = rows.AtEnd() ? 0 : rows.Value(0).ToInt32();
  rows.Close();
  return n;
}

// ---- payment types ----

com::ComPtr<PaymentType> AttributeManage::LoadPaymentType(std::int32_t id) {
  ado::RowReader rows(host::Query("SELECT * FROM donor_list_gifts_payment_subtype WHERE id = " + Num(id)));
  if (rows.AtEnd()) return {};
  auto t = com::MakeObject<PaymentType>();
  t->SetId(rows.Value("id").ToInt32());
  if (auto v = rows.Value("value"); host::Present(v)) t->SetDisplayName(v.ToString());
  if (auto v = rows.Value("description"); host::Present(v)) t->SetDescription(v.ToString());
  if (auto v = rows.Value("order"); host::Present(v)) t->SetOrder(v.ToInt32());
  if (auto v = rows.Value("default"); host::Present(v)) t->SetDefault(v.ToBool());
  if (auto v = rows.Value("visible"); host::Present(v)) t->SetVisible(v.ToBool());
  if (auto v = rows.Value("type"); host::Present(v)) t->SetTypeId(v.ToInt16());
  if (auto v = rows.Value("fields"); host::Present(v)) t->SetFieldsString(v.ToString());
  if (auto v = rows.Value("instruct"); host::Present(v)) t->SetInstructions(v.ToString());
  t->SetIsNew(false);
  t->SetIsDirty(false);
  rows.Close();
  return t;
}

com::Variant AttributeManage::GetPaymentType(const com::Variant& id) {
  return Reported("GetPaymentType", com::Variant(), [&](com::Variant& result) {
    if (auto t = LoadPaymentType(id.ToInt32())) result = com::Variant(t);
    else result = com::Variant::Nothing();
  });
}

com::Variant AttributeManage::GetPaymentTypes(const com::Variant& IncludeVisible) {
  return Reported("GetPaymentTypes", com::Variant(), [&](com::Variant& result) {
    auto list = com::MakeObject<PaymentTypes>();
    std::string sql = "SELECT Id FROM donor_list_gifts_payment_subtype";
    if (!Flag(IncludeVisible, false)) sql += " WHERE visible = " + Lit(true, kBool);
    ado::RowReader rows(host::Query(sql + " ORDER BY [order] ASC"));
    for (; !rows.AtEnd(); rows.MoveNext())
      if (auto t = LoadPaymentType(rows.Value(0).ToInt32())) {
        com::Variant key(t->id());
        list->Add(com::Variant(t), key);
      }
    rows.Close();
    result = com::Variant(list);
  });
}

bool AttributeManage::IsPaymentTypeInUse(const com::Variant& id, com::Variant& Count, const com::Variant& CheckRecurring,
                                         com::Variant& RecurringCount) {
  return Reported("IsPaymentTypeInUse", false, [&](bool& result) {
    Count = com::Variant(std::int32_t{0});
    const std::string n = Lit(id, kNumber);
    if (std::int32_t c = CountOf("SELECT COUNT(*) FROM donor_gifts_payments WHERE paymentType = " + n); c != 0) {
      Count = com::Variant(c);
      result = true;
    }
    if (Flag(CheckRecurring, false))
      if (std::int32_t c = CountOf("SELECT COUNT(*) FROM donor_recurring_donation_profiles WHERE FKPaymentType = " + n);
          c != 0) {
        RecurringCount = com::Variant(c);
        result = true;
      }
  });
}

void AttributeManage::SavePaymentType(PaymentType& t, bool insert) {
  if (insert) {
    host::Execute("INSERT INTO donor_list_gifts_payment_subtype ([value],[description],[order],[type],[fields],[instruct],visible) "
                  "VALUES (" +
                  Lit(t.DisplayName(), kText) + "," + Lit(t.Description(), kText) + "," + Lit(t.Order(), kNumber) + "," +
                  Lit(t.TypeId(), kNumber) + "," + Lit(t.FieldsString(), kText) + "," + Lit(t.Instructions(), kText) +
                  "," + Lit(t.Visible(), kBool) + ")");
    if (com::Variant id = host::LastIdentity(); host::Present(id)) t.SetId(id.ToInt32());
    // No longer new, so a second save of the same records updates the row rather than
    // inserting it twice. IsDirty is left as it was.
    t.SetIsNew(false);
  } else {
    host::Execute("UPDATE donor_list_gifts_payment_subtype SET [value] = " + Lit(t.DisplayName(), kText) +
                  ", [description] = " + Lit(t.Description(), kText) + ", [order] = " + Lit(t.Order(), kNumber) +
                  ", [type] = " + Lit(t.TypeId(), kNumber) + ", [fields] = " + Lit(t.FieldsString(), kText) +
                  ", [instruct] = " + Lit(t.Instructions(), kText) + ", visible = " + Lit(t.Visible(), kBool) +
                  " WHERE id = " + Num(t.id()));
  }
}

// A change of category is refused while payments use the type. Every update then clears, on
// every payment of the type, the detail columns of each field group the type does not carry,
// so no payment keeps details its type has no place for. False when refused; a failure raises.
bool AttributeManage::ChangePaymentType(PaymentType& t) {
  com::ComPtr<PaymentType> stored = LoadPaymentType(t.id());
  if (!stored) com::Raise(1717, "AttributeManage", "The payment type '" + t.DisplayName() + "' no longer exists.");
  if (stored->TypeId() != t.TypeId()) {
    std::int32_t n = 0;
    if (InUse(t, n)) {
      host::MsgBox(InUseText(t, n, "updated since the payment category was changed"));
      return false;
    }
  }
  SavePaymentType(t, false);
  std::string clear;
  for (const GroupColumns& g : kGroups)
    if (!Covers(t.FieldsString(), g.groups)) clear += (clear.empty() ? "" : ", ") + std::string(g.columns);
  if (!clear.empty()) host::Execute("UPDATE donor_gifts_payments SET " + clear + " WHERE paymentType = " + Num(t.id()));
  return true;
}

bool AttributeManage::UpdatePaymentType(const com::Variant& vPaymentType) {
  return Reported("UpdatePaymentType", false, [&](bool& result) {
    PaymentType& t = *AsPaymentType(vPaymentType);
    host::OwnTransaction tx;
    if (!ChangePaymentType(t)) return;
    tx.Commit();
    result = true;
  });
}

bool AttributeManage::InsertPaymentType(const com::Variant& vPaymentType) {
  return Reported("InsertPaymentType", false, [&](bool& result) {
    SavePaymentType(*AsPaymentType(vPaymentType), true);
    result = true;
  });
}

// Payments make a type "in use"; their number goes to `count`.
bool AttributeManage::InUse(PaymentType& t, std::int32_t& count) {
  com::Variant n, recurring(std::int32_t{0});
  const bool used = IsPaymentTypeInUse(com::Variant(t.id()), n, com::Variant(false), recurring);
  count = n.ToInt32();
  return used;
}

std::string AttributeManage::InUseText(PaymentType& t, std::int32_t n, std::string_view refused) {
  return "Payment type '" + t.DisplayName() + "' is in use and cannot be " + std::string(refused) + ".\r\nThere " +
         Plural(n, "is ", "are ") + std::to_string(n) + " existing " + Plural(n, "donation", "donations") + " using '" +
         t.DisplayName() + "' as a payment type.";
}

// Payments and recurring profiles both count for a delete: a profile hands its type to every
// payment it schedules, unchecked, and a payment whose type is gone drops out of the payment
// queries, which join the types.
bool AttributeManage::RemovePaymentType(PaymentType& t) {
  com::Variant count, recurring(std::int32_t{0});
  if (IsPaymentTypeInUse(com::Variant(t.id()), count, com::Variant(true), recurring)) {
    const std::int32_t n = count.ToInt32(), r = recurring.ToInt32();
    std::string text = "Payment type '" + t.DisplayName() + "' is in use and cannot be deleted.";
    if (n > 0) text = InUseText(t, n, "deleted");
    if (r > 0)
      text += "\r\nThere " + Plural(r, "is ", "are ") + std::to_string(r) + " recurring " +
              Plural(r, "profile", "profiles") + " using '" + t.DisplayName() + "' as a payment type.";
    host::MsgBox(text);
    return false;
  }
  host::Execute("DELETE FROM donor_list_gifts_payment_subtype WHERE id = " + Num(t.id()));
  return true;
}

bool AttributeManage::DeletePaymentType(const com::Variant& vPaymentType) {
  return Reported("DeletePaymentType", false, [&](bool& result) {
    result = RemovePaymentType(*AsPaymentType(vPaymentType));
  });
}

// Deleted records first, then new ones, then changed ones, in one transaction. A refused delete
// or update shows its box and the save goes on with the others. A failure rolls the whole save
// back and answers False, the records' flags and ids put back as they were; after a save that
// went through the inserted records are no longer new.
bool AttributeManage::UpdatePaymentTypes(const com::Variant& vPaymentTypes) {
  return Reported("UpdatePaymentTypes", false, [&](bool& result) {
    auto* list = AsList<PaymentTypes>(vPaymentTypes);
    host::OwnTransaction tx;
    StateGuard<PaymentType> states;
    for (const com::Variant& item : list->DeletedItems()->Items()) RemovePaymentType(*AsPaymentType(item));
    for (const com::Variant& item : list->items()) {
      PaymentType* t = AsPaymentType(item);
      states.Keep(*t);
      if (t->IsNew()) SavePaymentType(*t, true);
      else if (t->IsDirty()) ChangePaymentType(*t);
    }
    tx.Commit();
    states.Commit();
    com::Call(host::Document(), "ForceUpdate");
    result = true;
  });
}

// ---- honorariums ----

com::ComPtr<Honorarium> AttributeManage::LoadHonorarium(std::int32_t id) {
  ado::RowReader rows(host::Query("SELECT * FROM donor_list_honorariums WHERE id = " + Num(id)));
  if (rows.AtEnd()) return {};
  auto h = com::MakeObject<Honorarium>();
  h->SetId(rows.Value("id").ToInt32());
  if (auto v = rows.Value("value"); host::Present(v)) h->SetDisplayName(v.ToString());
  if (auto v = rows.Value("title"); host::Present(v)) h->SetTitle(v.ToString());
  if (auto v = rows.Value("description"); host::Present(v)) h->SetDescription(v.ToString());
  if (auto v = rows.Value("order"); host::Present(v)) h->SetOrder(v.ToInt32());
  if (auto v = rows.Value("visible"); host::Present(v)) h->SetVisible(v.ToBool());
  h->SetContentType(-1);
  h->SetIsNew(false);
  h->SetIsDirty(false);
  rows.Close();
  return h;
}

com::Variant AttributeManage::GetHonorarium(const com::Variant& id) {
  return Reported("GetHonorarium", com::Variant(), [&](com::Variant& result) {
    if (auto h = LoadHonorarium(id.ToInt32())) result = com::Variant(h);
    else result = com::Variant::Nothing();
  });
}

com::Variant AttributeManage::GetHonorariums(const com::Variant& IncludeVisible, const com::Variant& ExcludeEmptyNotifyList,
                                            const com::Variant& ExcludeEmptyDonationDate) {
  return Reported("GetHonorariums", com::Variant(), [&](com::Variant& result) {
    const bool withNotify = Flag(ExcludeEmptyNotifyList, false), withDate = Flag(ExcludeEmptyDonationDate, false);
    std::string sql = withDate ? " SELECT Id, LastDonation " : " SELECT Id ";
    sql += " FROM ";
    sql += std::string((withNotify ? 1 : 0) + (withDate ? 1 : 0), '(');
    sql += "donor_list_honorariums ";
    if (withNotify)
      sql += " INNER JOIN (SELECT FKListId FROM donor_list_honorariums_notify GROUP BY FKListId) NF ON "
             "donor_list_honorariums.Id = NF.FKListId) ";
    if (withDate)
      sql += " INNER JOIN (SELECT dg.FKHonorarium, MAX(dgp.actualDate) As LastDonation FROM donor_gifts_payments dgp "
             "INNER JOIN donor_gifts dg ON dgp.GiftId = dg.id WHERE dgp.actualDate IS NOT NULL AND deleted = 0 AND "
             "dg.FKHonorarium <> 0 GROUP BY dg.FKHonorarium) DF ON donor_list_honorariums.Id = DF.FKHonorarium) ";
    if (!Flag(IncludeVisible, false)) sql += " WHERE visible = " + Lit(true, kBool);
    sql += " ORDER BY [order] ASC";
    auto list = com::MakeObject<Honorariums>();
    ado::RowReader rows(host::Query(sql));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      auto h = LoadHonorarium(rows.Value("Id").ToInt32());
      if (!h) continue;
      if (withDate) h->SetLastDonation(rows.Value("LastDonation").ToDate());
      com::Variant key(h->id());
      list->Add(com::Variant(h), key);
    }
    rows.Close();
    result = com::Variant(list);
  });
}

// A donor stored twice on one list is shown once.
com::ComPtr<benivo::ListItems> AttributeManage::LoadNotifyList(std::int32_t honorariumId) {
  auto list = com::MakeObject<benivo::ListItems>();
  ado::RowReader rows(host::Query(
      "SELECT n.Id, n.FKContentId, d.Display FROM donor_list_honorariums_notify n INNER JOIN "
      "donor_donors d ON n.FKContentId = d.id WHERE n.FKListId = " + Num(honorariumId) + " ORDER BY n.Id"));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const std::int32_t donor = rows.Value("FKContentId").ToInt32();
    if (!list->ItemByKey(com::Variant(donor)).IsEmpty()) continue;
    auto item = com::MakeObject<benivo::ListItem>();
    item->SetFKListId(honorariumId);
    item->SetFKEntityId(donor);
    if (auto v = rows.Value("Display"); host::Present(v)) item->SetDisplay(v.ToString());
    item->SetId(rows.Value("Id").ToInt32());
    item->SetIsNew(false);
    item->SetIsDirty(false);
    com::Variant key(donor), sort(true);
    list->Add(com::Variant(item), key, sort);
  }
  rows.Close();
  return list;
}

com::Variant AttributeManage::GetNotifyList(const com::Variant& HonorariumId) {
  return Reported("GetNotifyList", com::Variant(), [&](com::Variant& result) {
    result = com::Variant(LoadNotifyList(HonorariumId.ToInt32()));
  });
}

com::Variant AttributeManage::GetHonorariumNotifications(const com::Variant& DonorId) {
  return Reported("GetHonorariumNotifications", com::Variant(), [&](com::Variant& result) {
    auto list = com::MakeObject<Honorariums>();
    ado::RowReader rows(host::Query(
        "SELECT DISTINCT n.FKListId, h.[order] FROM donor_list_honorariums_notify n INNER JOIN donor_list_honorariums h "
        "ON n.FKListId = h.id WHERE n.FKContentId = " + Num(DonorId.ToInt32()) + " ORDER BY h.[order] ASC"));
    for (; !rows.AtEnd(); rows.MoveNext())
      if (auto h = LoadHonorarium(rows.Value(0).ToInt32())) {
        com::Variant key(h->id());
        list->Add(com::Variant(h), key);
      }
    rows.Close();
    result = com::Variant(list);
  });
}

// The donor's row on the list: the stored one when the donor is there already (a donor is
// never stored twice on one list, so the readers and GetHonorariumNotifications keep working),
// else a new one (0 when the database's key refuses it as a duplicate: the donor is there
// already). `existed` says whether the donor was.
std::int32_t AttributeManage::NotifyRow(const com::Variant& EntityId, const com::Variant& ListId, bool& existed) {
  const std::string where = " WHERE FKListId = " + Lit(ListId, kNumber) + " AND FKContentId = " + Lit(EntityId, kNumber);
  ado::RowReader stored(host::Query("SELECT Id FROM donor_list_honorariums_notify" + where));
  existed = !stored.AtEnd();
  if (existed) {
    const std::int32_t id = stored.Value(0).ToInt32();
    stored.Close();
    return id;
  }
  stored.Close();
  try {
    host::Execute("INSERT INTO donor_list_honorariums_notify (FKListId, FKContentId) VALUES (" + Lit(ListId, kNumber) +
                  ", " + Lit(EntityId, kNumber) + ")");
  } catch (const com::ComError& e) {
    // Stored meanwhile (another user's save), and the database's own key refuses the second row.
    if (!benivo::modCommon::IsDuplicateKeyError(e.number(), com::Variant(false))) throw;
    existed = true;
    return 0;
  }
  com::Variant id = host::LastIdentity();
  return host::Present(id) ? id.ToInt32() : 0;
}

// A donor already on the list is refused like a duplicate key: an empty answer and no report.
// The list is named by a 32-bit id, so a fractional number names the list it rounds to.
com::Variant AttributeManage::AddToNotifyList(const com::Variant& EntityId, const com::Variant& ListId) {
  return Reported("AddToNotifyList", com::Variant(), [&](com::Variant& result) {
    bool existed = false;
    const std::int32_t id = NotifyRow(EntityId, com::Variant(ListId.ToInt32()), existed);
    if (!existed) result = com::Variant(id);
  });
}

bool AttributeManage::RemoveFromNotifyList(const com::Variant& EntityId, const com::Variant& ListId) {
  return Reported("RemoveFromNotifyList", false, [&](bool& result) {
    host::Execute("DELETE FROM donor_list_honorariums_notify WHERE FKListId = " + Lit(ListId, kNumber) +
                  " AND FKContentId = " + Lit(EntityId, kNumber));
    result = true;
  });
}

// The honorarium's row, then its notify list: removals before additions, and no removal of a
// donor who is on the list again, so a donor added, removed and added again in one edit stays on
// it. The entries keep their flags and the list its deleted items (a donor already stored is not
// stored twice), so a save that is rolled back leaves the edit to be saved again. A stored
// record is no longer new: a second save must not insert it again.
void AttributeManage::SaveHonorarium(Honorarium& h, bool insert) {
  if (insert) {
    host::Execute("INSERT INTO donor_list_honorariums ([value],[title],[description],[order],visible) VALUES (" +
                  Lit(h.DisplayName(), kText) + "," + Lit(h.Title(), kText) + "," + Lit(h.Description(), kText) + "," +
                  Lit(h.Order(), kNumber) + "," + Lit(h.Visible(), kBool) + ")");
    if (com::Variant id = host::LastIdentity(); host::Present(id)) h.SetId(id.ToInt32());
  } else {
    host::Execute("UPDATE donor_list_honorariums SET [value] = " + Lit(h.DisplayName(), kText) +
                  ", [title] = " + Lit(h.Title(), kText) + ", [description] = " + Lit(h.Description(), kText) +
                  ", [order] = " + Lit(h.Order(), kNumber) + ", visible = " + Lit(h.Visible(), kBool) +
                  " WHERE id = " + Num(h.id()));
  }
  // Read through the property: a list not held yet is loaded (a new honorarium's is empty).
  com::ComPtr<benivo::ListItems> notify = h.NotifyList();
  if (!notify) com::Raise(1717, "AttributeManage", "The notify list of '" + h.DisplayName() + "' could not be read.");
  for (const com::Variant& entry : notify->DeletedItems()->Items()) {
    auto* item = dynamic_cast<benivo::ListItem*>(entry.RawDispatch());
    if (!item) continue;
    const std::int32_t donor = item->FKEntityId();
    if (!notify->ItemByKey(com::Variant(donor)).IsEmpty()) continue;  // added back in the same edit
    host::Execute("DELETE FROM donor_list_honorariums_notify WHERE FKListId = " + Num(h.id()) +
                  " AND FKContentId = " + Num(donor));
  }
  for (std::int32_t i = 1; i <= notify->Count(); ++i) {
    auto* item = dynamic_cast<benivo::ListItem*>(notify->Item(com::Variant(i)).RawDispatch());
    if (!item || !item->IsNew()) continue;
    bool existed = false;
    NotifyRow(com::Variant(item->FKEntityId()), com::Variant(h.id()), existed);
  }
  h.SetIsNew(false);
}

bool AttributeManage::InsertHonorarium(const com::Variant& vHonorarium) {
  return Reported("InsertHonorarium", false, [&](bool& result) {
    host::OwnTransaction tx;
    SaveHonorarium(*AsHonorarium(vHonorarium), true);
    tx.Commit();
    result = true;
  });
}

bool AttributeManage::UpdateHonorarium(const com::Variant& vHonorarium) {
  return Reported("UpdateHonorarium", false, [&](bool& result) {
    host::OwnTransaction tx;
    SaveHonorarium(*AsHonorarium(vHonorarium), false);
    tx.Commit();
    result = true;
  });
}

// The gifts and profiles that name it lose the name, its notify rows go, then its row: all in
// one transaction.
void AttributeManage::RemoveHonorarium(Honorarium& h) {
  const std::string n = Num(h.id());
  host::Execute("UPDATE donor_gifts SET FKHonorarium = 0 WHERE FKHonorarium = " + n);
  host::Execute("UPDATE donor_recurring_donation_profiles SET FKHonorarium = 0 WHERE FKHonorarium = " + n);
  host::Execute("DELETE FROM donor_list_honorariums_notify WHERE FKListid = " + n);
  host::Execute("DELETE FROM donor_list_honorariums WHERE id = " + n);
}

bool AttributeManage::DeleteHonorarium(const com::Variant& vHonorarium) {
  return Reported("DeleteHonorarium", false, [&](bool& result) {
    host::OwnTransaction tx;
    RemoveHonorarium(*AsHonorarium(vHonorarium));
    tx.Commit();
    result = true;
  });
}

bool AttributeManage::UpdateHonorariums(const com::Variant& vHonorariums) {
  return Reported("UpdateHonorariums", false, [&](bool& result) {
    auto* list = AsList<Honorariums>(vHonorariums);
    host::OwnTransaction tx;
    StateGuard<Honorarium> states;
    for (const com::Variant& item : list->DeletedItems()->Items())
      if (Honorarium* h = AsHonorarium(item); h->id() != 0) RemoveHonorarium(*h);
    for (const com::Variant& item : list->items()) {
      Honorarium* h = AsHonorarium(item);
      states.Keep(*h);
      if (h->IsNew()) SaveHonorarium(*h, true);
      else if (h->IsDirty() || (h->NotifyListLoaded())) SaveHonorarium(*h, false);
    }
    tx.Commit();
    states.Commit();
    com::Call(host::Document(), "ForceUpdate");
    result = true;
  });
}

const com::DispatchTable& AttributeManage::Table() const {
  using M = AttributeManage;
  static const auto t = com::DispatchTable::Build<M>("AttributeManage")
                            .Method("GetNewAttribute", &M::GetNewAttribute)
                            .Method("GetPaymentTypes", &M::GetPaymentTypes)
                            .Method("GetPaymentType", &M::GetPaymentType)
                            .Method("UpdatePaymentTypes", &M::UpdatePaymentTypes)
                            .Method("UpdatePaymentType", &M::UpdatePaymentType)
                            .Method("InsertPaymentType", &M::InsertPaymentType)
                            .Method("DeletePaymentType", &M::DeletePaymentType)
                            .Method("IsPaymentTypeInUse", &M::IsPaymentTypeInUse)
                            .Method("GetHonorariums", &M::GetHonorariums)
                            .Method("GetHonorarium", &M::GetHonorarium)
                            .Method("GetNotifyList", &M::GetNotifyList)
                            .Method("GetHonorariumNotifications", &M::GetHonorariumNotifications)
                            .Method("UpdateHonorariums", &M::UpdateHonorariums)
                            .Method("UpdateHonorarium", &M::UpdateHonorarium)
                            .Method("InsertHonorarium", &M::InsertHonorarium)
                            .Method("DeleteHonorarium", &M::DeleteHonorarium)
                            .Method("AddToNotifyList", &M::AddToNotifyList)
                            .Method("RemoveFromNotifyList", &M::RemoveFromNotifyList)
                            .Done();
  return t;
}

}  // namespace donations

// The honorarium's latest gift date: payments with a date, of gifts that are not deleted.
com::Date donations::Honorarium::LastDonation() {
  if (!lastKnown_) {
    lastDonation_ = com::Date{0};
    ado::RowReader rows(host::Query(
        "SELECT MAX(dgp.actualDate) FROM donor_gifts_payments dgp INNER JOIN donor_gifts dg ON dgp.GiftId = dg.id "
        "WHERE dgp.actualDate IS NOT NULL AND dg.deleted = 0 AND dg.FKHonorarium = " + host::Num(id_)));
    if (!rows.AtEnd())
      if (com::Variant v = rows.Value(0); host::Present(v)) lastDonation_ = v.ToDate();
    rows.Close();
    lastKnown_ = true;
  }
  return lastDonation_;
}
