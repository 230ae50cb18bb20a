// The charting workspace: the chart functions by name (chBar, chPlot, chPie, chNote, chClose,
// …), their chart state and options, and the expressions the chart server evaluates
// ("rotate dwPS GetFirstPage chClose": names applied right to left, a number as the
// rightmost argument). One workspace per engine connection; its calls are serialised.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "com/variant.h"
#include "workspace/ChartOptions.h"
#include "workspace/ChartState.h"

namespace plotara::workspace {

class ChartWorkspace {
 public:
  ChartWorkspace();

  // "clear 8M", "load <path>" (".w3" added when missing), "Reset".
  void SysCommand(const std::string& command);
  com::Variant Exec(const std::string& expression);
  // A dyadic call: "chQuery" (code right) and "chFix" (code left, value right).
  com::Variant Call(const std::string& name, const com::Variant& right, const com::Variant& left);
  com::Variant Call0(const std::string& name);
  com::Variant Call1(const std::string& name, const com::Variant& argument);

  const ChartState& state() const { return state_; }
  const ChartOptions& options() const { return options_; }
  // The workspace's account of its last failure ("" when the last call succeeded).
  const std::string& lastError() const { return lastError_; }

  static constexpr const char* kVersion = "plotara workspace 1.0";

 private:
  struct Value;  // a value inside an expression: a chart on its way out, or a plain value
  com::Variant Apply(const std::string& name, const com::Variant* argument);
  com::Variant Fail(const std::string& message);
  void AddPlot(const std::string& command, const com::Variant& data);
  ChartPage& Page() { return state_.pages.back(); }

  std::mutex mutex_;
  ChartOptions options_;
  ChartState state_;
  std::string lastError_;
  std::string svgHeader_;
  int showPaper_ = 1;
  int pdfPageMode_ = 0;
  bool loaded_ = false;
  std::map<std::string, com::Variant> values_;
};

}  // namespace plotara::workspace
