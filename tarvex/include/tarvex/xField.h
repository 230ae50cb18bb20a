// xField: one field of the map file: a destination column and how its value is made, a source
// or query column, a condition's term, a test's comparison or a trace value. Assigning Handler
// (or Handler2) cuts off the inline function and parses the handler part; a text the grammar
// refuses raises, and the field keeps what was set before.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/field_object.h"
#include "tarvex/HandlerText.h"
#include "tarvex/InlineFunctions.h"

namespace tarvex {

class xSource;
class TraceLog;

// The text before a record-level failure's description in the trace log.
inline constexpr std::string_view kRecordNotImported =
    "There was an error importing this record.  The record was not imported.  If you need assistance, please "
    "contact Tessaly support.  Provide them with the following information: ";

class xField : public com::FieldObject<xField> {
 public:
  using FieldObject::Assign;
  static void Assign(std::int16_t& to, const com::Variant& v) { to = v.ToInt16(); }

  std::string Name;
  std::int16_t fldType = 0;
  std::int16_t SIZE = 0;
  com::Variant Value;
  std::string Default;
  std::int16_t Action = 0;
  std::int16_t Required = 0;
  std::string Operator, Logic;
  std::int16_t Condition = 0;  // stored from the map file (-1 for its condition, test and trace fields) and answered
  std::string HandlerFunc;

  // Stores `value` converted to the field's type (so the type is set first); the map's initial
  // value reads in the map's form (TextForm).
  void SetValue(const com::Variant& value);
  void SetMapValue(const com::Variant& value);
  std::string Handler() const { return handler_; }
  void SetHandler(const std::string& text);
  std::string Handler2() const { return handler2_; }
  void SetHandler2(const std::string& text);
  const HandlerParse& Parse() const { return parse_; }
  const HandlerParse& Parse2() const { return parse2_; }

  // Computes Value for the current record of `source`: the handler's value converted to the
  // field's type, transformed by the inline function, cut to SIZE. A failure is a warning in
  // `trace`, an empty Value and false.
  // SourceValue keeps the value as the handler gave it, before the conversion, so that a value the
  // field's type refuses can be named as the source holds it.
  bool GetValue(xSource& source, TraceLog& trace);
  com::Variant SourceValue;

  // The run's mode, copied in before the field writes its row (only a transfer writes).
  std::int32_t ImportMode = 0;

  // The same for callers by name (the running import's trace log takes the warnings); HandlerId
  // is accepted and not used.
  bool GetValueMember(const com::Variant& oSource, const com::Variant& HandlerId);
  com::Variant ConvertValueMember(const com::Variant& vValue, std::int16_t iType) const;
  bool UpdateMember(const com::Variant& oDest, const com::Variant& oSource, const com::Variant& PersistOnly);
  // The trace log a caller gives the field (write only); without one, the running import's.
  void SetTraceLog(com::IDispatch* log);
  com::Variant traceLog;
  // Transforms Value by the inline function `kind` (HandlerFunc its text); `source` is the
  // record the function's handlers read, none for the functions that read no record.
  void ApplyInline(InlineKind kind, xSource* source, TraceLog* trace);
  // The handler grammar for callers by name: the cut of a text (HandlerFunc takes the inline
  // function), and the parse of a handler part into the arguments, which keep what it does not set.
  std::string ParseInLineFuncMember(const std::string& sSource) { return ParseInLineFunc(sSource, HandlerFunc); }
  void ParseHandlerMember(std::string& sHandler, std::int16_t& sHandlerType, std::int16_t& sHandlerSubType,
                          std::string& sHandlerParam1, std::string& sHandlerParam2, std::string& sHandlerParam3,
                          std::int16_t& snParam1);
  void InlineFuncMember() { ApplyInline(InlineKind::valueMap, nullptr, nullptr); }
  void InlinePlusMember() { ApplyInline(InlineKind::plus, nullptr, nullptr); }
  void InlineWithSource(InlineKind kind, const com::Variant& oSource);
  void InlineOutlookMember(const com::Variant& oSource) { InlineWithSource(InlineKind::mailingAddress, oSource); }
  void InlineAddMember(const com::Variant& oSource) { InlineWithSource(InlineKind::append, oSource); }
  void InlineEvalMember(const com::Variant& oSource) { InlineWithSource(InlineKind::evaluate, oSource); }

  // A parse result of Handler (parse_) or Handler2 (parse2_), read or written by callers by name.
  template <HandlerParse xField::*P, class T, T HandlerParse::*M>
  T ParseResult() const {
    return (this->*P).*M;
  }
  template <HandlerParse xField::*P, class T, T HandlerParse::*M>
  void SetParseResult(T value) {
    (this->*P).*M = value;
  }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.xField"; }

 private:
  std::string handler_, handler2_;
  HandlerParse parse_, parse2_;
};

}  // namespace tarvex
