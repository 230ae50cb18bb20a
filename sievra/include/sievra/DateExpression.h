// The date expressions stored lists may hold besides dates and the editor's presets: the
// schema upgrade writes a range's bounds as Jet texts ("All Dates" over 30 and 999 years, the
// ranges it corrected), and the list types' default custom periods and the upgrade write a
// period's bounds as date expressions of the database's dialect. A database brought to a
// server keeps the Jet texts.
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

// `text` read as a custom period's bound: a date made only of Now(), Date(), GetDate(),
// DateValue(date), DateAdd(unit, whole number, date) with the unit quoted or bare, and
// CONVERT(DATETIME | INT | FLOAT, part), in either dialect, with blanks between. A text written
// in the dialect (`sqlServer`) comes back as it is, one of the other dialect written in this
// one; nullopt for any other text, so no stored bound can change what a statement does.
std::optional<std::string> PeriodBoundExpression(const std::string& text, bool sqlServer);

// Whether a Jet date expression gives the same date all day: every name it calls works on dates
// alone, its day from Date() (quoted intervals and #date# literals skipped). A name of any other
// kind (Now, Time, a column) or any other sign may give another date later the same day.
bool ReadsOnlyTheDay(const std::string& text);

}  // namespace sievra
