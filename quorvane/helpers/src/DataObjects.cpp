// Object factory, item list, parameter list and system information.
#include "DataObjects.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "crypto/Cryptography.h"
#include "helpers/helpers.h"

namespace helpers {
namespace {

void Product(com::Variant& result, com::ComPtr<com::IDispatch> object) { result.Deref() = com::Variant(object); }

// A value as an SQL literal: numbers as they are, anything else as quoted text.
std::string Literal(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (!v.IsString() && !v.IsObject() && !v.IsNull() && !v.IsEmpty() && !v.IsMissing()) {
    std::string text = com::Variant(v.ToDouble()).ToString();
    // The neutral form: a decimal comma of the regional settings would not be SQL.
    for (char& c : text)
      if (c == ',') c = '.';
    return text;
  }
  std::string text = v.ToString(), out = "'";
  for (char c : text) {
    if (c == '\0') continue;
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

std::string PercentEncode(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// Name-value pairs as query-string text, each part percent-encoded.
std::string QueryText(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) out += (out.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
  return out;
}

class OperatingSystem : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<OperatingSystem>("Win32_OperatingSystem")
        .Get("Name", &OperatingSystem::Name)
        .Get("Version", &OperatingSystem::Version)
        .Get("ServicePackMajorVersion", &OperatingSystem::ServicePack)
        .Get("ServicePackMinorVersion", &OperatingSystem::ServicePack)
        .Done();
    return table;
  }
  OperatingSystem() {
    std::ifstream in("/etc/os-release");
    for (std::string line; std::getline(in, line);) {
      auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 1);
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
      if (key == "PRETTY_NAME") name_ = value;
      if (key == "VERSION_ID") version_ = value;
    }
    if (name_.empty()) name_ = "Linux";
  }
  std::string Name() const { return name_; }
  std::string Version() const { return version_; }
  std::int32_t ServicePack() const { return 0; }

 private:
  std::string name_, version_;
};

}  // namespace

const com::DispatchTable& ObjectFactory::Table() const {
  static const auto table = com::DispatchTable::Build<ObjectFactory>("QuorvaneObjectFactory")
      .Method("GetXmlHttp", &ObjectFactory::GetXmlHttp)
      .Method("GetXmlDocument", &ObjectFactory::GetXmlDocument)
      .Method("GetCryptography", &ObjectFactory::GetCryptography)
      .Done();
  return table;
}

void ObjectFactory::GetXmlHttp(const com::Variant&, com::Variant& result) {
  Product(result, com::ClassRegistry::Instance().CreateObject("MSXML2.XMLHTTP"));
}
void ObjectFactory::GetXmlDocument(const com::Variant&, com::Variant& result) {
  Product(result, com::ClassRegistry::Instance().CreateObject("MSXML2.DOMDocument"));
}
void ObjectFactory::GetCryptography(const com::Variant&, com::Variant& result) {
  Product(result, com::ComPtr<com::IDispatch>(com::MakeObject<crypto::Cryptography>()));
}

const com::DispatchTable& ItemList::Table() const {
  static const auto table = com::DispatchTable::Build<ItemList>("QuorvaneItemList")
      .Method("OnInitialize", &ItemList::OnInitialize)
      .Property("BaseQuery", &ItemList::BaseQuery, &ItemList::SetBaseQuery)
      .Property("baseFilter", &ItemList::BaseFilter, &ItemList::SetBaseFilter)
      .Property("BaseSort", &ItemList::BaseSort, &ItemList::SetBaseSort)
      .Property("CursorType", &ItemList::CursorType, &ItemList::SetCursorType)
      .Property("LockType", &ItemList::LockType, &ItemList::SetLockType)
      .Property("RecordLimit", &ItemList::RecordLimit, &ItemList::SetRecordLimit)
      .Property("IsSubQuery", &ItemList::IsSubQuery, &ItemList::SetIsSubQuery)
      .Property("ShowDistinct", &ItemList::ShowDistinct, &ItemList::SetShowDistinct)
      .Property("PageQuery", &ItemList::PageQuery, &ItemList::SetPageQuery)
      .Property("LateSelect", &ItemList::LateSelect, &ItemList::SetLateSelect)
      .Property("LateColumns", &ItemList::LateColumns, &ItemList::SetLateColumns)
      .Property("BasePerPage", &ItemList::BasePerPage, &ItemList::SetBasePerPage)
      .Property("BasePageNumber", &ItemList::BasePageNumber, &ItemList::SetBasePageNumber)
      .Method("appendfilter", &ItemList::AppendFilter)
      .Get("Sql", &ItemList::Sql)
      .Get("sqltext", &ItemList::SqlText)
      .Get("PageSql", &ItemList::PageSql)
      .Get("Recordset", &ItemList::Recordset)
      .Put("Recordset", &ItemList::SetRecordset)
      .PutRef("Recordset", &ItemList::SetRecordset)
      .Method("ToQuerystring", &ItemList::ToQuerystring)
      .Method("EditRecordset", &ItemList::EditRecordset)
      .Done();
  return table;
}

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// "name [ASC|DESC]" where a name is letters, digits, "_", "." and bracketed parts without "]".
bool IsSortItem(std::string item) {
  while (!item.empty() && item.back() == ' ') item.pop_back();
  std::size_t i = 0;
  while (i < item.size() && item[i] == ' ') ++i;
  const std::size_t start = i;
  while (i < item.size()) {
    if (item[i] == '[') {
      const std::size_t close = item.find(']', i + 1);
      if (close == std::string::npos || close == i + 1) return false;
      for (std::size_t k = i + 1; k < close; ++k)
        if (item[k] == '[' || item[k] == '\'' || item[k] == '"' || item[k] == ';') return false;
      i = close + 1;
    } else if (IsNameChar(item[i])) {
      ++i;
    } else {
      break;
    }
  }
  if (i == start) return false;
  std::string rest = item.substr(i);
  std::size_t b = 0;
  while (b < rest.size() && rest[b] == ' ') ++b;
  rest = rest.substr(b);
  return rest.empty() || com::EqualsNoCase(rest, "ASC") || com::EqualsNoCase(rest, "DESC");
}

// A whole number of at least `low`, from a number or its decimal text.
std::int32_t WholeNumber(const com::Variant& value, std::int32_t low, const char* what, std::string_view source) {
  const com::Variant& v = value.Deref();
  if (v.IsEmpty() || v.IsMissing() || v.IsNull()) return low;
  double d = 0;
  if (v.IsString()) {
    std::string text = v.ToString();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text = text.substr(i);
    bool digits = !text.empty() && text.size() <= 9;
    for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) com::Raise(5, std::string(source), std::string(what) + " must be a whole number.");
    d = std::stod(text);
  } else {
    d = v.ToDouble();
    if (d != static_cast<double>(static_cast<std::int64_t>(d)) || d > 2147483647.0)
      com::Raise(5, std::string(source), std::string(what) + " must be a whole number.");
  }
  if (d < low) com::Raise(5, std::string(source), std::string(what) + " must be a whole number.");
  return static_cast<std::int32_t>(d);
}

}  // namespace

void ItemList::SetBaseSort(const com::Variant& value) {
  const com::Variant& v = value.Deref();
  if (v.IsMissing() || v.IsEmpty() || v.IsNull()) return;  // an omitted sort keeps the current one
  const std::string text = v.ToString();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    bool blank = item.find_first_not_of(' ') == std::string::npos;
    if (blank ? text.find_first_not_of(' ') != std::string::npos : !IsSortItem(item))
      com::Raise(5, std::string(ErrorSource()), "The sort \"" + text + "\" is not a list of column names with ASC or DESC.");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  baseSort_ = text;
}

void ItemList::SetRecordLimit(const com::Variant& v) { recordLimit_ = WholeNumber(v, 0, "The record limit", ErrorSource()); }
void ItemList::SetBasePerPage(const com::Variant& v) { perPage_ = WholeNumber(v, 0, "The page size", ErrorSource()); }
void ItemList::SetBasePageNumber(const com::Variant& v) { pageNumber_ = WholeNumber(v, 1, "The page number", ErrorSource()); }

void ItemList::AppendFilter(const std::string& condition) {
  if (!condition.empty()) filters_.push_back(condition);
}

bool ItemList::SqlServer() const {
  if (!app_) return false;
  try {
    return com::Call(com::Get(app_, "Provider"), "GetDocumentType").ToInt32() == 1;
  } catch (const com::ComError&) {
    return false;  // a host without a provider handler: Jet
  }
}

namespace {

// A column name as a sort item or a list of names gives it: without blanks, brackets or direction.
std::string BareName(std::string name) {
  name = Trimmed(name);
  const std::size_t blank = name.rfind(' ');
  if (blank != std::string::npos &&
      (com::EqualsNoCase(name.substr(blank + 1), "ASC") || com::EqualsNoCase(name.substr(blank + 1), "DESC")))
    name = Trimmed(name.substr(0, blank));
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  return name;
}

std::vector<std::string> BareNames(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start <= list.size();) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    if (std::string name = BareName(list.substr(start, comma - start)); !name.empty()) names.push_back(name);
    start = comma + 1;
  }
  return names;
}

// The names of the late form's columns ("listPage.name" or "… As name"), in their order; none
// when one has a name of neither form.
std::vector<std::string> OutputNames(const std::string& select) {
  std::vector<std::string> names;
  int depth = 0;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= select.size(); ++i) {
    const char c = i < select.size() ? select[i] : ',';
    if (quote) {
      if (i == select.size()) return {};
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(') ++depth;
    else if (c == ')') --depth;
    else if (c == ',' && depth == 0) {
      const std::string item = Trimmed(select.substr(start, i - start));
      start = i + 1;
      std::string lower = item;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const std::size_t as = lower.rfind(" as ");
      std::string name = lower.rfind("listpage.", 0) == 0 ? item.substr(9) : as == std::string::npos ? "" : Trimmed(item.substr(as + 4));
      if (name.empty()) return {};
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

// The outer statement names the page's columns by their names alone: a sort item that is
// qualified, or a column worked out late, needs the rows' own statement.
bool ItemList::LateFormServes() const {
  if (pageQuery_.empty() || lateSelect_.empty()) return false;
  const std::vector<std::string> late = BareNames(lateColumns_);
  for (const std::string& item : BareNames(baseSort_)) {
    if (item.find('.') != std::string::npos) return false;
    for (const std::string& column : late)
      if (com::EqualsNoCase(item, column)) return false;
  }
  return true;
}

const std::string& ItemList::RowsQuery() const { return LateFormServes() ? pageQuery_ : baseQuery_; }

std::string ItemList::WithLateColumns(const std::string& rows) const {
  return LateFormServes() ? "SELECT " + lateSelect_ + " FROM (" + rows + ") listPage" : rows;
}

// Rows the sort leaves tied come in the order of their other columns, as the server's DISTINCT
// sorts them: the same order on every engine and every read, whatever order the page's rows
// were chosen in.
std::string ItemList::LateOrder(const std::string& order) const {
  std::string out = order;
  const std::vector<std::string> sorted = BareNames(order);
  for (const std::string& name : OutputNames(lateSelect_)) {
    const auto same = [&](const std::string& s) { return com::EqualsNoCase(s, BareName(name)); };
    if (std::none_of(sorted.begin(), sorted.end(), same)) out += ", " + name;
  }
  return out;
}

std::string ItemList::Head(const std::string& extra, bool withLimit) const {
  std::string sql = RowsQuery();
  std::string words;
  if (showDistinct_) words += "DISTINCT ";
  if (withLimit && recordLimit_ > 0) words += "TOP " + std::to_string(recordLimit_) + " ";
  if (!words.empty() && sql.size() >= 7 && com::EqualsNoCase(sql.substr(0, 7), "SELECT ")) {
    std::size_t at = 7;
    while (at < sql.size() && sql[at] == ' ') ++at;
    if (showDistinct_ && sql.size() >= at + 9 && com::EqualsNoCase(sql.substr(at, 9), "DISTINCT ")) words.erase(0, 9);
    sql.insert(at, words);
  }
  std::vector<std::string> conditions = Conditions();
  if (!extra.empty()) conditions.push_back(extra);
  for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? " WHERE (" : " AND (") + conditions[i] + ")";
  return sql;
}

std::vector<std::string> ItemList::Conditions() const {
  std::vector<std::string> conditions;
  if (!baseFilter_.empty()) conditions.push_back(baseFilter_);
  conditions.insert(conditions.end(), filters_.begin(), filters_.end());
  return conditions;
}

std::string ItemList::Sql() const { return SqlWith({}); }

std::string ItemList::SqlWith(const std::string& extra) const {
  std::string sql = Head(extra, true);
  // A row limit keeps the first rows of the sort: the rows' statement is sorted for it.
  if (LateFormServes() && recordLimit_ > 0 && !baseSort_.empty()) sql += " ORDER BY " + baseSort_;
  if (!LateFormServes()) return baseSort_.empty() ? sql : sql + " ORDER BY " + baseSort_;
  sql = WithLateColumns(sql);
  return baseSort_.empty() ? sql : sql + " ORDER BY " + LateOrder(baseSort_);
}

std::string ItemList::SqlText() const {
  if (!isSubQuery_) return Sql();
  std::string sql = Head({}, true);
  if (recordLimit_ > 0 && !baseSort_.empty()) sql += " ORDER BY " + baseSort_;
  return WithLateColumns(sql);
}

namespace {

// A list whose first sort key is the earliest date of the counted rows of a detail table: no
// index orders the list by it, but each row's key is the date of its first counted detail, so
// walking the details by date (latest first) and keeping only each row's first reaches the rows
// in the list's own order. `base` is the list's base query, `key` its key column, `sort` the
// first sort item; the details are `table`'s rows, their row's key in `detailKey`, their date
// in `date`, and `counted` the test of the details the earliest date is taken over.
struct EarliestDetailSort {
  const char *base, *key, *sort, *table, *detailKey, *date, *counted;
  // The one condition that keeps most of the list: with any other the list's own indexes serve
  // the filter, and the candidates would only be looked for in vain.
  const char* broad;
};

// The gift list by the day of each gift's first payment received (the payments of a type).
constexpr EarliestDetailSort kEarliestDetailSorts[] = {
    {"SELECT * FROM vw_donor_gift_list_query", "giftId", "startDate DESC", "donor_gifts_payments", "giftId", "actualDate",
     "paymentType IN (SELECT ls.id FROM donor_list_gifts_payment_subtype AS ls INNER JOIN donor_list_gifts_payment_type AS lt "
     "ON ls.type = lt.id)",
     "deleted = 0"}};

const EarliestDetailSort* EarliestDetailSortOf(const std::string& base, const std::string& sort) {
  const std::size_t comma = sort.find(',');
  const std::string first = Trimmed(sort.substr(0, comma));
  for (const auto& s : kEarliestDetailSorts) {
    const std::size_t blank = first.rfind(' ');
    if (com::EqualsNoCase(Trimmed(base), s.base) && blank != std::string::npos &&
        com::EqualsNoCase(Trimmed(first.substr(0, blank)) + " " + Trimmed(first.substr(blank)), s.sort))
      return &s;
  }
  return nullptr;
}

}  // namespace

// The page's keys are found first among the candidates (only the sort's columns of each are
// worked out), then the page's rows by their keys. Only the first counted detail of each row is
// walked, so the walk meets the rows in the list's order whatever the details dated later (a
// pledge's instalments received after, on later days). The bound is the page's last key among
// the rows of the walk's first details (a subset's n-th key is no later than the whole list's);
// the candidates are the rows whose first detail is dated from the bound on: every row of the
// page among them, and no more than the rows of the page's days. Their keys are read first, in
// a read-only statement of their own (the walk to the bound and on to the candidates made once),
// and go into the page's statement as literals, so that it holds neither the walk nor a test of
// their count. They are taken only while they are few (the engine then reads them by their
// keys); with no bound or too many, the plain statement serves. Either way the same rows in the
// same order.
std::string BoundedPageSql(const std::string& base, const std::vector<std::string>& conditions, const std::string& order,
                           bool server, std::int64_t offset, std::int64_t count,
                           const std::function<com::Variant(const std::string&)>& read) {
  const EarliestDetailSort* rule = EarliestDetailSortOf(base, order);
  if (!rule || count <= 0) return {};
  const EarliestDetailSort& s = *rule;
  std::string filters;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    if (!com::EqualsNoCase(Trimmed(conditions[i]), s.broad)) return {};
    filters += (i == 0 ? " WHERE (" : " AND (") + conditions[i] + ")";
  }
  const std::string body = std::string(s.base) + filters;
  const std::string where = conditions.empty() ? " WHERE " : " AND ";
  const std::int64_t last = offset + count, sample = 4 * last, few = 40 * last;
  const std::string table = s.table, date = s.date, key = s.key, detailKey = s.detailKey, counted = s.counted;
  const std::string first = Trimmed(std::string(s.sort).substr(0, std::string(s.sort).find(' ')));
  // A detail that is its row's first counted one (ties on the day are each a first).
  const std::string firsts = " FROM " + table + " AS d WHERE d." + counted + " AND NOT EXISTS (SELECT 1 FROM " + table +
                             " AS e WHERE e." + detailKey + " = d." + detailKey + " AND e." + date + " < d." + date +
                             " AND e." + counted + ")";
  const auto limit = [&](std::int64_t n, std::int64_t skip) {
    return server ? " OFFSET " + std::to_string(skip) + " ROWS FETCH NEXT " + std::to_string(n) + " ROWS ONLY"
                  : " LIMIT " + std::to_string(n) + " OFFSET " + std::to_string(skip);
  };
  const std::string latest = "SELECT TOP " + std::to_string(sample) + " d." + detailKey + firsts + " AND d." + date +
                             " IS NOT NULL ORDER BY d." + date + " DESC";
  const std::string bound =
      "(SELECT " + first + " FROM (" + body + where + key + " IN (" + latest + ")) latest ORDER BY " + s.sort + limit(1, last - 1) + ")";
  // The candidates' keys, read first: the first details dated from the bound on, one past the
  // most the candidates may be at most (none when there is no bound). Counting them in a
  // statement of their own would walk the details to the bound a second time.
  com::Variant rs = read("SELECT TOP " + std::to_string(few + 1) + " d." + detailKey + " AS candidate" + firsts + " AND d." +
                         date + " >= " + bound + " ORDER BY d." + date + " DESC");
  std::vector<std::string> candidates;
  if (!com::Get(rs, "EOF").ToBool()) {
    const com::Variant field = com::Get(com::Get(rs, "Fields"), "Item", std::string("candidate"));
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) candidates.push_back(Literal(com::Get(field, "Value")));
  }
  com::Call(rs, "Close");
  if (candidates.empty() || candidates.size() > static_cast<std::size_t>(few)) return {};
  // A row's ties on its first day are each a first: its key once.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  std::string list;
  for (const std::string& c : candidates) list += (list.empty() ? "" : ", ") + c;
  const std::string keys = "SELECT TOP " + std::to_string(last) + " " + key + " FROM (" + body + where + key + " IN (" + list +
                           ")) candidates ORDER BY " + order;
  return body + where + key + " IN (" + keys + ") ORDER BY " + order + limit(count, offset);
}

std::string ItemList::PageSql() const {
  if (perPage_ <= 0) return Sql();
  const std::string order = baseSort_.empty() ? std::string("1") : baseSort_;
  const std::string offset = std::to_string(static_cast<std::int64_t>(pageNumber_ - 1) * perPage_);
  const std::string count = std::to_string(perPage_);
  std::string body;
  if (recordLimit_ > 0)  // the limit first, then the page of what it kept
    body = "SELECT * FROM (" + Head({}, true) + " ORDER BY " + order + ") lim";
  else
    body = Head({}, false);
  const bool server = SqlServer();
  // The candidates are read on the document, read-only (a list created without the application has
  // none to read it on: the plain statement).
  const auto read = [&](const std::string& sql) {
    com::Variant cursor(cursorType_), lock(1);
    return com::Call(com::Get(app_, "Document"), "GetDataSet", sql, com::Ref(cursor), com::Ref(lock));
  };
  // The page's rows, chosen by the rows' statement; their late columns are worked out over them.
  const auto page = [&](const std::string& rows) {
    return LateFormServes() ? WithLateColumns(rows) + " ORDER BY " + LateOrder(order) : rows;
  };
  if (recordLimit_ <= 0 && !showDistinct_ && app_)
    if (std::string bounded = BoundedPageSql(RowsQuery(), Conditions(), order, server,
                                             static_cast<std::int64_t>(pageNumber_ - 1) * perPage_, perPage_, read);
        !bounded.empty())
      return page(bounded);
  if (server) return page(body + " ORDER BY " + order + " OFFSET " + offset + " ROWS FETCH NEXT " + count + " ROWS ONLY");
  return page(body + " ORDER BY " + order + " LIMIT " + count + " OFFSET " + offset);
}

com::Variant ItemList::Open(const std::string& sql, std::int32_t lockType) {
  if (baseQuery_.empty()) com::Raise(5, std::string(ErrorSource()), "The item list has no base query.");
  if (!app_) com::Raise(91, std::string(ErrorSource()), "The item list was not created through the application.");
  com::Variant cursor(cursorType_), lock(lockType);
  return com::Call(com::Get(app_, "Document"), "GetDataSet", sql, com::Ref(cursor), com::Ref(lock));
}

com::Variant ItemList::Recordset() {
  if (handed_.IsObject() && !handed_.IsNothing()) return handed_;
  return Open(PageSql(), lockType_);
}

void ItemList::SetRecordset(const com::Variant& rs) {
  const com::Variant& v = rs.Deref();
  if (!v.IsObject() && !v.IsNull() && !v.IsEmpty())
    com::Raise(13, std::string(ErrorSource()), "The item list takes a record set or nothing as its Recordset.");
  handed_ = v.IsObject() ? v : com::Variant();
}

std::string ItemList::ToQuerystring() const {
  std::vector<std::pair<std::string, std::string>> state;
  auto text = [&](const char* name, const std::string& value) {
    if (!value.empty()) state.emplace_back(name, value);
  };
  auto number = [&](const char* name, std::int32_t value, std::int32_t unset) {
    if (value != unset) state.emplace_back(name, std::to_string(value));
  };
  text("basequery", baseQuery_);
  text("pagequery", pageQuery_);
  text("lateselect", lateSelect_);
  text("latecolumns", lateColumns_);
  text("basefilter", baseFilter_);
  for (const auto& f : filters_) text("filter", f);
  text("basesort", baseSort_);
  number("recordlimit", recordLimit_, 0);
  number("baseperpage", perPage_, 0);
  number("basepagenumber", pageNumber_, 1);
  number("cursortype", cursorType_, -1);
  number("locktype", lockType_, -1);
  if (isSubQuery_) state.emplace_back("issubquery", "True");
  if (showDistinct_) state.emplace_back("showdistinct", "True");
  return QueryText(state);
}

com::Variant ItemList::EditRecordset(const std::string& key, const com::Variant& id) {
  // The key is a column name of the module's own query, never a value; it is bracketed.
  if (key.empty() || key.find_first_of("[]") != std::string::npos)
    com::Raise(5, std::string(ErrorSource()), "The key column name is not valid.");
  return Open(SqlWith("[" + key + "] = " + Literal(id)), 3);  // optimistic: editable
}

const com::DispatchTable& ParamList::Table() const {
  static const auto table = com::DispatchTable::Build<ParamList>("QuorvaneParamList")
      .Get("Text", &ParamList::Text, com::DISPID_VALUE)
      .Method("Add", &ParamList::Add)
      .Get("Count", &ParamList::Count)
      .Done();
  return table;
}

void ParamList::Add(const std::string& name, const com::Variant& value) {
  const com::Variant& v = value.Deref();
  pairs_.emplace_back(name, v.IsEmpty() || v.IsNull() || v.IsMissing() ? std::string() : v.ToString());
}

std::string ParamList::Text() const { return QueryText(pairs_); }

const com::DispatchTable& CommonLists::Table() const {
  static const auto table = com::DispatchTable::Build<CommonLists>("QuorvaneCommonLists").Done();
  return table;
}
const com::DispatchTable& UserInterface::Table() const {
  static const auto table = com::DispatchTable::Build<UserInterface>("QuorvaneUserInterface").Done();
  return table;
}

const com::DispatchTable& WMIInfo::Table() const {
  static const auto table = com::DispatchTable::Build<WMIInfo>("QuorvaneWMIInfo")
      .Method("GetWMIClass", &WMIInfo::GetWMIClass)
      .Done();
  return table;
}

com::ComPtr<com::IDispatch> WMIInfo::GetWMIClass(const std::string& name) {
  if (!com::EqualsNoCase(name, "Win32_OperatingSystem"))
    com::Raise(5, std::string(ErrorSource()), "Unknown system information class: " + name);
  return com::ComPtr<com::IDispatch>(com::MakeObject<OperatingSystem>());
}

}  // namespace helpers
