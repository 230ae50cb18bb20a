// The fifty date presets of a date criterion, one list for the criterion editor that offers them
// and the smart list engine that accepts their expressions. Compiled in from
// data/date-presets.txt; the positions are fixed, as stored criteria rely on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace benivo {

// One preset in one dialect. `itemData` is what the editor stores: "999" for typed dates
// ("Custom Dates"), else "5:" + `from` + ":" + `to`. The expressions hold no ":" of their own and
// may hold "{XUNITVALUE}" and the fiscal-year macros, replaced before the database works them out.
struct DatePreset {
  std::int32_t position;
  std::string caption, from, to, itemData;
};

// The presets of the Jet dialect, or of SQL Server, in position order.
const std::vector<DatePreset>& DatePresets(bool sqlServer);

}  // namespace benivo
