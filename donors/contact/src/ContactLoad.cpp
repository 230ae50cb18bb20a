// ContactManage's read side: a donor's records in their ranked order, single records by id and
// new empty records. A list is read with one statement: the ranking query carries the records'
// own columns, so no record costs a statement of its own.
#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "contact/ContactManage.h"

namespace donors::contact {

using com::Variant;

namespace {

// The rank of a donor's records: its linked records first, in the order of the link columns,
// then (addresses) the seasonal ones, then the rest; equal ranks by ascending id.
std::string Ranking(const char* alias, const char* table, const char* orderName,
                    std::initializer_list<const char*> links, bool seasonalRank, const std::string& donor,
                    bool sqlServer) {
  const std::string a = alias;
  std::string rank;
  // Counts the ranks in both dialects, so the two forms must add their conditions in the same
  // order to give a record the same rank.
  int n = 0;
  if (sqlServer) {
    rank = "CASE";
    // The first condition that holds wins, so an address that is both the mailing and the primary
    // one gets rank 1. For phones the whole text is CASE WHEN dcp.Id=dd.FKPhone THEN 1 WHEN
    // dcp.Id=dd.FKPhone2 THEN 2 WHEN dcp.Id=dd.FKPhone3 THEN 3 ELSE 4 END.
    for (const char* link : links) rank += " WHEN " + a + ".Id=dd." + link + " THEN " + std::to_string(++n);
    if (seasonalRank) rank += " WHEN " + a + ".Seasonal=1 THEN " + std::to_string(++n);
    rank += " ELSE " + std::to_string(n + 1) + " END";
  } else {
    // Collects one bracket for each IIf opened. Phones get
    // IIf(dcp.Id=dd.FKPhone,1,IIf(dcp.Id=dd.FKPhone2,2,IIf(dcp.Id=dd.FKPhone3,3,4))).
    std::string close;
    for (const char* link : links) {
      rank += "IIf(" + a + ".Id=dd." + link + "," + std::to_string(++n) + ",";
      close += ")";
    }
    if (seasonalRank) {
      // Tests the field itself, because Access stores True as -1 and a comparison with 1 would not
      // match.
      rank += "IIf(" + a + ".Seasonal," + std::to_string(++n) + ",";
      close += ")";
    }
    rank += std::to_string(n + 1) + close;
  }
  // The inner SELECT names the rank so that the outer ORDER BY can use it; Access does not accept
  // a computed column's alias in the ORDER BY of the same SELECT. The donor text goes in as it is,
  // so it must already be a literal.
  return "SELECT * FROM( SELECT " + a + ".*, " + rank + " As " + orderName + " FROM " + table + " " + a +
         " INNER JOIN donor_donors dd ON " + a + ".FKdonorid = dd.id WHERE " + a + ".FKdonorid=" + donor + ") F1 " +
         "ORDER BY " + orderName + ", F1.Id ";
}

bool Has(const Variant& v) { return !v.IsNull() && !v.IsEmpty(); }

// The record's fields from the current row; a Null column leaves its field at zero. The record
// is clean afterwards.
void FillCommon(ContactRecord& r, ado::RowReader& rows) {
  // Unlike the other columns, the id is converted without a test for Null, so each query has to
  // supply it.
  r.id = rows.Value("id").ToInt32();
  if (Variant v = rows.Value("FKdonorId"); Has(v)) r.donorId = v.ToInt32();
  if (Variant v = rows.Value("name"); Has(v)) r.displayName = v.ToString();
  if (Variant v = rows.Value("order"); Has(v)) r.order = v.ToInt32();
}

com::ComPtr<Address> ReadAddress(ado::RowReader& rows) {
  auto a = com::MakeObject<Address>();
  FillCommon(*a, rows);
  auto text = [&](const char* column, std::string& out) {
    if (Variant v = rows.Value(column); Has(v)) out = v.ToString();
  };
  auto whole = [&](const char* column, std::int32_t& out) {
    if (Variant v = rows.Value(column); Has(v)) out = v.ToInt32();
  };
  auto small = [&](const char* column, std::int16_t& out) {
    if (Variant v = rows.Value(column); Has(v)) out = v.ToInt16();
  };
  text("address1", a->street1);
  text("address2", a->street2);
  text("city", a->city);
  whole("FKstate", a->state);
  text("zip", a->zip);
  text("deliverypoint", a->deliveryPoint);
  whole("FKcountry", a->country);
  if (Variant v = rows.Value("Seasonal"); Has(v)) a->seasonal = v.ToBool();
  small("BegMonth", a->begMonth);
  small("BegDay", a->begDay);
  small("EndMonth", a->endMonth);
  small("EndDay", a->endDay);
  whole("phoneNumber", a->phone);
  whole("faxNumber", a->fax);
  if (Variant v = rows.Value("latitude"); Has(v)) a->latitude = v.ToDouble();
  if (Variant v = rows.Value("longitude"); Has(v)) a->longitude = v.ToDouble();
  // Marks the record as already stored and unchanged, whereas GetNewContact hands out records with
  // isNew set.
  a->isNew = false;
  a->isDirty = false;
  return a;
}

// Phones and emails both keep their text in the "value" column, so one reader serves both; the
// member pointer names the field that receives it.
template <class T>
com::ComPtr<T> ReadValueRecord(ado::RowReader& rows, std::string T::*value) {
  auto r = com::MakeObject<T>();
  FillCommon(*r, rows);
  if (Variant v = rows.Value("value"); Has(v)) (*r).*value = v.ToString();
  r->isNew = false;
  r->isDirty = false;
  return r;
}

// The three wrappers return a Variant so that they share the Reader signature, which lets LoadOne
// and LoadList take any of them.
Variant ReadPhone(ado::RowReader& rows) { return Variant(ReadValueRecord<PhoneNumber>(rows, &PhoneNumber::number)); }
Variant ReadEmail(ado::RowReader& rows) { return Variant(ReadValueRecord<EmailAddress>(rows, &EmailAddress::address)); }
Variant ReadAddressVariant(ado::RowReader& rows) { return Variant(ReadAddress(rows)); }

using Reader = Variant (*)(ado::RowReader&);

using RankingSql = std::string (*)(const std::string&, bool);

// Has three outcomes: the record, Nothing when no row has the id, and Empty after a reported
// failure. A caller must tell the last two apart to know whether the record is absent or could not
// be read.
Variant LoadOne(const char* member, const std::string& sql, Reader read) {
  try {
    ado::RowReader rows(Open(sql));
    if (rows.AtEnd()) {
      rows.Close();
      return Variant::Nothing();
    }
    // Copies the columns into a record of its own, so the set can be closed before the record is
    // returned.
    Variant record = read(rows);
    rows.Close();
    return record;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage(member, e));
    return Variant();
  }
}

}  // namespace

std::string ContactManage::AddressRankingSql(const std::string& donor, bool sqlServer) {
  // The ranks are 1 to 4 for the links, 5 for a seasonal address and 6 for the rest. If address 7
  // is both mailing and primary and address 9 is FKAddress2, 7 gets rank 1 and 9 gets rank 3; rank
  // 2 stays unused.
  return Ranking("dca", "donor_ContactInfo_Addresses", "AddressOrder", {"FKMailing", "FKPrimary", "FKAddress2", "FKAddress3"},
                 true, donor, sqlServer);
}
std::string ContactManage::PhoneRankingSql(const std::string& donor, bool sqlServer) {
  // Phones have no seasonal rank, so those not linked from the donor share rank 4 and follow by
  // id.
  return Ranking("dcp", "donor_ContactInfo_Phones", "PhoneOrder", {"FKPhone", "FKPhone2", "FKPhone3"}, false, donor,
                 sqlServer);
}
std::string ContactManage::EmailRankingSql(const std::string& donor, bool sqlServer) {
  return Ranking("dce", "donor_ContactInfo_Emails", "EmailOrder", {"FKEmail", "FKEmail2", "FKEmail3"}, false, donor,
                 sqlServer);
}

namespace {
// The donor as a number literal; an empty or unsaved donor reads as 0 and so finds nothing.
std::string DonorLiteral(const Variant& id) {
  const Variant& v = id.Deref();
  return Num(v.IsEmpty() || v.IsMissing() || v.IsNull() ? Variant(0) : v);
}
}  // namespace

namespace {

// A donor's records by the ranking statement; Empty (after the report) when anything fails.
Variant LoadList(const char* member, com::ComPtr<ContactList> list, RankingSql ranking, const Variant& donor, Reader read) {
  try {
    // Rows arrive in rank order and Add appends them, so the list's positions follow the ranking
    // with no sort afterwards.
    ForEachRow(ranking(DonorLiteral(donor), IsSqlServer()), [&](ado::RowReader& rows) {
      Variant record = read(rows);
      // Needs a variable, because Add takes the key by reference. With a nonzero id the record is
      // stored under that id; a zero would get a temporary negative key.
      Variant key(com::Get(record, "id").ToInt32());
      list->Add(record, key);
    });
    return Variant(list);
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage(member, e));
    // The records read before the failure are dropped, so a caller does not mistake a partial list
    // for the donor's complete one.
    return Variant();
  }
}

}  // namespace

Variant ContactManage::GetAddresses(const Variant& FKdonorId) {
  return LoadList("GetAddresses", NewAddresses(), &AddressRankingSql, FKdonorId, &ReadAddressVariant);
}
Variant ContactManage::GetPhones(std::int32_t FKdonorId) {
  return LoadList("GetPhones", NewPhoneNumbers(), &PhoneRankingSql, Variant(FKdonorId), &ReadPhone);
}
Variant ContactManage::GetEmails(std::int32_t FKdonorId) {
  return LoadList("GetEmails", NewEmailAddresses(), &EmailRankingSql, Variant(FKdonorId), &ReadEmail);
}

Variant ContactManage::GetAddress(std::int32_t id) {
  // Selects by id alone, without the join to the donor that the list query makes, so the record is
  // found whichever donor it belongs to.
  return LoadOne("GetAddress", "SELECT * FROM donor_ContactInfo_addresses WHERE id = " + Id(id), &ReadAddressVariant);
}
Variant ContactManage::GetPhone(std::int32_t id) {
  return LoadOne("GetPhone", "SELECT * FROM donor_ContactInfo_phones WHERE id = " + Id(id), &ReadPhone);
}
Variant ContactManage::GetEmail(std::int32_t id) {
  return LoadOne("GetEmail", "SELECT * FROM donor_ContactInfo_emails WHERE id = " + Id(id), &ReadEmail);
}

Variant ContactManage::GetNewContact(const std::string& ContactType) {
  // Makes the type's case irrelevant: "Phone" and "PHONE" give the same record. An unknown type
  // raises to the caller, while the read methods report their errors and return Empty.
  const std::string type = com::ToUpper(ContactType);
  com::ComPtr<ContactRecord> record;
  if (type == "ADDRESS")
    record = com::MakeObject<Address>();
  else if (type == "PHONE")
    record = com::MakeObject<PhoneNumber>();
  else if (type == "EMAIL")
    record = com::MakeObject<EmailAddress>();
  else
    com::RaiseObjectRequired();
  record->isNew = true;
  // Passes the record as IDispatch, so one return path serves all three types and callers reach
  // the members by name.
  return Variant(static_cast<com::IDispatch*>(record.get()));
}

}  // namespace donors::contact
