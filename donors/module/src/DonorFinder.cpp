// The donor list pages of the donor pages.
#include "donorsmodule/DonorFinder.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/fold.h"
#include "com/late.h"
#include "com/safearray.h"
#include "host.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace donors::module {

namespace {

using benivo::modCommon::VToSQL;

std::string Literal(const std::string& text) { return VToSQL(com::Variant(text), benivo::icSTRING); }

// The names that begin with `text`, without regard to case but with their accents: a LIKE
// without the user's wildcards, bounded where the text allows it by a range of the display-name
// index (compared without regard to case, as the column is). The range alone would also hold the
// names that differ by an accent ("emile" sorts among "Émile"), which the LIKE leaves out.
std::string BeginsWith(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '%' && c != '_' && c != '[' && c != '*' && c != '?') plain += c;
  const std::string like = "display LIKE " + Literal(plain + "%");
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const unsigned char last = static_cast<unsigned char>(lower.back());
  // A letter the index's order keeps apart from its other case ("Ș" from "ș") leaves the LIKE alone.
  if (last < 0x20 || last >= 0x7e || !com::TextOrderFoldsCase(text)) return like;
  std::string bound = lower;
  bound.back() = static_cast<char>(last + 1);
  return "display >= " + Literal(lower) + " AND display < " + Literal(bound) + " AND " + like;
}

// The kColumns columns of every page's rows, in the order Run hands them out.
constexpr const char* kRowColumns = " id, display, citystate, phone, email, entitytype FROM donor_donors WHERE ";

com::Variant Run(const std::string& sql) {
  ado::RowReader rows(com::Call(com::Get(host::App(), "Document"), "GetDataSet", sql));
  std::vector<com::Variant> values;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    for (std::int32_t c = 0; c < DonorFinder::kColumns; ++c) {
      com::Variant v = rows.Value(c);
      values.push_back(v.IsNull() ? com::Variant(std::string()) : v);
    }
  }
  rows.Close();
  return com::Variant(com::SafeArray::FromVector(std::move(values)));
}

}  // namespace

namespace {

// The columns each choice of the find box looks in; "any" looks in all of them.
struct Place {
  const char* field;
  std::vector<const char*> columns;
};
const std::vector<Place>& Places() {
  static const std::vector<Place> places = {
      {"any", {"display", "fName", "lName", "nickname", "companyName", "city", "zip", "email", "phone"}},
      {"first", {"fName", "nickname"}},
      {"last", {"lName"}},
      {"organization", {"companyName"}},
      {"city", {"city"}},
      {"email", {"email"}},
      {"phone", {"phone"}},
  };
  return places;
}

// The words of `text`, folded as bv_fold folds the columns on both engines, without the LIKE
// wildcards of either engine (a typed "%" or "_" is no pattern).
std::vector<std::string> FoldedWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : com::FoldForSearch(text) + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else if (c != '%' && c != '_' && c != '[' && c != ']' && c != '*' && c != '?' && c != '#' && c != '|') {
      word += c;
    }
  }
  return words;
}

// Every word found, without regard to case or accents, in one of the place's columns: the
// columns folded into one text by one call ("|" between them, a character no word holds).
std::string FoundIn(const Place& place, const std::string& text) {
  std::string columns;
  for (const char* column : place.columns) columns += (columns.empty() ? "" : ", ") + std::string(column);
  std::string where;
  for (const std::string& word : FoldedWords(text)) where += " AND bv_fold(" + columns + ") LIKE " + Literal("%" + word + "%");
  return where;
}

}  // namespace

bool DonorFinder::IsField(const std::string& field) {
  if (field == kBeginsWith) return true;
  return std::any_of(Places().begin(), Places().end(), [&](const Place& p) { return field == p.field; });
}

std::string DonorFinder::PageSql(const std::string& search, const std::string* lastDisplay, std::int32_t lastId,
                                 std::int32_t pageSize, bool sqlServer) {
  return FindSql(kBeginsWith, search, lastDisplay, lastId, pageSize, sqlServer);
}

std::string DonorFinder::FindSql(const std::string& field, const std::string& search, const std::string* lastDisplay,
                                 std::int32_t lastId, std::int32_t pageSize, bool sqlServer) {
  if (!IsField(field)) com::Raise(5, "DonorsModule.DonorFinder", "\"" + field + "\" is not a place the donor list can be searched in.");
  const std::int32_t size = std::clamp(pageSize, 1, 500);
  std::string where = "deleted = 0";
  const std::string text = benivo::TrimBlanks(search);
  bool scan = false;
  if (!text.empty()) {
    if (field == kBeginsWith) {
      where += " AND " + BeginsWith(text);
    } else {
      for (const Place& place : Places())
        if (field == place.field) where += FoundIn(place, text);
      scan = !sqlServer;
    }
  }
  // Words looked for in several columns are read from every row: on a Jet file one pass over
  // the table and a sort of the page's rows is about four times faster than walking the
  // display-name index and reading each row it names (the unary + keeps the index out and the
  // column's collation in). PostgreSQL plans its scan itself.
  const std::string display = scan ? "+display" : "display";
  if (lastDisplay)
    where += " AND " + display + " >= " + Literal(*lastDisplay) + " AND NOT (display = " + Literal(*lastDisplay) +
             " AND id <= " + std::to_string(lastId) + ")";
  return "SELECT TOP " + std::to_string(size) + kRowColumns + where + " ORDER BY " + display + ", id";
}

std::string DonorFinder::NewestSql(std::int32_t pageSize) {
  return "SELECT TOP " + std::to_string(std::clamp(pageSize, 1, 500)) +
         kRowColumns + "deleted = 0 ORDER BY id DESC";
}

com::Variant DonorFinder::Newest(std::int32_t pageSize) { return Run(NewestSql(pageSize)); }

std::string DonorFinder::NamesSql(const std::string& ids) {
  std::vector<std::int64_t> list;
  std::size_t at = 0;
  const std::string all = benivo::TrimBlanks(ids);
  while (!all.empty() && at <= all.size()) {
    const std::size_t comma = std::min(all.find(',', at), all.size());
    const std::string item = benivo::TrimBlanks(all.substr(at, comma - at));
    if (item.empty() || item.size() > 10 || !std::all_of(item.begin(), item.end(), [](unsigned char c) { return std::isdigit(c); }))
      com::Raise(5, "DonorsModule.DonorFinder", "\"" + item + "\" is not a donor's id.");
    list.push_back(std::stoll(item));
    if (list.size() > static_cast<std::size_t>(kMaxNames))
      com::Raise(5, "DonorsModule.DonorFinder", "At most " + std::to_string(kMaxNames) + " donors' names are looked up at once.");
    at = comma + 1;
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  if (list.empty()) return {};
  std::string in;
  for (auto id : list) in += (in.empty() ? "" : ", ") + std::to_string(id);
  return "SELECT id, display, deleted FROM donor_donors WHERE id IN (" + in + ") ORDER BY id";
}

com::Variant DonorFinder::Names(const std::string& ids) {
  const std::string sql = NamesSql(ids);
  std::vector<com::Variant> values;
  if (!sql.empty()) {
    ado::RowReader rows(com::Call(com::Get(host::App(), "Document"), "GetDataSet", sql));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const com::Variant display = rows.Value(1), deleted = rows.Value(2);
      values.push_back(rows.Value(0));
      values.push_back(display.IsNull() ? com::Variant(std::string()) : display);
      values.push_back(com::Variant(!deleted.IsNull() && deleted.ToDouble() != 0));
    }
    rows.Close();
  }
  return com::Variant(com::SafeArray::FromVector(std::move(values)));
}

com::Variant DonorFinder::FirstPage(const std::string& search, std::int32_t pageSize) {
  return Find(kBeginsWith, search, pageSize);
}

com::Variant DonorFinder::PageAfter(const std::string& search, const std::string& lastDisplay, std::int32_t lastId,
                                    std::int32_t pageSize) {
  return FindAfter(kBeginsWith, search, lastDisplay, lastId, pageSize);
}

com::Variant DonorFinder::Find(const std::string& field, const std::string& search, std::int32_t pageSize) {
  return Run(FindSql(field, search, nullptr, 0, pageSize, host::IsSqlServer()));
}

com::Variant DonorFinder::FindAfter(const std::string& field, const std::string& search, const std::string& lastDisplay,
                                    std::int32_t lastId, std::int32_t pageSize) {
  return Run(FindSql(field, search, &lastDisplay, lastId, pageSize, host::IsSqlServer()));
}

const com::DispatchTable& DonorFinder::Table() const {
  static const auto table = com::DispatchTable::Build<DonorFinder>("DonorFinder")
                                .Method("FirstPage", &DonorFinder::FirstPage)
                                .Method("PageAfter", &DonorFinder::PageAfter)
                                .Method("Find", &DonorFinder::Find)
                                .Method("FindAfter", &DonorFinder::FindAfter)
                                .Method("Names", &DonorFinder::Names)
                                .Method("Newest", &DonorFinder::Newest)
                                .Done();
  return table;
}

}  // namespace donors::module
