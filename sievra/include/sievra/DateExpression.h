// The Jet date expressions a stored range may hold besides the editor's presets: the schema
// upgrade writes a range's bounds as such texts ("All Dates" over 30 and 999 years, the ranges
// it corrected), and a database brought to a server keeps them in the Jet dialect.
#pragma once

#include <optional>
#include <string>

namespace sievra {

// `text` read as a Jet date expression made only of Date(), DateAdd("unit", n, date), Day(date),
// Month(date), weekday(date[, first day]), whole numbers, + - * and parentheses (what the upgrade
// builds its ranges from), and counted from today,
// written back in the dialect (`sqlServer`) for the database to work out; nullopt for any other
// text. Nothing else passes, so a stored value can never change what a statement does.
std::optional<std::string> JetDateExpression(const std::string& text, bool sqlServer);

}  // namespace sievra
