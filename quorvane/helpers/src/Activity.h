// QUORVANE_1_12.Activity: one installation run of the update module, with its kind and trace
// lines. Complete appends the run to the update log's text as
// <activity type start end result><error/><trace/>…</activity> under the root <updates>,
// newest last, and answers the new text; every value goes through the document, so it is
// escaped.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"

namespace helpers {

class Activity : public com::Object {
 public:
  Activity();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QUORVANE_1_12.Activity"; }

  std::string ActivityType() const { return type_; }
  void SetActivityType(const std::string& type) { type_ = type; }
  void AppendTrace(const std::string& text) { trace_.push_back(text); }
  // The log's text with this run appended; a log text that does not parse is started anew.
  std::string Complete(const com::Variant& app, const std::string& logXml, std::int32_t result,
                       const std::string& errStr);

 private:
  std::string type_;
  std::string start_;
  std::vector<std::string> trace_;
};

}  // namespace helpers
