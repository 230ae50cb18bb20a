// The seeded states of a new database (see StateList.h).
#include "schema/StateList.h"

#include "schema/Literals.h"

namespace benivo::schema {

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

std::vector<std::string> StateListStatements(const Target& target) {
  const std::string head = "INSERT INTO donor_list_states ([value], [description], [order], [default], [visible]) VALUES ";
  const auto row = [&](const std::string& value, const std::string& description, std::int32_t order, bool visible) {
    return "(" + Text(value) + ", " + Text(description) + ", " + Number(order) + ", " + Bool(target.server, false) +
           ", " + Bool(target.server, visible) + ")";
  };
  // The empty item stays hidden: it is what an address without a state points at.
  std::vector<std::string> rows = {row("", "", 0, false)};
  std::int32_t order = 0;
  for (const auto& state : UsStates()) rows.push_back(row(state.code, state.name, ++order, true));
  std::vector<std::string> out;
  if (target.server) {
    // One statement on the server; a file takes one row per INSERT.
    std::string all = head;
    for (std::size_t i = 0; i < rows.size(); ++i) all += (i ? ", " : "") + rows[i];
    out.push_back(std::move(all));
  } else {
    for (const auto& r : rows) out.push_back(head + r);
  }
  return out;
}

void InstallStateList(const Target& target) { target.ExecuteAll(StateListStatements(target)); }

}  // namespace benivo::schema
