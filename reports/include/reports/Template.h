// Section templates and report-script texts.
//
// A section template is text with markers between "<%" and "%>" (or "%%"): "=Report.caption",
// "=Report.subcaption", "=Report.settings(\"path\")", "=Field(\"name\")" (the field's own value
// text) and "=Script.<id>.<function>"; any other marker adds nothing (a definition formats money
// and keeps its subtotals with a script). "Column(\"name\")" and "End Column"
// fence what belongs to one column (its heading, its cell, its total): the fenced text is left
// out for a user whose rights withhold the column. A template is parsed once into literal and marker parts and then
// expanded for each record; a value entering the output is escaped for the view it enters (HTML
// or RTF), the columnar and chart views take it as it is.
//
// A report script's "%%Report.ReturnVal%%" becomes `ReturnValue` and "%%Report.Settings(...)%%"
// becomes `ReportEngine.GetSetting(...)` (TranslateScript); any other marker is dropped.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

enum class Escape { kNone, kHtml, kRtf };

std::string EscapeHtml(std::string_view text);
// RTF: "\", "{" and "}" escaped, line breaks as \line, characters beyond ASCII as \uN?.
std::string EscapeRtf(std::string_view text);
std::string EscapeFor(Escape mode, std::string_view text);

struct TemplatePart {
  enum Kind { kLiteral, kCaption, kSubCaption, kSetting, kField, kScript, kColumn, kEndColumn, kError, kNoFunction, kNothing } kind =
      kLiteral;
  std::string text;      // the literal, the setting path, the field (or fenced column's) name or the script id
  std::string function;  // the script's function
};

// The parts of one template, in order.
std::vector<TemplatePart> ParseTemplate(std::string_view text);

std::string TranslateScript(std::string_view text);

}  // namespace reports
