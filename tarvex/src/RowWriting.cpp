#include "tarvex/RowWriting.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "tarvex/Errors.h"
#include "tarvex/ImportModes.h"
#include "tarvex/MapObjects.h"
#include "tarvex/Statements.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"

namespace tarvex {

namespace {

constexpr std::int32_t adOpenKeyset = 1, adLockOptimistic = 3;

void Open(com::ComPtr<ado::Recordset>& rs, const std::string& query, ado::Connection* cn) {
  if (!rs) rs = com::MakeObject<ado::Recordset>();
  rs->Open(query, com::Variant(static_cast<com::IDispatch*>(cn)), adOpenKeyset, adLockOptimistic, -1);
}

void CloseQuietly(ado::Recordset& rs) {
  try {
    if (rs.State() != 0) rs.Close();
  } catch (...) {
  }
}

// Builds a statement; its failure goes on behind "MakeQuery".
template <class Make>
bool Built(Make&& make) {
  try {
    return make();
  } catch (...) {
    ErrorContext(CaughtError(), "MakeQuery");
  }
}

void Release(com::ComPtr<ado::Recordset>& rs) {
  if (rs) CloseQuietly(*rs);
  rs = nullptr;
}

}  // namespace

void CloseTable(xTable& table) {
  Release(table.RS);
  table.rsOpen = false;
}

void CloseRecordSets(xSource& source) {
  Release(source.RS);
  for (std::size_t i = 1; i <= source.SubSources.Count(); ++i) Release(source.SubSources.At(i).RS);
  for (std::size_t i = 1; i <= source.Queries.Count(); ++i) Release(source.Queries.At(i).RS);
  for (std::size_t i = 1; i <= source.DestTables.Count(); ++i) CloseTable(source.DestTables.At(i));
}

void SetRange(xSource& source, const std::string& range) {
  if (range.empty()) return;
  // The range is the map's text: its bounds read as the map writes numbers on every machine.
  TextFormScope mapForm(TextForm::map);
  auto dash = range.find('-');
  auto bound = [](const std::string& part, std::int32_t& to) {
    double number = 0;
    // A bound is a 16-bit number: one outside its range is an overflow.
    if (!part.empty() && com::ParseNumber(part, number)) to = com::Variant(number).ToInt16();
  };
  bound(range.substr(0, dash), source.BeginRecord);
  if (dash != std::string::npos) {
    auto rest = range.substr(dash + 1);
    bound(rest.substr(0, rest.find('-')), source.EndRecord);
  }
}

bool OpenSource(xSource& source, ado::Connection& cn, xSource& oSource, std::int16_t dbType, TraceLog& trace,
                bool walk) {
  try {
    bool built = Built([&] { return MakeSourceQuery(source, oSource, dbType, trace); });
    if (source.RS) CloseQuietly(*source.RS);
    if (!built) {
      source.RS = nullptr;  // no row for this record, not the rows of the last one
      return false;
    }
    if (walk) {
      source.RS = com::MakeObject<ado::Recordset>();
      source.RS->OpenForwardOnly(source.Query, cn);
    } else {
      Open(source.RS, source.Query, &cn);
    }
    return true;
  } catch (...) {
    const com::ComError e = CaughtError();
    source.RS = nullptr;
    ErrorContext(e, "OpenRS");
  }
}

bool ExecuteQuery(xQuery& query, ado::Connection* cn, xSource& oSource, std::int16_t dbType, TraceLog& trace) {
  auto defaults = [&] {
    for (std::size_t i = 1; i <= query.cFields.Count(); ++i) {
      auto& field = query.cFields.At(i);
      field.Value = ConvertValue(com::Variant(field.Default), field.fldType, TextForm::map);
    }
  };
  try {
    bool built = Built([&] { return MakeNamedQuery(query, oSource, dbType, trace); });
    if (!built) {
      defaults();
      return false;
    }
    if (query.RS) CloseQuietly(*query.RS);
    // A contact folder as input has no input connection: a query on the source is opened on
    // none, which the record set refuses.
    Open(query.RS, query.Query, cn);
    if (query.RS->EOF_()) {
      defaults();
      return true;
    }
    auto columns = query.RS->GetFields();
    for (std::size_t i = 1; i <= query.cFields.Count(); ++i) {
      auto& field = query.cFields.At(i);
      field.Value = ConvertValue(columns->Item(com::Variant(field.Name))->Value(), field.fldType);
    }
    return true;
  } catch (...) {
    const com::ComError e = CaughtError();
    query.RS = nullptr;
    ErrorContext(e, "Execute");
  }
}

bool OpenTable(xTable& table, ado::Connection& cn, xSource& oSource, std::int16_t dbType, std::int32_t mode,
               TraceLog& trace) {
  try {
    bool built = Built([&] { return MakeTableQuery(table, oSource, dbType, trace); });
    if (!built) return false;
    bool matchesNothing = table.Query.ends_with(" WHERE 1=0");
    // An add-only table keeps its empty set open and adds each record's row to it. The set
    // keeps every row it added, so it is opened again after a block of them: the import's
    // memory then follows a record, not the number of records.
    constexpr std::int32_t kRowsHeldAtMost = 1024;
    if (!(table.rsOpen && matchesNothing && table.addOnly && table.rowsHeld < kRowsHeldAtMost)) {
      if (table.rsOpen && table.RS) CloseQuietly(*table.RS);
      Open(table.RS, table.Query, &cn);
      table.rowsHeld = 0;
    }
    table.rsOpen = true;
    table.addOnly = matchesNothing;
    if (matchesNothing || table.RS->EOF_()) {
      trace.CreateRecordElement("action", "add", table.Query);
      if (mode == importTransferData) table.RS->AddNew(com::Variant::Missing(), com::Variant::Missing());
      table.AddRow = true;
      ++table.rowsHeld;
    } else {
      trace.CreateRecordElement("action", "update", table.Query);
      table.AddRow = false;
    }
    return true;
  } catch (...) {
    const com::ComError e = CaughtError();
    trace.TraceWarning(0, std::string(kRecordNotImported) + e.description());
    table.RS = nullptr;
    table.rsOpen = false;
    return false;
  }
}

bool UpdateField(xField& field, xTable& table, bool persistOnly, std::int32_t mode, TraceLog& trace) {
  bool result = false;
  try {
    const auto& p = field.Parse();
    bool fromRow = field.Action == 1 && p.param1 == "THIS";
    if (persistOnly || field.Action == 1) {
      result = persistOnly || fromRow;
      if (fromRow && mode == importTransferData)
        field.Value = table.RS->GetFields()->Item(com::Variant(p.param2))->Value();
      return result;
    }
    if (field.Action != 0 && field.Action != 2) return false;
    if (mode == importTransferData) {
      bool keep = !table.AddRow && field.Handler().find("?IGNORE?") != std::string::npos && field.Action != 2;
      if (!keep) table.RS->GetFields()->Item(com::Variant(field.Name))->SetValue(field.Value);
    }
    return true;
  } catch (...) {
    const com::ComError e = CaughtError();
    trace.TraceWarning(0, "Update Field Error - " + std::string(kRecordNotImported) + e.description());
    return result;
  }
}

}  // namespace tarvex
