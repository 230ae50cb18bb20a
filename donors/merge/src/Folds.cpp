// The in-memory folds of the preparation and the row writer (see Folds.h).
#include "Folds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "donorsmodule/modCommon.h"
#include "mailing/MailingProcess.h"
#include "mailing/MergeItems.h"
#include "merge/MergeEngine.h"
#include "procedures/ListItems.h"
#include "procedures/card_numbers.h"
#include "procedures/common.h"
#include "procedures/money_text.h"
#include "procedures/text.h"

namespace donors::merge {

using com::Variant;
namespace host = donors::contact;

namespace {

bool Missing(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

com::Currency Money(const Variant& v) { return Missing(v) ? com::Currency{} : v.ToCurrency(); }

std::string MoneyValue(com::Currency c) { return Variant(c).ToString(); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Digits(int value, int width) {
  std::string s = std::to_string(value);
  return s.size() >= static_cast<std::size_t>(width) ? s : std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

// A date's digits: yyyymmdd, or on the server yymmdd (the last two digits of the year).
std::string DateDigits(const com::DateParts& p, bool server) {
  return (server ? Digits(p.year % 100, 2) : Digits(p.year, 4)) + Digits(p.month, 2) + Digits(p.day, 2);
}

// A moment's stamp: its date's digits and hhnnss.
std::string StampOf(double when, bool server) {
  const com::DateParts p = com::PartsFromDate(when);
  return DateDigits(p, server) + Digits(p.hour, 2) + Digits(p.minute, 2) + Digits(p.second, 2);
}

std::string XmlAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string AddressLine(const Variant& line1, const Variant& line2, const Variant& city, const Variant& state,
                        const Variant& zip) {
  auto text = [](const Variant& v) { return Variant(ValueText(v)); };
  return donors::module::modCommon::FormatAddressLine(text(line1), text(line2), text(city), text(state), text(zip),
                                                      Variant(""))
      .ToString();
}

}  // namespace

Variant CardColumn(std::string_view column, const Variant& value) {
  if (!com::EqualsNoCase(column, "creditaccountnumber")) return value;
  const Variant& v = value.Deref();
  if (!v.IsString() || !benivo::cards::IsProtected(v.RawString())) return value;
  return Variant(benivo::cards::Ending(v.RawString(), "PrepareMailing"));
}

std::string ValueText(const Variant& value) {
  const Variant& v = value.Deref();
  if (Missing(v)) return "";
  if (v.vt() == com::VT_DECIMAL) return MoneyValue(v.ToCurrency());
  return v.ToString();
}

// A value of a payment or schedule row: a "::" or "##" inside it (a fund or campaign named so)
// is broken by a blank, or the letter's table would split the value into fields and rows of
// its own and show every later field of the row in the wrong column.
std::string TableField(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (i + 1 < text.size() && ((text[i] == ':' && text[i + 1] == ':') || (text[i] == '#' && text[i + 1] == '#')))
      out += ' ';
  }
  // A last colon would join the separator after it ("Paid:" + "::" reads as "Paid" and a next
  // field that starts with ":").
  if (!out.empty() && out.back() == ':') out += ' ';
  return out;
}

std::optional<std::size_t> Columns::Find(ado::RowReader& rows, std::string_view name) {
  if (const auto at = at_.find(name); at != at_.end()) return at->second;
  std::optional<std::size_t> position;
  try {
    position = rows.Column(name);
  } catch (const com::ComError&) {
    position.reset();
  }
  at_.emplace(std::string(name), position);
  return position;
}

Variant Columns::Value(ado::RowReader& rows, std::string_view name) {
  const auto at = Find(rows, name);
  return at ? rows.Value(*at) : Variant::Null();
}

// ---- aggregates ----

Aggregates::Aggregates(com::Date fiscalStart, com::Date today, bool zeroWhenAbsent)
    : today_(today.days), zeroWhenAbsent_(zeroWhenAbsent) {
  const com::DateParts now = com::PartsFromDate(today.days);
  auto day = [](int y, int m, int d) {
    double days = 0;
    com::DateFromParts(com::DateParts{y, m, d, 0, 0, 0, 0}, days);
    return days;
  };
  yearStart_ = day(now.year, 1, 1), lastYearStart_ = day(now.year - 1, 1, 1), nextYearStart_ = day(now.year + 1, 1, 1);
  const com::DateParts f = com::PartsFromDate(fiscalStart.days);
  fiscalStart_ = fiscalStart.days, lastFiscalStart_ = day(f.year - 1, f.month, f.day);
  nextFiscalStart_ = day(f.year + 1, f.month, f.day);
}

void Aggregates::Add(Stat& s, const std::optional<com::Currency>& amount) {
  s.rows = true;
  if (!amount) return;
  s.sum.scaled += amount->scaled;
  ++s.count;
  if (!s.max || *amount > *s.max) s.max = *amount;
}

namespace {

std::optional<com::Currency> Amount(const Variant& v) {
  if (Missing(v)) return std::nullopt;
  return v.ToCurrency();
}

}  // namespace

void Aggregates::FirstLast(std::optional<Dated>& first, std::optional<Dated>& last, const Dated& d, bool byAmount) {
  // On the same payment an amount replaces a missing one, and a missing one never replaces any.
  auto same = [&](const Dated& x, bool smaller) {
    if (!byAmount || d.date != x.date || d.id != x.id || !d.known) return false;
    return !x.known || (smaller ? d.amount < x.amount : d.amount > x.amount);
  };
  if (!first || d.date < first->date || (d.date == first->date && d.id < first->id) || same(*first, true)) first = d;
  if (!last || d.date > last->date || (d.date == last->date && d.id > last->id) || same(*last, false)) last = d;
}

// The overall first (last) gift: the soft credit when it is earlier (later) than the donor's own
// payment, or on the same day on a payment of a smaller (larger) id; else the payment.
std::optional<Aggregates::Dated> Aggregates::Overall(const std::optional<Dated>& credit, const std::optional<Dated>& given,
                                                     bool last) {
  if (!credit || !given) return credit ? credit : given;
  const bool before = credit->date < given->date || (credit->date == given->date && credit->id < given->id);
  const bool after = credit->date > given->date || (credit->date == given->date && credit->id > given->id);
  return (last ? after : before) ? credit : given;
}

void Aggregates::AddPayment(ado::RowReader& r) {
  Columns& c = paymentColumns_;
  Donor& donor = donors_[c.Value(r, "DonorId").ToInt32()];
  const Variant date = c.Value(r, "actualDate"), amount = c.Value(r, "actualAmount");
  if (Missing(date)) {
    // An installment still unpaid after its expected date is overdue.
    const Variant expected = c.Value(r, "expectedDate");
    if (!Missing(expected) && expected.ToDate().days < today_) {
      ++donor.overdueCount;
      if (const auto a = Amount(c.Value(r, "expectedAmount")))
        donor.overdueAmount = com::Currency{donor.overdueAmount.value_or(com::Currency{}).scaled + a->scaled};
    }
    return;
  }
  const double when = date.ToDate().days;
  const Dated dated{when, c.Value(r, "PaymentId").ToInt32(), Money(amount)};
  FirstLast(donor.firstPayment, donor.lastPayment, dated, false);
  const std::optional<com::Currency> a = Amount(amount);
  Add(donor.total, a);
  if (when >= yearStart_ && when < nextYearStart_) Add(donor.currYear, a);
  if (when >= lastYearStart_ && when < yearStart_) Add(donor.lastYear, a);
  if (when >= fiscalStart_ && when < nextFiscalStart_) Add(donor.currFiscal, a);
  if (when >= lastFiscalStart_ && when < fiscalStart_) Add(donor.lastFiscal, a);
  // Overall giving counts the payment net of the credits it passes on, and not at all when they
  // reach its amount. A payment with such credits counts only when its amount is known to exceed
  // theirs: credits passed on without an amount (their sum Null) keep it out, as an unknown share.
  const Variant excluded = c.Value(r, "ExcludeAmount");
  const com::Currency net{Money(amount).scaled - Money(excluded).scaled};
  const bool passesOn = !Missing(c.Value(r, "ExcludedPayment"));
  if (!passesOn || (a && !Missing(excluded) && net.scaled > 0)) {
    Add(donor.overall, a ? std::optional<com::Currency>(net) : std::nullopt);
    FirstLast(donor.firstGiven, donor.lastGiven, Dated{when, dated.id, net}, false);
  }
}

void Aggregates::AddCredit(ado::RowReader& r) {
  Columns& c = creditColumns_;
  Donor& donor = donors_[c.Value(r, "DonorId").ToInt32()];
  const Variant amount = c.Value(r, "CreditAmount");
  const Dated dated{c.Value(r, "actualDate").ToDate().days, c.Value(r, "PaymentId").ToInt32(), Money(amount), !Missing(amount)};
  FirstLast(donor.firstCredit, donor.lastCredit, dated, true);
  Add(donor.credits, Amount(amount));
  Add(donor.overall, Amount(amount));
}

namespace {

// The aggregate columns: a statistic (sum, average, largest, count) of one of seven sets of
// amounts, the overdue count and amount, or the date or amount of a first or last payment.
constexpr const char* kStatSets[] = {"donationtotal",          "donationcurryear", "donationlastyear",
                                     "donationcurrfiscalyear", "donationlastfiscalyear", "softcredittotal",
                                     "overalltotal"};
constexpr const char* kStatParts[] = {"sum", "avg", "max", "count"};
constexpr const char* kDatedSets[] = {"firstpayment", "lastpayment", "firstsoftcredit", "lastsoftcredit", "firstoverall",
                                      "lastoverall"};
constexpr int kOverdueCount = 100, kOverdueAmount = 101, kDated = 200;

}  // namespace

int Aggregates::Slot(std::string_view key) {
  const std::string k = Lower(key);
  for (int set = 0; set < 7; ++set)
    for (int part = 0; part < 4; ++part)
      if (k == std::string(kStatSets[set]) + kStatParts[part]) return set * 4 + part;
  if (k == "donornumoverduepayments") return kOverdueCount;
  if (k == "donoroverdueamount") return kOverdueAmount;
  for (int set = 0; set < 6; ++set) {
    if (k == std::string(kDatedSets[set]) + "dateall") return kDated + set * 2;
    if (k == std::string(kDatedSets[set]) + "amountall") return kDated + set * 2 + 1;
  }
  com::Raise(5, "PrepareMailing", "The aggregate " + std::string(key) + " is not known.");
}

std::string Aggregates::Value(std::int32_t donorId, int slot) const {
  if (withheld_) return std::string();
  static const Donor none;
  const auto found = donors_.find(donorId);
  const Donor& d = found == donors_.end() ? none : found->second;
  // What a figure without a row reads: the server's aggregate row holds 0 for an amount or a
  // count (a date stays empty); the embedded database's outer joins give Null.
  const std::string absent = zeroWhenAbsent_ ? "0" : "";
  if (slot == kOverdueCount) return d.overdueCount == 0 ? absent : std::to_string(d.overdueCount);
  if (slot == kOverdueAmount) return d.overdueAmount ? MoneyValue(*d.overdueAmount) : absent;
  if (slot >= kDated) {
    const std::optional<Dated> pairs[] = {d.firstPayment, d.lastPayment, d.firstCredit, d.lastCredit,
                                          Overall(d.firstCredit, d.firstGiven, false), Overall(d.lastCredit, d.lastGiven, true)};
    const std::optional<Dated>& x = pairs[(slot - kDated) / 2];
    const bool date = (slot - kDated) % 2 == 0;
    if (!x) return date ? std::string() : absent;
    return date ? Variant(com::Date{x->date}).ToString() : MoneyValue(x->amount);
  }
  static constexpr const Stat Donor::*stats[] = {&Donor::total,      &Donor::currYear, &Donor::lastYear, &Donor::currFiscal,
                                                 &Donor::lastFiscal, &Donor::credits,  &Donor::overall};
  const Stat& s = d.*stats[slot / 4];
  if (!s.rows) return absent;
  switch (slot % 4) {
    case 0: return MoneyValue(s.sum);
    case 1:
      return MoneyValue(s.count == 0 ? com::Currency{}
                                     : com::Currency{static_cast<std::int64_t>(std::llround(
                                           static_cast<double>(s.sum.scaled) / static_cast<double>(s.count)))});
    case 2: return MoneyValue(s.max.value_or(com::Currency{}));
    default: return std::to_string(s.count);
  }
}

// ---- fund splits ----

void Splits::Add(ado::RowReader& r) {
  Payment& p = payments_[columns_.Value(r, "FKPayment").ToInt32()];
  const std::string id = "<transaction id=\"" + ValueText(columns_.Value(r, "id")) + "\"";
  const Variant date = columns_.Value(r, "transactionDate");
  const std::string rest = " amount=\"" + XmlAttribute(benivo::MoneyText(Money(columns_.Value(r, "Amount")))) +
                           "\" fund=\"" + XmlAttribute(ValueText(columns_.Value(r, "Fund"))) + "\"/>";
  p.body += id + rest;
  if (withDates_) p.datedBody += id + " transactiondate=\"" + XmlAttribute(ValueText(date)) + "\"" + rest;
  // The embedded database's stamp walks the splits in order: an undated one sets it back to
  // zeros, a dated one takes the place of zeros or of a later stamp.
  if (Missing(date)) p.earliest.reset();
  else if (!p.earliest || StampOf(date.ToDate().days, false) < StampOf(*p.earliest, false)) p.earliest = date.ToDate().days;
  if (!p.any && !Missing(date)) p.first = date.ToDate().days;
  p.any = true;
}

const std::string* Splits::Markup(std::int32_t payment, bool dated) const {
  const auto at = payments_.find(payment);
  if (at == payments_.end()) return nullptr;
  const Payment& p = at->second;
  dated = dated && withDates_;
  std::string& markup = dated ? p.datedMarkup : p.markup;
  if (markup.empty()) markup = "<payment id=\"" + std::to_string(payment) + "\">" + (dated ? p.datedBody : p.body) + "</payment>";
  return &markup;
}

std::string Splits::Stamp(std::int32_t payment) const {
  const auto at = payments_.find(payment);
  const std::optional<double> when = at == payments_.end() ? std::nullopt : server_ ? at->second.first : at->second.earliest;
  return when ? StampOf(*when, server_) : "00000000000000";
}

// ---- pledges ----

void Pledge::Add(ado::RowReader& r, const Splits& splits) {
  Columns& c = columns_;
  const Variant date = c.Value(r, "actualDate"), expected = c.Value(r, "expectedAmount");
  const std::int32_t payment = c.Value(r, "PaymentId").ToInt32();
  std::string row;
  auto field = [&](const std::string& text) { row += TableField(text) + "::"; };
  field(std::to_string(payment));
  field(ValueText(date));
  field(ValueText(c.Value(r, "actualAmount")));
  field(ValueText(c.Value(r, "DonationFund")));
  field(ValueText(c.Value(r, "DonationCampaign")));
  field(Missing(date) ? std::string() : ValueText(c.Value(r, "PaymentType")));
  field(ValueText(expected));
  field(ValueText(c.Value(r, "expectedDate")));
  field(ValueText(c.Value(r, "receiptedAmount")));
  // The splits' markup is a field too: a fund named with "::" must not split it.
  if (const std::string* markup = splits.Markup(payment, false)) row += TableField(*markup) + "::";
  if (rows_++ > 0) table_ += "##";
  table_ += row;
}

std::string PledgeType(const Variant& balance) {
  return !Missing(balance) && balance.ToCurrency().scaled != 0 ? "Unfulfilled Pledge" : "Fulfilled Pledge";
}

Variant GroupFold::Column(std::string_view column) const {
  const std::string k = Lower(column);
  if (k == "paymentid" || k == "listid") return Variant(firstRow);
  if (k == "paymenttable") return Variant(paymentTable);
  if (k == "transactions") return Variant(transactions);
  if (k == "pledgepaymenttable") return Variant(pledge.Table());
  com::Raise(5, "PrepareMailing", "The folded column " + std::string(column) + " is not known.");
}

// ---- honorarium ----

std::string HonorariumRow(ado::RowReader& r, bool server) {
  // The fields stand where a gift row has them (the letter's payment table reads both alike):
  // the giver's name at the tenth field, where a gift row names the paying donor, the address at
  // the twelfth and the addressees at the 24th and 25th. One place earlier, the name would
  // show as the receipted amount and the formal addressee as the receipt date.
  std::vector<std::string> f(32);
  f[0] = ValueText(r.Value("PaymentId"));
  f[1] = ValueText(r.Value("actualDate"));
  f[2] = ValueText(r.Value("actualAmount"));
  f[9] = ValueText(r.Value("DonorName"));
  f[11] = AddressLine(r.Value("Address1"), r.Value("Address2"), r.Value("City"), r.Value("State"), r.Value("Zip"));
  f[23] = ValueText(r.Value("DonorAddresseeFormal"));
  f[24] = ValueText(r.Value("DonorAddresseeInformal"));
  // On the server every field is followed by "::", as in the gift and schedule rows; the
  // embedded database's row has none after its last field.
  std::string row;
  for (std::size_t i = 0; i < f.size(); ++i) row += (i ? "::" : "") + TableField(f[i]);
  return server ? row + "::" : row;
}

// ---- module contributions ----

namespace {

Variant MailingInfo() { return com::Get(com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Mailings"), "Info"); }

bool Applies(const Variant& entry, std::int32_t contentType) {
  return ValueText(com::Get(entry, "MailingTypes")).find(std::to_string(contentType)) != std::string::npos;
}

}  // namespace

void FireMailingData() {
  com::Call(com::Get(com::Get(host::App(), "Modules"), "Loader"), "FireEvent", std::string("mailing-data"));
}

ModuleParts ReadModuleParts(std::int32_t contentType) {
  ModuleParts parts;
  const Variant info = MailingInfo();
  com::ForEach(info, [&](const Variant& q) {
    if (Applies(q, contentType))
      parts.queries.emplace_back(ValueText(com::Get(q, "SelectString")), ValueText(com::Get(q, "Join")));
  });
  com::ForEach(com::Get(info, "FieldMappings"), [&](const Variant& f) {
    if (!Applies(f, contentType)) return;
    parts.fields.push_back({com::Get(f, "FieldType").ToInt32(), ValueText(com::Get(f, "Id")),
                            ValueText(com::Get(f, "DataField")), ValueText(com::Get(f, "DataFormat"))});
  });
  return parts;
}

std::string ModuleParts::Query(const std::string& base) const {
  std::string select, from = "FROM ", join = base + " T1";
  for (const auto& [s, j] : queries) {
    from += "(";
    if (!s.empty()) select += "," + s;
    join += j + ")";
  }
  return "SELECT T1.* " + select + " " + from + join;
}

// ---- rows ----

RowWriter::RowWriter(Kind kind, std::int32_t contentType, bool server, const std::vector<const MergeKey*>& keys,
                     const Aggregates& aggregates, const Splits& splits, const ModuleParts& modules,
                     mailing::MailingProcess& job)
    : kind_(kind), contentType_(contentType), server_(server), keys_(keys), aggregates_(aggregates), splits_(splits),
      modules_(modules), job_(job) {
  const Variant loaded = com::Get(host::App(), "Modules");
  auto isLoaded = [&](const char* name) { return com::Call(loaded, "IsModuleLoaded", std::string(name)).ToBool(); };
  loaded_ = {isLoaded("grants"), isLoaded("memberships"), isLoaded("events")};
  // The row's trace line and its turn of the message loop go to the shell found once, by the
  // members' ids found once.
  shell_ = com::Get(host::App(), "Shell");
  traceId_ = com::DispIdOf(com::DispatchOf(shell_), "Trace");
  doEventsId_ = com::DispIdOf(com::DispatchOf(shell_), "DoEvents");
  rowTrace_ = "Prepare " + std::string(KindName(kind)) + " mailing - Replace mailing fields";
  moduleTrace_ = "Prepare " + std::string(KindName(kind)) + " mailing - Replace module fields";
  transactionTrace_ = "Prepare " + std::string(KindName(kind)) + " mailing - Load transaction info";
  slots_.resize(keys.size(), -1);
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i]->block == Block::Aggregates) slots_[i] = Aggregates::Slot(keys[i]->key);
  std::string content = job.Template() ? job.Template()->content : std::string();
  for (char& c : content) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  templateText_ = std::move(content);
}

std::string RowWriter::PaymentRow(ado::RowReader& r) {
  Columns& c = columns_;
  // The payment row's columns, looked up once for the walk.
  auto v = [&](const char* name) {
    auto [found, added] = rowColumns_.try_emplace(name);
    if (added) found->second = c.Find(r, name);
    return found->second ? ValueText(CardColumn(name, r.Value(*found->second))) : std::string();
  };
  // A loaded module's column must be there: its select part gives it, and a read of one that is
  // missing fails the run as any read of a missing column does.
  auto module = [&](bool loaded, const char* name) {
    if (!loaded) return std::string();
    const auto at = c.Find(r, name);
    return ValueText(r.Value(at ? *at : r.Column(name)));
  };
  const Variant actual = c.Value(r, "actualAmount"), receipted = c.Value(r, "receiptedAmount");
  const std::string description = mailing::GetPaymentDescription(r, paymentTypes_);
  const std::string fields[42] = {
      v("PaymentId"), v("actualDate"), v("actualAmount"), v("DonationFund"), v("DonationCampaign"), v("PaymentType"),
      v("expectedAmount"), v("expectedDate"), v("receiptedAmount"), v("PrimaryDisplay"), "", "",
      Missing(actual) || Missing(receipted) ? std::string() : MoneyValue(com::Currency{actual.ToCurrency().scaled - receipted.ToCurrency().scaled}),
      v("appraisername"),
      AddressLine(c.Value(r, "appraiseraddress"), Variant(""), c.Value(r, "appraisercity"), c.Value(r, "appraiserstate"),
                  c.Value(r, "appraiserzip")),
      v("directedPurpose"), v("PaymentDescription"), v("CheckDate"), v("CheckNumber"), v("creditcardtypedescription"),
      v("creditaccountnumber"), v("receiptnumber"), v("receiptdate"), v("PrimaryAddresseeFormal"),
      v("PrimaryAddresseeInformal"), v("receiptHistory"), v("sourcedescription"), v("SoftCreditAmount"),
      v("transactionid"), v("equipmentmanufacturer"), v("equipmentmodel"), v("equipmentcondition"),
      v("securitycompany"), v("securityshares"), description, module(loaded_.grants, "donationgrantname"),
      module(loaded_.events, "donationeventname"), module(loaded_.memberships, "donationmembershipdisplay"),
      v("recurringprofilename"), v("frontstreameventname"), v("frontstreamteamname"), v("frontstreamfundraiser")};
  std::string row;
  for (const std::string& f : fields) {
    // The receipt history keeps its own separators; every other field is opened up.
    row += (&f == &fields[25] ? f : TableField(f)) + "::";
  }
  return row;
}

std::optional<std::string> RowWriter::ModuleValue(ado::RowReader& r, const ModuleParts::Field& field) {
  // A mapping reads columns of the row: one that is not there fails the run, as any read does.
  auto column = [&](std::string_view name) {
    const auto at = columns_.Find(r, name);
    return CardColumn(name, r.Value(at ? *at : r.Column(name)));
  };
  if (field.type == 1) {
    // A Null column leaves the field as it was, as the item's Info does.
    const Variant value = column(field.dataField);
    if (value.Deref().IsNull()) return std::nullopt;
    return ValueText(value);
  }
  if (field.type != 2) return std::nullopt;
  std::string id = field.id;
  for (char& ch : id) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (!job_.isQuickMail && templateText_.find(id) == std::string::npos) return std::nullopt;
  // The placeholders <<column>> stand for the row's values: on the server each as an SQL literal
  // of its type, on Jet as its text with its single quotes doubled (the lookup quotes it itself).
  std::string sql;
  for (std::size_t a = 0; a < field.dataField.size();) {
    const std::size_t open = field.dataField.find("<<", a);
    const std::size_t close = open == std::string::npos ? open : field.dataField.find(">>", open);
    if (close == std::string::npos) {
      sql += field.dataField.substr(a);
      break;
    }
    sql += field.dataField.substr(a, open - a);
    const Variant value = column(std::string_view(field.dataField).substr(open + 2, close - open - 2));
    if (!server_) {
      // A Null stands as empty text: one blank field must not end the whole mailing.
      if (!value.Deref().IsNull()) sql += benivo::modCommon::DoubledQuotes(ValueText(value));
    } else {
      // A number stands as a number, anything else as a text (a date as its text, which the
      // server reads back as a date). A Boolean stands as 1 or 0: the server keeps bits as small
      // integers, which take no "True"; a Null as NULL, so that one blank value does not end the
      // whole mailing.
      const Variant& v = value.Deref();
      sql += Missing(value)                ? std::string("NULL")
             : v.IsBool()                  ? benivo::modCommon::VToSQL(value, benivo::icBOOLEAN)
             : value.IsNumber()            ? benivo::modCommon::VToSQL(value, benivo::icNUMBER)
                                           : benivo::modCommon::VToSQL(value, benivo::icSTRING);
    }
    a = close + 2;
  }
  ado::RowReader lookup(host::Open(sql));
  return mailing::LookupTable(field.dataFormat, lookup);
}

void RowWriter::CountRow() {
  com::CallId(shell_, traceId_, std::string("MAILING"), rowTrace_);
  com::CallId(shell_, doEventsId_);
  if (rows_ == std::numeric_limits<std::int32_t>::max()) com::Raise(6, "PrepareMailing", "Overflow");
  ++rows_;
}

void RowWriter::Fold(ado::RowReader& r) {
  const std::int32_t groupKey = columns_.Value(r, kind_ == Kind::Pledges ? "GiftId" : "DonorId").ToInt32();
  const std::int32_t rowKey = columns_.Value(r, kind_ == Kind::Pledges ? "PaymentId" : "ListId").ToInt32();
  const auto [at, added] = foldOf_.try_emplace(groupKey, folds_.size());
  if (added) folds_.emplace_back().firstRow = rowKey;
  GroupFold& fold = folds_[at->second];
  // The server reads a recipient named twice twice: its row counts once.
  if (!added && rowKey == fold.lastRow) return;
  fold.lastRow = rowKey;
  if (kind_ == Kind::Pledges) {
    fold.pledge.Add(r, splits_);
    return;
  }
  if (!fold.paymentTable.empty()) fold.paymentTable += "##";
  fold.paymentTable += PaymentRow(r);
  if (const std::string* markup = splits_.Markup(columns_.Value(r, "PaymentId").ToInt32(), true)) fold.transactions += *markup;
}

void RowWriter::EndFold() {
  // The merge rows are another record set: their columns are looked up afresh.
  columns_ = Columns{};
  rowColumns_.clear();
}

void RowWriter::Add(ado::RowReader& r, benivo::ListItems& items) {
  CountRow();
  // A pledge's item is filed under the pledge, every other under its row's recipient.
  const std::int32_t listId = columns_.Value(r, kind_ == Kind::Pledges ? "GiftId" : "ListId").ToInt32();
  group_ = Group{};
  group_.open = true;
  group_.item = [&]() -> benivo::ListItem* {
    const Variant found = items.ItemByKey(Variant(listId));
    auto* item = found.IsObject() ? dynamic_cast<benivo::ListItem*>(found.RawDispatch()) : nullptr;
    // A merge row the items do not hold gives no item to show.
    if (!item) com::Raise(91, "PrepareMailing", "Object variable or With block variable not set");
    return item;
  }();
  group_.donor = columns_.Value(r, "DonorId").ToInt32();
  if (kind_ != Kind::Donors) {
    group_.gift = columns_.Value(r, "GiftId").ToInt32();
    group_.firstPayment = columns_.Value(r, "PaymentId").ToInt32();
    if (kind_ == Kind::Pledges) group_.pledgeBalance = columns_.Value(r, "PledgeBalance");
    // A payment not yet receipted has no number: it counts as 0, so that one such gift does not
    // end the whole mailing.
    const Variant number = columns_.Value(r, "receiptnumber");
    group_.receiptNumber = Missing(number) ? 0 : number.ToInt32();
    group_.receiptDate = columns_.Value(r, "receiptdate");
  }
  group_.fold = &group_.own;
  if (kind_ == Kind::Pledges || kind_ == Kind::Consolidated) {
    const auto at = foldOf_.find(kind_ == Kind::Pledges ? group_.gift : group_.donor);
    if (at == foldOf_.end()) com::Raise(5, "PrepareMailing", "The merge row " + std::to_string(listId) + " has no rows of its own.");
    group_.fold = &folds_[at->second];
  }
  if (keyColumns_.empty()) {
    // The record set is the same for the whole walk: each key's columns are looked up once.
    for (const MergeKey* k : keys_) {
      keyColumns_.push_back(k->column.empty() ? std::nullopt : columns_.Find(r, k->column));
      keyColumns2_.push_back(k->column2.empty() ? std::nullopt : columns_.Find(r, k->column2));
    }
  }
  auto at = [&](std::size_t i) { return keyColumns_[i] ? r.Value(*keyColumns_[i]) : Variant::Null(); };
  auto at2 = [&](std::size_t i) { return keyColumns2_[i] ? r.Value(*keyColumns2_[i]) : Variant::Null(); };
  group_.values.resize(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const MergeKey& k = *keys_[i];
    switch (k.rule) {
      case Rule::Column:
      case Rule::SoftCredit: {
        if (k.rule == Rule::SoftCredit && contentType_ != 5) break;
        if (k.block == Block::Aggregates) {
          // A figure without a value is the outer join's Null.
          std::string figure = aggregates_.Value(group_.donor, slots_[i]);
          if (!figure.empty()) group_.values[i] = std::move(figure);
          break;
        }
        if (!keyColumns_[i]) com::Raise(5, "PrepareMailing", "The merge rows have no column " + std::string(k.column) + ".");
        const Variant value = CardColumn(k.column, r.Value(*keyColumns_[i]));
        if (!Missing(value)) group_.values[i] = ValueText(value);
        break;
      }
      case Rule::DateDigits: {
        const Variant d = at(i);
        if (Missing(d)) {
          group_.values[i] = "00000000";
        } else {
          group_.values[i] = DateDigits(com::PartsFromDate(d.ToDate().days), server_);
        }
        break;
      }
      case Rule::Difference: {
        const Variant a = at(i), b = at2(i);
        if (!Missing(a) && !Missing(b)) group_.values[i] = MoneyValue(com::Currency{a.ToCurrency().scaled - b.ToCurrency().scaled});
        break;
      }
      case Rule::Empty:
      case Rule::Computed: group_.values[i] = std::string(); break;
    }
  }
  if (kind_ == Kind::Donations) group_.own.paymentTable = PaymentRow(r);
  // A donation's transactions are its row's own step, then the row's last: the modules' fields.
  if (kind_ == Kind::Donations) com::CallId(shell_, traceId_, std::string("MAILING"), transactionTrace_);
  com::CallId(shell_, traceId_, std::string("MAILING"), moduleTrace_);
  for (const ModuleParts::Field& f : modules_.fields) group_.moduleValues.emplace_back(f.id, ModuleValue(r, f));
  Flush();
}

void RowWriter::Flush() {
  if (!group_.open) return;
  group_.open = false;
  benivo::ListItem& item = *group_.item;
  item.SetVisible(true);
  // The row's values are stored as Info stores them, which marks the item changed; they are put
  // quietly below and the mark is set once for the row.
  item.SetIsDirty(true);
  // A second row for the same item (a module's join that yields two) replaces the first row's
  // values key by key, an empty text as well; a key that is Null in it keeps the first row's.
  const bool again = !written_.insert(&item).second;
  const GroupFold& fold = *group_.fold;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const MergeKey& k = *keys_[i];
    if (k.rule == Rule::SoftCredit && contentType_ != 5) continue;
    std::optional<std::string> value = group_.values[i];
    // A letter about a gift that pays no pledge keeps its pledge keys empty (the kind's own keys
    // cleared them); a pledge payment's come after the rows.
    if (k.block == Block::Pledge) continue;
    if (k.rule == Rule::Computed) {
      const std::string key = Lower(k.key);
      if (key == "pledgetypedescription") value = PledgeType(group_.pledgeBalance);
      else if (key == "paymenttable") value = kind_ == Kind::Donors ? honorariumTable_ : fold.paymentTable;
      else if (key == "honorarium") value = honorariumName_;
      else if (key == "transactions") {
        const std::string* markup = splits_.Markup(group_.firstPayment, true);
        value = kind_ == Kind::Consolidated ? fold.transactions : markup ? *markup : std::string();
      } else if (key == "activetransactioncymd") value = splits_.Stamp(group_.firstPayment);
      else if (key == "receiptstatus") {
        if (!receiptWords_) receiptWords_ = mailing::ReadReceiptStatusWords();
        value = mailing::GetReceiptStatusText(group_.receiptNumber, group_.receiptDate, fold.paymentTable, *receiptWords_);
      }
    }
    // A Null column writes the empty text over a value an earlier preparation of the job left:
    // a job prepared again (another letter chosen) keeps its items, and its letters would merge
    // what the record no longer holds (a company name taken away, an installment paid since as
    // the next one due). Over nothing it needs no writing: Info answers "" for a missing key.
    std::string key(k.key);
    if (!value && (again || !item.HasInfo(key))) continue;
    if (value && value->empty() && !again && !item.HasInfo(key)) continue;
    item.PutInfoQuiet(key, value.value_or(std::string()));
  }
  // A module's empty text (a lookup without a row) replaces what an earlier row gave the field.
  for (const auto& [id, value] : group_.moduleValues)
    if (value) item.PutInfoQuiet(id, *value);
}

void RowWriter::WritePledgeInformation(ado::RowReader& r, benivo::ListItems& items) {
  Columns& c = pledgeColumns_;
  const Variant found = items.ItemByKey(Variant(c.Value(r, "ListId").ToInt32()));
  auto* item = found.IsObject() ? dynamic_cast<benivo::ListItem*>(found.RawDispatch()) : nullptr;
  // A pledge row whose recipient has no merge item (taken off the job while the rows ran) ends
  // the preparation: the job is left unprepared and the error reported.
  if (!item) com::Raise(91, "PrepareMailing", "Object variable or With block variable not set");
  const Variant total = c.Value(r, "PledgeTotal"), actual = c.Value(r, "PledgeActual");
  const Variant expected = c.Value(r, "PledgeExpectedPayments"), paid = c.Value(r, "PledgeActualPayments");
  // A difference with a Null side is Null.
  const Variant balance =
      Missing(total) || Missing(actual) ? Variant::Null() : Variant(com::Currency{total.ToCurrency().scaled - actual.ToCurrency().scaled});
  const Variant outstanding = Missing(expected) || Missing(paid) ? Variant::Null() : Variant(expected.ToInt32() - paid.ToInt32());
  for (const MergeKey* k : keys_) {
    if (k->block != Block::Pledge) continue;
    const std::string key = Lower(k->key);
    Variant value;
    if (k->rule != Rule::Computed) value = c.Value(r, k->column);
    else if (key == "pledgebalance") value = balance;
    else if (key == "expectedpayments") value = expected;
    else if (key == "actualpayments") value = paid;
    else if (key == "outstandingpayments") value = outstanding;
    else if (key == "pledgetypedescription") value = Variant(PledgeType(balance));
    else value = c.Value(r, k->key);
    // A Null stores nothing: the key keeps the empty text of the row or a module's value. Any
    // other value is stored, an empty text as well (over a module's value of that key).
    if (!Missing(value)) item->PutInfoQuiet(std::string(k->key), ValueText(value));
  }
}

}  // namespace donors::merge
