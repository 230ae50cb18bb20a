/*
 * Builds the SELECT texts for sources, named queries and tables, and decides whether a table's
 * test holds. The three Make functions share one path: BuildWhere reads the condition's values
 * from oSource and appends them as terms, SelectList writes the columns, and the joined text is
 * stored in Query. A false result means that a required value was missing, and Query then keeps
 * its former text. EvaluateTableTest builds no statement: it gets both sides of each test field
 * through handlers, brings them to one type and compares them.
 */
#include "tarvex/Statements.h"

#include "com/convert.h"
#include "com/strings.h"
#include "tarvex/Errors.h"
#include "tarvex/HandlerDispatch.h"
#include "tarvex/MapObjects.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"

namespace tarvex {

namespace {

std::string SelectList(const KeyedList<xField, xFields>& fields, std::int32_t top, bool hasFields = true) {
  // The " FROM" that callers append brings its own space, so a doubled space here is harmless.
  // With top 5 and the fields A and B the list is "SELECT TOP 5 [A],[B]".
  std::string list = top > 0 ? "SELECT TOP " + std::to_string(top) + " " : "SELECT ";
  if (!hasFields || fields.Count() == 0) return list + (top > 0 ? "* " : "*");
  for (std::size_t i = 1; i <= fields.Count(); ++i) {
    if (i > 1) list += ",";
    list += "[" + fields.At(i).Name + "]";
  }
  return list;
}

// One side of a test field, and whether it is a text of the map (`mapText`).
com::Variant Side(xSource& source, const std::string& text, const HandlerParse& parse, TraceLog& trace,
                  const char* side, bool& mapText) {
  try {
    return CallHandler(source, text, parse, std::string(), &trace, &mapText);
  } catch (...) {
    const com::ComError e = CaughtError();
    // A side that fails is logged and counts as an empty text, so one bad handler does not stop
    // the whole test.
    trace.TraceWarning(0, std::string("Error while evaluating ") + side + " of test field (" + e.description() +
                              ").  This contact may have been partially imported or failed to import.");
    return com::Variant(std::string());
  }
}

// When the values have no order, as with a null, "!=" holds and the other five operators do not.
// An operator outside these six counts as met.
bool Compare(const com::Variant& left, const com::Variant& right, const std::string& op) {
  auto order = com::VarCompare(left, right);
  if (op == "==") return order == com::VARCMP_EQ;
  if (op == "!=") return order != com::VARCMP_EQ;
  if (op == ">") return order == com::VARCMP_GT;
  if (op == "<") return order == com::VARCMP_LT;
  if (op == ">=") return order == com::VARCMP_GT || order == com::VARCMP_EQ;
  if (op == "<=") return order == com::VARCMP_LT || order == com::VARCMP_EQ;
  return true;
}

}  // namespace

bool BuildWhere(xCondition& condition, xSource& oSource, std::int16_t dbType, WhereForm form, TraceLog& trace,
                std::string& clause, int& terms) {
  for (std::size_t i = 1; i <= condition.cFields.Count(); ++i) {
    auto& field = condition.cFields.At(i);
    field.GetValue(oSource, trace);
    // A field without a value adds no term, unless it is required, which gives up the whole
    // statement. The clause may then hold earlier terms, so callers must drop it.
    if (field.Value.IsNull() || field.Value.IsEmpty()) {
      if (field.Required == 1) return false;
      continue;
    }
    // A date read as text (in the regional form) enters the statement in the US form both
    // dialects read.
    auto value = field.Value;
    if (IsDateType(field.fldType) && value.Deref().vt() != com::VT_DATE && com::IsDate(value))
      value = com::Variant(value.ToDate());
    // LiteralText fixes the text form first, then the quoting follows type and dialect: the text
    // O'Brien becomes 'O''Brien'.
    auto literal = FormatSqlValue(LiteralText(value), field.fldType, dbType);
    auto name = form == WhereForm::source ? field.Name : "[" + field.Name + "]";
    if (form == WhereForm::table) {
      // terms counts the terms written, not the fields visited, so when the first field is skipped
      // the second one opens the clause with WHERE.
      clause += terms == 0 ? " WHERE " : " " + field.Logic + " ";
      clause += name + " " + field.Operator + " " + literal;
    } else {
      clause += (terms == 0 ? " WHERE " : "") + std::string(" ") + field.Logic + " " + name + " " + field.Operator + " " + literal;
    }
    ++terms;
  }
  return true;
}

bool MakeSourceQuery(xSource& source, xSource& oSource, std::int16_t dbType, TraceLog& trace) {
  std::string clause;
  int terms = 0;
  if (source.Condition.Has() && !BuildWhere(source.Condition.Get(), oSource, dbType, WhereForm::source, trace, clause, terms))
    return false;
  source.Query = SelectList(source.cFields, source.ImportMax, source.HasField()) + " FROM " + source.Name + clause;
  return true;
}

bool MakeNamedQuery(xQuery& query, xSource& oSource, std::int16_t dbType, TraceLog& trace) {
  // A text already present is kept while there is no condition. With a condition it is rebuilt on
  // each call, since the values come from the current source.
  if (!query.Query.empty() && !query.Condition.Has()) return true;
  std::string clause;
  int terms = 0;
  if (query.Condition.Has() && !BuildWhere(query.Condition.Get(), oSource, dbType, WhereForm::query, trace, clause, terms))
    return false;
  query.Query = SelectList(query.cFields, 0) + " FROM [" + query.TableName + "]" + clause;
  return true;
}

bool MakeTableQuery(xTable& table, xSource& oSource, std::int16_t dbType, TraceLog& trace) {
  std::string clause;
  int terms = 0;
  if (table.Condition.Has() && !BuildWhere(table.Condition.Get(), oSource, dbType, WhereForm::table, trace, clause, terms))
    return false;
  // Without any term the statement would read the whole table. 1=0 matches no row and still yields
  // the columns.
  if (terms == 0) clause = " WHERE 1=0";
  table.Query = SelectList(table.cFields, 0, table.HasFields()) + " FROM " + table.Name + clause;
  return true;
}

// The table must have a Test. One without fields holds, because the result starts as true.
bool EvaluateTableTest(xSource& oSource, xTable& table, TraceLog& trace) {
  bool result = true;
  auto& fields = table.Test.Get().cFields;
  for (std::size_t i = 1; i <= fields.Count(); ++i) {
    auto& field = fields.At(i);
    bool leftMap = false, rightMap = false;
    auto left = Side(oSource, field.Handler(), field.Parse(), trace, "LHS", leftMap);
    auto right = Side(oSource, field.Handler2(), field.Parse2(), trace, "RHS", rightMap);
    // The pairs hold pointers, so the converted values land in left and right themselves.
    for (auto [side, mapText] : {std::pair{&left, leftMap}, std::pair{&right, rightMap}}) {
      const TextForm form = mapText ? TextForm::map : TextForm::regional;
      bool numeric = false;
      {
        // The block ends this scope before the conversion below, which sets up its own from the
        // same form.
        TextFormScope scope(form);
        numeric = com::IsNumeric(*side);
      }
      // Upper case on both sides makes the comparison of texts ignore case.
      if (!numeric && !side->IsNull()) *side = com::Variant(com::ToUpper(side->ToString()));
      *side = ConvertTestValue(*side, field.fldType, form);
    }
    // Blank texts and dates come back from the conversion as null. As empty texts, two blank sides
    // compare as equal.
    if (left.IsNull()) left = com::Variant(std::string());
    if (right.IsNull()) right = com::Variant(std::string());
    bool outcome = Compare(left, right, field.Operator);
    // Outcomes are joined strictly from left to right, without precedence: true OR false AND false
    // gives (true OR false) AND false, which is false. An empty Logic discards the result so far
    // and starts again from this field.
    if (field.Logic.empty()) {
      result = outcome;
    } else if (field.Logic == "AND") {
      result = result && outcome;
    } else if (field.Logic == "OR") {
      result = result || outcome;
    }
  }
  return result;
}

}  // namespace tarvex
