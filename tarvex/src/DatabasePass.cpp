#include "tarvex/DatabasePass.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/convert.h"
#include "com/late.h"
#include "com/registry.h"
#include "imports/served_source.h"
#include "tarvex/ContactSources.h"
#include "tarvex/Errors.h"
#include "tarvex/HandlerDispatch.h"
#include "tarvex/ImportContext.h"
#include "tarvex/MapObjects.h"
#include "tarvex/RowWriting.h"
#include "tarvex/Statements.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"

namespace tarvex {

namespace {

template <bool kOwnFlag>
TraceKey KeyOf(Child<xTrace, kOwnFlag>& trace, xSource& source, TraceLog& log) {
  if (!trace.Has()) return {};
  return {trace.Get().Identifier(source, log), trace.Get().DescriptionOf(source)};
}

void StartTableTrace(TraceLog& log, xSource& source, xTable& table) {
  if (!table.Trace.Has()) return log.RecordTracer().ClearCurrent();
  log.RecordTracer().StartTrace(KeyOf(table.Trace, source, log), KeyOf(source.Trace, source, log),
                                com::Variant(static_cast<com::IDispatch*>(&source)),
                                com::Variant(static_cast<com::IDispatch*>(&table)));
}

void StopTableTrace(TraceLog& log, xSource& source, xTable& table, bool valid) {
  log.RecordTracer().StopTrace(valid, [&](xTraceRecord& record) {
    auto& fields = table.Trace.Get().Fields;
    for (std::size_t i = 1; i <= fields.Count(); ++i) {
      auto& field = fields.At(i);
      record.TraceField(field.Name, field.GetValue(source, log) ? &field.Value : nullptr);
    }
  });
}

// A value the field's type refuses is named as a "refused" element of the record (the table and
// field as key, the value as the source holds it), and `refused` is set: the record is then left
// out whole. The check stops at the first field that fails or leaves the table out, in every
// mode, so that no handler does work for a row that is not written.
bool CheckTable(xSource& source, xTable& table, TraceLog& log, bool& refused) {
  bool ok = true, seenAtLeastOne = false;
  auto& fields = table.cFields;
  // A failure of the field rules themselves leaves the record out, the table as it was.
  try {
    for (std::size_t i = 1; i <= fields.Count(); ++i) {
      auto& field = fields.At(i);
      field.ImportMode = table.ImportMode;
      if (!field.GetValue(source, log)) {
        log.CreateRecordElement("refused", table.Name + "." + field.Name, MaskForLog(field.Name, LiteralText(field.SourceValue)));
        refused = true;
        ok = false;
        break;
      }
      const auto& v = field.Value;
      bool blank = v.IsNull() || (v.Deref().vt() == com::VT_BSTR && v.ToString().empty());
      if ((field.Required == 1 && blank) || (field.Required == 3 && (v.IsNull() || !com::IsNumeric(v) || v.ToDouble() == 0))) {
        ok = false;
        break;
      }
      // At least one ATLEASTONE field must hold a value: the first one sets the verdict to no,
      // any one with a value back to yes.
      if (field.Required == 2) {
        if (!seenAtLeastOne) ok = false, seenAtLeastOne = true;
        if (!blank) ok = true;
      }
    }
  } catch (...) {
    const com::ComError e = CaughtError();
    log.TraceWarning(0, "ITU Error - " + std::string(kRecordNotImported) + e.description());
    return false;
  }
  if (ok && table.Test.Has()) {
    try {
      ok = EvaluateTableTest(source, table, log);
    } catch (...) {
      const com::ComError e = CaughtError();
      // A test that cannot be evaluated is told, and the table still takes part in the record.
      ok = true;
      log.TraceWarning(0, "Error while evaluating test field (" + e.description() +
                              ").  This contact may have been partially imported or failed to import.");
    }
  }
  table.HasRecord = ok;
  return ok;
}

void RunParsers(xSource& source, TraceLog& log) {
  if (!source.HasParser()) return;
  for (std::size_t i = 1; i <= source.Parsers.Count(); ++i) source.Parsers.At(i).Execute(source, &log);
}

// A query on the source reads the input and writes its literals in the input's form; one on the
// destination, the output's. The output's form on the input would compare wrongly: a server
// output writes a yes/no True as 1, which no Access or Excel row (True is -1) equals.
void RunQueries(ImportContext& context, xSource& source) {
  if (!source.HasQuery()) return;
  for (std::size_t i = 1; i <= source.Queries.Count(); ++i) {
    auto& query = source.Queries.At(i);
    if (query.OnSource()) ExecuteQuery(query, context.InCn(), source, context.InDBType, context.Trace());
    else ExecuteQuery(query, context.OutCn(), source, context.OutDBType, context.Trace());
  }
}

// Every table starts the record with no row and empty values, so a handler that reads another
// table never sees the last record's.
void ResetTables(xSource& source) {
  for (std::size_t t = 1; t <= source.DestTables.Count(); ++t) {
    auto& table = source.DestTables.At(t);
    table.HasRecord = false;
  }
  source.ResetTableValues();
}

// A sub-source is read again for every record, filtered on its condition's columns; in a
// served copy those columns get an index before the first record.
void IndexSubSources(ImportContext& context, xSource& source) {
  auto* served = context.ServedInput();
  if (!served) return;
  for (std::size_t i = 1; i <= source.SubSources.Count(); ++i) {
    auto& sub = source.SubSources.At(i);
    if (!sub.Condition.Has()) continue;
    std::string table = sub.Name;
    if (table.size() > 2 && table.front() == '[' && table.back() == ']') table = table.substr(1, table.size() - 2);
    auto& fields = sub.Condition.Get().cFields;
    for (std::size_t f = 1; f <= fields.Count(); ++f) served->EnsureIndex(table, fields.At(f).Name);
  }
}

// Tells every custom handler that has OnRowWritten that a row of `table` was saved, so that
// work which must follow the row (a membership it replaces) is done only when the row is there.
void NotifyRowWritten(ImportContext& context, xSource& source, const std::string& table) {
  const auto& handlers = context.CustomHandlers();
  if (handlers.empty()) return;
  com::Variant ctx(static_cast<com::IDispatch*>(&context)), src(static_cast<com::IDispatch*>(&source));
  for (const com::Variant& handler : handlers) {
    if (!com::HasMember(handler, "OnRowWritten")) continue;
    try {
      com::Call(handler, "OnRowWritten", ctx, src, table);
    } catch (...) {
      const com::ComError e = CaughtError();
      context.Trace().TraceWarning(0, "Custom handler failed after saving a row of " + table + ": " + e.description());
    }
  }
}

// `failed`: a value of the record was refused or a row of it could not be written; the record's
// other tables are not written and what it wrote already is rolled back. `skipRecord` ends the
// record's tables; `updateOnlyMiss` ends the record there too, before it is handed to the caller.
enum class TableOutcome { next, skipRecord, updateOnlyMiss, failed };

constexpr const char* kRecordLeftOut = "The record was rolled back: none of its rows were written.";

// `reopen`: the output connection is a new one (after a compaction), the table opens its set
// again.
TableOutcome TableStep(ImportContext& context, xSource& source, xTable& table, bool reopen) {
  auto& log = context.Trace();
  const auto mode = context.ImportMode;
  if (mode > importCalculateRecords && reopen) CloseTable(table);
  StartTableTrace(log, source, table);
  bool refused = false;
  bool ok = CheckTable(source, table, log, refused);
  const bool contact = context.InDBType == dbOutlook;
  // `valid`: the Valid flag of the table's trace (a contact's failed field stops it as valid).
  auto fail = [&](bool valid = false) {
    if (mode == importTransferData) log.TraceWarning(0, kRecordLeftOut);
    table.HasRecord = false;
    StopTableTrace(log, source, table, valid);
    return TableOutcome::failed;
  };
  if (refused) return fail();
  if (ok && mode > importCalculateRecords) {
    if (!OpenTable(table, *context.OutCn(), source, context.OutDBType, mode, log)) {
      // A destination that cannot be opened ends a record's tables (its trace still goes to the
      // caller); a contact goes on with its next table.
      table.HasRecord = false;
      StopTableTrace(log, source, table, !contact);
      return contact ? TableOutcome::next : TableOutcome::skipRecord;
    }
    table.HasRecord = true;
    if (table.UpdateOnly && table.AddRow) {
      // The record stops here: the rows its earlier tables wrote stay, its later ones are not
      // written, and the record says so rather than pass for one imported whole.
      if (mode == importTransferData) {
        table.RS->CancelUpdate();
        log.TraceWarning(0, "No existing row of " + table.desc + " was found to update, so the record's later rows "
                            "were not written.");
      }
      StopTableTrace(log, source, table, false);
      return TableOutcome::updateOnlyMiss;
    }
    xField* failed = nullptr;
    for (std::size_t i = 1; i <= table.cFields.Count() && !failed; ++i) {
      table.cFields.At(i).ImportMode = mode;
      if (!UpdateField(table.cFields.At(i), table, false, mode, log)) failed = &table.cFields.At(i);
    }
    if (mode == importTransferData) {
      if (failed) {
        table.RS->CancelUpdate();
        log.TraceError(0, "Error while importing field:" + failed->Name + " value:" +
                              MaskForLog(failed->Name, LiteralText(failed->Value)) +
                              ".  This contact may have been partially imported or failed to import.");
        return fail(contact);
      }
      try {
        table.RS->Update(com::Variant::Missing(), com::Variant::Missing());
      } catch (...) {
        const com::ComError e = CaughtError();
        table.RS->CancelUpdate();
        log.TraceError(0, "Error while saving the row of " + table.Name + " (" + e.description() +
                              ").  This contact may have been partially imported or failed to import.");
        return fail();
      }
      for (std::size_t i = 1; i <= table.cFields.Count(); ++i)
        if (!UpdateField(table.cFields.At(i), table, true, mode, log)) break;
      NotifyRowWritten(context, source, table.Name);
    }
  }
  StopTableTrace(log, source, table, ok);
  return TableOutcome::next;
}

// One record of a transfer is written whole or not at all: its rows go into a nested
// transaction (a savepoint on the output), released when every table step went through and
// rolled back when one failed. The record sets of the tables are opened again after a rollback,
// so that none holds a row that is no longer there.
class RecordUnit {
 public:
  explicit RecordUnit(ImportContext& context) : context_(context), on_(context.ImportMode == importTransferData) {
    if (on_) context_.OutCn()->BeginTrans();
  }
  void Finish(xSource& source, bool failed) {
    if (!on_) return;
    on_ = false;
    if (!failed) return context_.OutCn()->CommitTrans();
    context_.OutCn()->RollbackTrans();
    for (std::size_t t = 1; t <= source.DestTables.Count(); ++t) CloseTable(source.DestTables.At(t));
  }
  // A record left by an error is rolled back too, so that the run's own transaction is the one
  // open when the pass reports it (the contact pass goes on with the next source).
  ~RecordUnit() {
    if (!on_) return;
    try {
      context_.OutCn()->RollbackTrans();
    } catch (...) {
    }
  }
  RecordUnit(const RecordUnit&) = delete;
  RecordUnit& operator=(const RecordUnit&) = delete;
 private:
  ImportContext& context_;
  bool on_;
};

// The record's tables in order; true when the record failed (and its rows are to be rolled
// back). `updateOnlyMiss` tells that an update-only table found no row and ended the record.
bool RecordTables(ImportContext& context, xSource& source, bool reopen, bool* updateOnlyMiss = nullptr) {
  for (std::size_t t = 1; t <= source.DestTables.Count(); ++t) {
    auto& table = source.DestTables.At(t);
    if (!table.isEnabled) continue;
    table.ImportMode = context.ImportMode;
    const auto outcome = TableStep(context, source, table, reopen);
    if (outcome == TableOutcome::failed) return true;
    if (outcome == TableOutcome::updateOnlyMiss && updateOnlyMiss) *updateOnlyMiss = true;
    if (outcome != TableOutcome::next) break;
  }
  return false;
}

// Hands the record's trace to the caller's event handler and empties the tracer; true when
// the handler stops the pass, which then leaves the record's entries in the tracer.
bool HandOverRecord(ImportContext& context) {
  auto& log = context.Trace();
  auto handler = context.GetEventHandler();
  if (handler.IsObject() && !handler.IsNothing()) {
    com::Variant tracer(static_cast<com::IDispatch*>(log.RecordTracerObject().get()));
    if (com::Call(handler, "ParseImporterOutputRow", tracer).ToInt32() == 2) return true;
  }
  log.RecordTracer().RemoveAll();
  return false;
}

// One contact through the source's named queries, parsers and tables, as a record.
void ImportContact(ImportContext& context, xSource& source) {
  RecordUnit unit(context);
  RunQueries(context, source);
  RunParsers(source, context.Trace());
  unit.Finish(source, RecordTables(context, source, false));
}

}  // namespace

std::int32_t RunContactPass(ImportContext& context, xSource& source) {
  try {
    auto& log = context.Trace();
    if (auto r = GetContactSet(source, context.MapiNamespace(), context.Recursive() != 0); r != 0) {
      AppendErrorLog(r, "Could open Outlook contact folder");
      return r;
    }
    const auto& sets = *source.ResItems;
    for (std::size_t s = 1; s <= sets.Count(); ++s) context.SourceCount += com::Get(sets.Item(s), "Count").ToInt32();
    auto safe = com::Variant(com::ClassRegistry::Instance().CreateObject("diZaz.bvSafeContactItem"));
    if (context.ImportMode < importCalculateRecords) return 0;
    std::int32_t position = 0, skipped = 0;
    for (std::size_t s = 1; s <= sets.Count(); ++s) {
      const auto set = sets.Item(s);
      const auto count = com::Get(set, "Count").ToInt32();
      for (std::int32_t i = 1; i <= count; ++i) {
        com::Put(safe, "Item", com::Call(set, "Item", i));
        std::int32_t at = ++position, total = context.SourceCount;
        std::string subject = com::Get(safe, "FILEAS").ToString();
        context.SetProgress(at, total, subject);
        if (com::Get(safe, "SENSITIVITY").ToInt32() == 0) {
          source.CurContact = safe;
          ImportContact(context, source);
        } else {
          log.TraceWarning(0, "Private record: " + std::to_string(++skipped) + ". " + com::Get(safe, "FullName").ToString() +
                                  ". skipped.");
        }
        // Nothing of this contact reaches the next one; the first starts from the values the map
        // gave. The contacts are not handed to the caller's event handler one by one: their
        // entries stay in the record tracer.
        ResetTables(source);
      }
    }
    source.CurContact = com::Variant();
    CloseRecordSets(source);
    return 0;
  } catch (...) {
    const com::ComError e = CaughtError();
    CloseRecordSets(source);
    AppendErrorLog(e.number(), "Execute_Outlook() exception: " + e.description());
    return e.number();
  }
}

std::int32_t RunDatabasePass(ImportContext& context, xSource& source) {
  try {
    auto& log = context.Trace();
    if (context.ImportMax > 0) source.ImportMax = context.ImportMax;
    if (!OpenSource(source, *context.InCn(), source, context.InDBType, log, true))
      RaiseError("Could open database source");
    auto& rs = *source.RS;
    if (!rs.EOF_()) {
      std::int32_t count = rs.RecordCount();
      if (source.BeginRecord > 0) {
        std::int32_t end = source.EndRecord > 0 ? source.EndRecord : count;
        count = std::max(0, end - source.BeginRecord + 1);
      }
      context.SourceCount = count;
    }
    if (context.ImportMode <= importBindSources) return 0;
    std::int32_t result = 0, position = 0, sinceCompaction = 0;
    IndexSubSources(context, source);
    for (; !rs.EOF_(); rs.MoveNext()) {
      ++position;
      ++sinceCompaction;
      if (source.BeginRecord >= 1 && source.BeginRecord > position) continue;
      if (source.EndRecord > 0 && source.EndRecord < position) break;
      ResetTables(source);
      std::int32_t total = context.SourceCount;
      std::string subject = KeyOf(source.Trace, source, log).identifier;
      std::int32_t at = position;
      context.SetProgress(at, total, subject);
      for (std::size_t i = 1; source.HasSubSource() && i <= source.SubSources.Count(); ++i)
        OpenSource(source.SubSources.At(i), *context.InCn(), source, context.InDBType, log);
      RunParsers(source, log);
      RunQueries(context, source);
      // The compaction is due before the record's first table. It commits what was written so
      // far, so it comes before the record's savepoint, never inside it.
      bool reopen = false;
      if (sinceCompaction == context.CompactInterval && context.ImportMode == importTransferData &&
          source.DestTables.Count() > 0) {
        context.CompactOutput();
        sinceCompaction = 0;
        reopen = true;
      }
      RecordUnit unit(context);
      bool updateOnlyMiss = false;
      unit.Finish(source, RecordTables(context, source, reopen, &updateOnlyMiss));
      // An update-only table that found no row ends the record before it is handed over: its
      // trace stays in the tracer and goes to the caller with the next record's.
      if (updateOnlyMiss) continue;
      if (HandOverRecord(context)) {
        result = 2;
        break;
      }
    }
    CloseRecordSets(source);
    return result;
  } catch (...) {
    const com::ComError e = CaughtError();
    CloseRecordSets(source);
    ErrorContext(e, "Importing from database source");
  }
}

}  // namespace tarvex
