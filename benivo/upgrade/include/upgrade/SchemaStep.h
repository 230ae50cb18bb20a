// The frame of every step from schema 24 on: its progress counter and total set from the
// schema the whole run started at, one progress line per entry, a gate asked of the upgrade page
// before each group of statements, and one failure path that reports the failure and leaves as
// error 1717 with the source and description of what failed.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "com/variant.h"

namespace benivo::modUpgrade {

// The counter before the step's first progress line and the total its lines show.
struct StepNumbering {
  std::int16_t counter;
  std::int16_t total;
};

class SchemaStep {
 public:
  // `schema` is the schema the step brings the database to; `startSchema` the run's first
  // schema as text ("22", "23", …). Takes the page script of the open dialog once.
  SchemaStep(std::int16_t schema, const std::string& startSchema, std::string title, std::int16_t gateBase);

  // The numbering of the step to `schema` in a run that started at `startSchema`, compared as
  // text; any text not in the step's table numbers it as the run's first step.
  static StepNumbering Numbering(std::int16_t schema, const std::string& startSchema);

  // Runs the step's entries; answers true when the last has run. Any failure is reported as a
  // "Progress" line and raised again as error 1717.
  bool Run(const std::function<void(SchemaStep&)>& body);

  // The next progress entry: the counter moves on and the page shows "Step n of total".
  void Progress(const std::string& description);
  // Whether the group at gate base + `offset` runs, as the page answers.
  bool Gate(std::int16_t offset);
  void Report(const std::string& category, const std::string& text);

  std::int16_t Counter() const { return numbering_.counter; }

 private:
  std::int16_t schema_;
  std::string title_;
  std::int16_t gateBase_;
  StepNumbering numbering_;
  com::Variant script_;
};

// The failure path every step shares: the "Progress" line "The database upgrade from <from> to
// <to> experienced an error (<description>)", then error 1717 with the failure's source and
// description.
[[noreturn]] void FailStep(const com::Variant& script, std::int32_t from, std::int32_t to, const std::exception& failure);

}  // namespace benivo::modUpgrade
