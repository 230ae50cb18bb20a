// The seeded states of a new database (see StateList.h).
#include "schema/StateList.h"

#include <string_view>

#include "schema/Literals.h"

namespace benivo::schema {

// Builds and runs the INSERT statements that fill donor_list_states and donor_list_countries. Both
// lists take the same path: a vector of Row that starts with a hidden empty item, then
// ListStatements, then target.ExecuteAll. UsStates is a fixed table sorted by code and built once,
// on first use; the countries come from Countries(). The vector's sequence is the order of
// insertion, while the order column is counted separately.
const std::vector<StateItem>& UsStates() {
  static const std::vector<StateItem> states = {
      {"AK", "Alaska"},
      {"AL", "Alabama"},
      {"AR", "Arkansas"},
      {"AS", "American Samoa"},
      {"AZ", "Arizona"},
      {"CA", "California"},
      {"CO", "Colorado"},
      {"CT", "Connecticut"},
      {"DC", "District of Columbia"},
      {"DE", "Delaware"},
      {"FL", "Florida"},
      {"GA", "Georgia"},
      {"GU", "Guam"},
      {"HI", "Hawaii"},
      {"IA", "Iowa"},
      {"ID", "Idaho"},
      {"IL", "Illinois"},
      {"IN", "Indiana"},
      {"KS", "Kansas"},
      {"KY", "Kentucky"},
      {"LA", "Louisiana"},
      {"MA", "Massachusetts"},
      {"MD", "Maryland"},
      {"ME", "Maine"},
      {"MI", "Michigan"},
      {"MN", "Minnesota"},
      {"MO", "Missouri"},
      {"MP", "Northern Mariana Islands"},
      {"MS", "Mississippi"},
      {"MT", "Montana"},
      {"NC", "North Carolina"},
      {"ND", "North Dakota"},
      {"NE", "Nebraska"},
      {"NH", "New Hampshire"},
      {"NJ", "New Jersey"},
      {"NM", "New Mexico"},
      {"NV", "Nevada"},
      {"NY", "New York"},
      {"OH", "Ohio"},
      {"OK", "Oklahoma"},
      {"OR", "Oregon"},
      {"PA", "Pennsylvania"},
      {"PR", "Puerto Rico"},
      {"RI", "Rhode Island"},
      {"SC", "South Carolina"},
      {"SD", "South Dakota"},
      {"TN", "Tennessee"},
      {"TX", "Texas"},
      {"UT", "Utah"},
      {"VA", "Virginia"},
      {"VI", "U.S. Virgin Islands"},
      {"VT", "Vermont"},
      {"WA", "Washington"},
      {"WI", "Wisconsin"},
      {"WV", "West Virginia"},
      {"WY", "Wyoming"},
  };
  return states;
}

namespace {

// value and description swap roles between the two lists: a state is stored as code and name
// ('CA', 'California'), a country as name and code.
struct Row {
  std::string value, description;
  std::int32_t order;
  bool isDefault, visible;
};

// One statement on the server; a file takes one row per INSERT.
std::vector<std::string> ListStatements(const Target& target, const std::string& table, const std::vector<Row>& rows) {
  const std::string head = "INSERT INTO " + table + " ([value], [description], [order], [default], [visible]) VALUES ";
  std::vector<std::string> values;
  for (const Row& r : rows)
    values.push_back("(" + Text(r.value) + ", " + Text(r.description) + ", " + Number(r.order) + ", " +
                     Bool(target.server, r.isDefault) + ", " + Bool(target.server, r.visible) + ")");
  std::vector<std::string> out;
  if (target.server) {
    // Both callers put the empty item first, so at least one tuple follows VALUES; the comma goes
    // in front of every tuple but the first.
    std::string all = head;
    for (std::size_t i = 0; i < values.size(); ++i) all += (i ? ", " : "") + values[i];
    out.push_back(std::move(all));
  } else {
    for (const auto& v : values) out.push_back(head + v);
  }
  return out;
}

}  // namespace

std::vector<std::string> StateListStatements(const Target& target) {
  // The empty item stays hidden: it is what an address without a state points at.
  std::vector<Row> rows = {{"", "", 0, false, false}};
  std::int32_t order = 0;
  // The counter is raised before it is stored, so Alaska gets 1 and Wyoming, the 56th entry, gets
  // 56; the empty item keeps 0.
  for (const auto& state : UsStates()) rows.push_back({state.code, state.name, ++order, false, true});
  return ListStatements(target, "donor_list_states", rows);
}

void InstallStateList(const Target& target) { target.ExecuteAll(StateListStatements(target)); }

std::vector<std::string> CountryListStatements(const Target& target) {
  std::vector<Row> rows = {{"", "", 0, false, false}};
  std::vector<Row> others;
  std::int32_t order = 0;
  for (const auto& country : Countries()) {
    // The number is taken before the country is sorted into rows or others. If the US stands fifth
    // in Countries(), its order is 5, though its row is inserted right behind the empty item.
    Row row{country.name, country.code, ++order, false, true};
    // The string_view makes this a comparison of the text, not of addresses; a country that
    // matches is also flagged as the default.
    if (std::string_view(country.code) == "US") {
      row.isDefault = true;
      rows.push_back(row);
    } else {
      others.push_back(row);
    }
  }
  rows.insert(rows.end(), others.begin(), others.end());
  return ListStatements(target, "donor_list_countries", rows);
}

void InstallCountryList(const Target& target) { target.ExecuteAll(CountryListStatements(target)); }

}  // namespace benivo::schema
