// The gift search over DonationCriteria in both dialects, the item lists over the gift list
// views, and the manager's list, cache, wizard and payments objects. A filled search loads
// the gifts it found a few hundred per statement.
#include "Host.h"
#include "Sql.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "com/registry.h"
#include "procedures/common.h"
#include "procedures/saved_lists.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"

namespace donations {

namespace {
// Turns a filled criteria object into one SQL statement, runs it, and returns a keyed collection
// of gifts that are either loaded in full or carry only their ids. Callers reach the criteria by
// name: the name resolves to a dispatch id, the id indexes a table of member pointers, and the
// statement builder later reads those same members, where an Empty one adds no condition. The
// remaining methods set up list objects over the gift views or hand out helper objects; three
// helpers are created once and kept on the manager, while the payments object is new for each
// call.
bool Set(const com::Variant& v) { return !v.IsEmpty() && !v.IsMissing(); }
std::string Key(const com::Variant& v) { return sql::Lit(v, benivo::icFOREIGN_KEY); }
// Null and Empty both read as no text here, while Set counts Null as a value. So a Null
// CustomWhere adds nothing, but a Null FKFund still adds its condition.
std::string Text(const com::Variant& v) { return v.IsEmpty() || v.IsNull() ? std::string() : v.ToString(); }
}  // namespace

namespace {
struct CriteriaField {
  const char* name;
  com::Variant DonationCriteria::*field;
};
// An entry's position decides its dispatch id: GiftId is 1000, PaymentId 1001 and MaxRows, at
// index 13, is 1013. Inserting or moving an entry changes the ids of those after it.
constexpr CriteriaField kCriteria[] = {
    {"GiftId", &DonationCriteria::GiftId},           {"PaymentId", &DonationCriteria::PaymentId},
    {"DonorId", &DonationCriteria::DonorId},         {"FKAppeal", &DonationCriteria::FKAppeal},
    {"FKFund", &DonationCriteria::FKFund},           {"IncludesFund", &DonationCriteria::IncludesFund},
    {"FKCampaign", &DonationCriteria::FKCampaign},   {"FKHonorarium", &DonationCriteria::FKHonorarium},
    {"DonationDate", &DonationCriteria::DonationDate}, {"DateEntered", &DonationCriteria::DateEntered},
    {"IncludeDeleted", &DonationCriteria::IncludeDeleted}, {"CustomWhere", &DonationCriteria::CustomWhere},
    {"CustomOrderBy", &DonationCriteria::CustomOrderBy}, {"MaxRows", &DonationCriteria::MaxRows}};
constexpr com::DISPID kFirstCriteriaId = 1000;
}  // namespace

// The static table is built once and lists no members; the criteria names are answered by
// ResolveName and their ids by InvokeDynamic.
const com::DispatchTable& DonationCriteria::Table() const {
  static const auto table = com::DispatchTable::Build<DonationCriteria>("DonationCriteria").Done();
  return table;
}

// Names match without regard to case, and an unknown name leaves the id untouched.
com::HRESULT DonationCriteria::ResolveName(std::string_view name, com::DISPID& id) {
  for (std::size_t i = 0; i < std::size(kCriteria); ++i)
    if (com::EqualsNoCase(kCriteria[i].name, name)) {
      id = kFirstCriteriaId + static_cast<com::DISPID>(i);
      return com::S_OK;
    }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT DonationCriteria::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                             com::Variant* result, com::ExcepInfo*) {
  // For an id below 1000 the cast wraps to a huge index, so the next line tests the id as well as
  // the upper bound before the table is read.
  const auto index = static_cast<std::size_t>(id - kFirstCriteriaId);
  if (id < kFirstCriteriaId || index >= std::size(kCriteria)) return com::DISP_E_MEMBERNOTFOUND;
  com::Variant& field = this->*kCriteria[index].field;
  if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) {
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    // Deref stores the value behind a by-reference argument rather than the reference. Putting an
    // Empty value switches that criterion off again.
    field = args[0].Deref();
    return com::S_OK;
  }
  if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
  if (result) *result = field;
  return com::S_OK;
}

com::Variant DonationManage::GetNewDonationCriteria() {
  auto c = com::MakeObject<DonationCriteria>();
  // Zero means no row limit: SearchStatement writes TOP only for a number above zero.
  c->MaxRows = com::Variant(0);
  return com::Variant(static_cast<com::IDispatch*>(c.get()));
}

// The statement yields one row per payment, not per gift, so a gift with two matching payments
// comes back twice with the same GiftId. The joins are nested in parentheses, and both branches of
// the IncludesFund test must close the one opened here.
std::string DonationManage::SearchStatement(const DonationCriteria& c, bool sqlServer) {
  std::string s = "SELECT ";
  const std::int32_t top = Set(c.MaxRows) ? c.MaxRows.ToInt32() : 0;
  if (top > 0) s += "TOP " + std::to_string(top);
  s += " donor_gifts.Id AS GiftId, donor_gifts_payments.Id AS PaymentId FROM ((donor_gifts INNER JOIN "
       "donor_gifts_payments ON donor_gifts.Id = donor_gifts_payments.GiftId) ";
  // FKFund compares the gift's own fund, while this looks for active transaction rows of the
  // payment. Grouping by FKPayment keeps a payment with two rows in the same fund from appearing
  // twice.
  if (Set(c.IncludesFund))
    s += "INNER JOIN (SELECT FKPayment FROM donor_gifts_payments_transactions WHERE (NOT active = 0) AND FKFund = " +
         Key(c.IncludesFund) + " GROUP BY FKPayment) F1 ON donor_gifts_payments.Id = F1.FKPayment)";
  else
    s += ")";
  bool first = true;
  auto cond = [&](const std::string& text) {
    s += first ? " WHERE " : " AND ";
    s += text;
    first = false;
  };
  // Cuts the time of day off the column so that a whole day matches: 45000.75 becomes 45000. The
  // server dialect goes through a whole number, the other through DateValue. A Null date stays
  // Null and so matches no day.
  auto datePart = [&](const char* column) {
    const std::string col = column;
    return sqlServer ? "CASE WHEN " + col + " Is Null THEN Null ELSE CONVERT(DATETIME,CONVERT(INT,CONVERT(FLOAT,CONVERT(DATETIME," +
                           col + ")))) END = "
                     : "IIf(" + col + " Is Null,Null,DateValue(" + col + ")) = ";
  };
  // This condition is unconditional, so WHERE is always opened here and the later ones join with
  // AND. Pledges themselves are never found by this search.
  cond("pledge = 0");
  // Deleted gifts stay out unless IncludeDeleted is both set and true; an untouched criterion
  // hides them.
  if (!(Set(c.IncludeDeleted) && c.IncludeDeleted.ToBool())) cond("deleted = 0");
  if (Set(c.GiftId)) cond("donor_gifts.id = " + Key(c.GiftId));
  if (Set(c.PaymentId)) cond("donor_gifts_payments.Id = " + Key(c.PaymentId));
  if (Set(c.DonorId)) cond("DonorId = " + Key(c.DonorId));
  if (Set(c.FKAppeal)) cond("FKSource = " + Key(c.FKAppeal));
  if (Set(c.FKFund)) cond("donor_gifts.FKFund = " + Key(c.FKFund));
  if (Set(c.FKCampaign)) cond("FKCampaign = " + Key(c.FKCampaign));
  if (Set(c.FKHonorarium)) cond("FKHonorarium = " + Key(c.FKHonorarium));
  if (Set(c.DonationDate)) cond(datePart("ActualDate") + sql::Lit(c.DonationDate, benivo::icDATE));
  if (Set(c.DateEntered)) cond(datePart("dateEntered") + sql::Lit(c.DateEntered, benivo::icDATE));
  // The caller's text goes in as written, so it must be a condition in the dialect of the database
  // in use.
  if (!Text(c.CustomWhere).empty()) cond(Text(c.CustomWhere));
  if (!Text(c.CustomOrderBy).empty()) s += " ORDER BY " + Text(c.CustomOrderBy);
  return s;
}

namespace {
// The found gifts, loaded as GetDonation loads each: a load that fails is reported as
// GetDonation reports it, and the search then fails for want of the gift, reported in its turn.
std::vector<com::ComPtr<Donation>> LoadFound(DonationManage& manage, const std::vector<std::int32_t>& ids) {
  try {
    return manage.LoadDonations(ids);
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonation", e);
  }
  // Reached only after a failed load. It raises outside the try block above, so the error goes to
  // GetDonationsBySearch, whose handler reports it and returns an Empty value.
  com::Raise(91, "GetDonationsBySearch", "Object variable or With block variable not set");
}
}  // namespace

com::Variant DonationManage::GetDonationsBySearch(const com::Variant& searchClass, const com::Variant& fillDonation) {
  try {
    const bool sqlServer = host::IsSqlServer();
    // Leaving the argument out means full loading; only a value that converts to false gives the
    // light gifts.
    const bool fill = fillDonation.IsMissing() || fillDonation.ToBool();
    const com::Variant& search = searchClass.Deref();
    if (search.IsObject() && search.IsNothing()) {
      host::ErrorUnexpected("The GetDonationsBySearch method requires a valid search class", com::Missing());
      return {};
    }
    // A value that is no object at all is an ordinary failure (Object required), reported below.
    auto* criteria = dynamic_cast<DonationCriteria*>(com::DispatchOf(search));
    // An object of another class also ends here, since the cast gives null for it.
    if (!criteria) com::RaiseTypeMismatch("GetDonationsBySearch");
    auto result = com::MakeObject<Donations>();
    // The id pairs are collected first and the reader's block ends before gifts are loaded, so the
    // reader is gone when LoadFound runs its own statements.
    std::vector<std::pair<std::int32_t, std::int32_t>> found;
    {
      ado::RowReader rows(sql::Query(SearchStatement(*criteria, sqlServer)));
      if (!rows.AtEnd()) {
        const std::size_t g = rows.Column("GiftId"), p = rows.Column("PaymentId");
        for (; !rows.AtEnd(); rows.MoveNext()) found.emplace_back(rows.Value(g).ToInt32(), rows.Value(p).ToInt32());
      }
    }
    if (fill) {
      std::vector<std::int32_t> ids;
      ids.reserve(found.size());
      for (auto& f : found) ids.push_back(f.first);
      for (auto& gift : LoadFound(*this, ids))
        result->AddKeyed(com::Variant(static_cast<com::IDispatch*>(gift.get())), gift->Long("GiftId"));
    } else {
      // The field positions are looked up once, ahead of the loop over the rows.
      const std::size_t idField = FieldId("id"), giftField = FieldId("GiftId"), paymentField = FieldId("PaymentId");
      for (auto& [giftId, paymentId] : found) {
        auto d = com::MakeObject<Donation>();
        // A light gift carries just three values: the gift's id under both id and GiftId, and the
        // id of the payment that matched.
        d->SetInternal(idField, com::Variant(giftId));
        d->SetInternal(giftField, com::Variant(giftId));
        d->SetInternal(paymentField, com::Variant(paymentId));
        result->AddKeyed(com::Variant(static_cast<com::IDispatch*>(d.get())), giftId);
      }
    }
    return com::Variant(static_cast<com::IDispatch*>(result.get()));
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonationsBySearch", e);
    return {};
  }
}

namespace {
// The module's item lists start from the shared modModule.NewItemList (a missing argument
// counts as empty text).
com::Variant NewItemList(const com::Variant& filter, const com::Variant& sort) {
  return benivo::modModule::NewItemList(Set(filter) ? Text(filter) : std::string(), Set(sort) ? Text(sort) : std::string());
}
// An id handed in, even an empty one, filters the list: it is taken as a whole number (empty is 0).
std::string GiftIdText(const com::Variant& id) {
  // Converting to a number first means the filter receives digits only: the text "12" gives
  // "giftId = 12". Text that is no number raises, and the list methods let that error through to
  // their caller.
  return std::to_string(id.Deref().ChangeType(com::VT_I4).ToInt32());
}
}  // namespace

com::Variant DonationManage::ItemList(const com::Variant& id, const com::Variant& filter, const com::Variant& sort,
                                      com::Variant& includeDeleted) {
  com::Variant list = NewItemList(filter, sort);
  com::Put(list, "BaseQuery", std::string("SELECT * FROM vw_donor_gift_list_query"));
  // The test is for a missing argument, not an Empty one, so an Empty id narrows the list to
  // giftId = 0 instead of showing all gifts.
  if (!id.IsMissing()) com::Call(list, "appendfilter", "giftId = " + GiftIdText(id));
  if (!(Set(includeDeleted) && includeDeleted.ToBool())) com::Call(list, "appendfilter", std::string("deleted = 0"));
  return list;
}

// Unlike ItemList this adds no filter on deleted gifts, and it sets the cursor and lock types on
// the list.
com::Variant DonationManage::UpdateableItemList(const com::Variant& id, const com::Variant& filter,
                                                const com::Variant& sort) {
  com::Variant list = NewItemList(filter, sort);
  com::Put(list, "BaseQuery", std::string("SELECT * FROM donor_gift_list_updateable_query"));
  com::Put(list, "CursorType", 1);
  com::Put(list, "LockType", 3);
  if (!id.IsMissing()) com::Call(list, "appendfilter", "giftId = " + GiftIdText(id));
  return list;
}

namespace {
com::Variant Kept(com::Variant& slot, const char* progId) {
  // The object is made on first use and the same one is returned afterwards. If creation raises,
  // the slot stays Empty and the next call tries again.
  if (slot.IsEmpty()) slot = com::Variant(com::CreateObject(progId));
  return slot;
}
}  // namespace

com::Variant DonationManage::Lists() { return Kept(lists_, kDonationListsProgId); }
com::Variant DonationManage::CachedList() { return Kept(cache_, kDonationListCacheProgId); }
com::Variant DonationManage::Wizards() { return Kept(wizard_, kDonationWizardProgId); }

// Nothing is kept between calls: each caller gets its own payments object, initialized before it
// is handed out.
com::Variant DonationManage::Payments() {
  com::Variant payments(com::CreateObject(kPaymentsProgId));
  com::Call(payments, "OnInitialize");
  return payments;
}

// The id is a Long of the interface: a value that is no whole number fails the call itself,
// before the member's own trap, and is not reported.
com::Variant DonationManage::GetPayment(std::int32_t id) {
  try {
    // Creating the object inside the try block means a failure to create it is also reported and
    // answered with Nothing.
    com::Variant payments = Payments();
    com::Call(payments, "Load", id, true);
    // The list's first entry: an id that loads no payment fails here and is reported.
    return com::Get(com::Get(payments, "List"), "Item", std::int32_t{1});
  } catch (const com::ComError& e) {
    host::ReportManageError("GetPayment", e);
    return com::Variant::Nothing();
  }
}

}  // namespace donations
