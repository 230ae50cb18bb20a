// The later steps' frame. The counters chain: each step starts where the one before it ended in
// a run from the same schema, and the totals are those of the whole run.
#include "upgrade/SchemaStep.h"

#include <map>
#include <utility>
#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "core/DialogTemplate.h"
#include "core/ProviderServices.h"

namespace benivo::modUpgrade {

using com::Variant;

namespace {

// The whole run's total of progress lines by the schema it started at.
std::int16_t RunTotal(std::int16_t startSchema) {
  static const std::map<std::int16_t, std::int16_t> totals = {{22, 53}, {23, 39}, {24, 34}, {25, 30},
                                                              {26, 25}, {27, 16}, {28, 10}, {29, 9}, {30, 4}};
  return totals.at(startSchema);
}

// Where each step's counter starts, by the run's first schema from 22 on; a run that starts at
// the step's own schema - 1, or at any other text, starts it at 0.
const std::map<std::int16_t, std::vector<std::int16_t>>& Starts() {
  static const std::map<std::int16_t, std::vector<std::int16_t>> starts = {
      {24, {14}},
      {25, {19, 5}},
      {26, {23, 9, 4}},
      {27, {28, 14, 9, 5}},
      {28, {37, 23, 18, 14, 9}},
      {29, {43, 29, 24, 20, 15, 6}},
      {30, {44, 30, 25, 21, 16, 7, 1}},
      {31, {49, 35, 30, 26, 21, 12, 6, 5}},
  };
  return starts;
}

}  // namespace

StepNumbering SchemaStep::Numbering(std::int16_t schema, const std::string& startSchema) {
  const auto& starts = Starts().at(schema);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const auto start = static_cast<std::int16_t>(22 + i);
    if (startSchema == std::to_string(start)) return {starts[i], RunTotal(start)};
  }
  return {0, RunTotal(static_cast<std::int16_t>(schema - 1))};
}

SchemaStep::SchemaStep(std::int16_t schema, const std::string& startSchema, std::string title, std::int16_t gateBase)
    : schema_(schema),
      title_(std::move(title)),
      gateBase_(gateBase),
      numbering_(Numbering(schema, startSchema)),
      script_(com::Get(ShellDialog(), "Script")) {}

bool SchemaStep::Run(const std::function<void(SchemaStep&)>& body) {
  try {
    body(*this);
    return true;
  } catch (const std::exception& failure) {
    FailStep(script_, schema_ - 1, schema_, failure);
  }
}

void SchemaStep::Progress(const std::string& description) {
  ++numbering_.counter;
  com::Call(script_, "Increment", title_, description,
            "Step " + std::to_string(numbering_.counter) + " of " + std::to_string(numbering_.total));
}

bool SchemaStep::Gate(std::int16_t offset) {
  return ReportUpgradeStep(Variant(static_cast<std::int16_t>(gateBase_ + offset)));
}

void SchemaStep::Report(const std::string& category, const std::string& text) {
  com::Call(script_, "AddReport", category, text);
}

void FailStep(const Variant& script, std::int32_t from, std::int32_t to, const std::exception& failure) {
  const auto* error = dynamic_cast<const com::ComError*>(&failure);
  const std::string description = error ? error->description() : std::string(failure.what());
  const std::string source = error ? error->source() : std::string("Upgrade");
  com::Call(script, "AddReport", std::string("Progress"),
            "The database upgrade from " + std::to_string(from) + " to " + std::to_string(to) +
                " experienced an error (" + description + ")");
  com::Raise(1717, source, description);
}

}  // namespace benivo::modUpgrade
