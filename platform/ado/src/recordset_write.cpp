// Editing a record set and writing its changes back: each changed column goes to its origin
// table, the row found by that table's primary key (or, for a table whose key the record set
// lacks, by the values it was read with); under optimistic locking the changed columns must
// also still hold the values they were read with, else the update fails as a conflict. New
// rows read back what the database assigned.
#include <algorithm>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/safearray.h"
#include "record_data.h"
#include "object_errors.h"

namespace ado {

using com::Variant;

namespace {

constexpr const char* kSource = "ADODB.Recordset";

// Groups the columns by origin table and works out each table's key, once per record set. Every
// write method calls this first because WhereFor and the column loops depend on the result.
// Columns with no origin table, such as computed ones, join no group.
void EnsureTables(detail::RecordData& d, detail::Engine& e) {
  if (d.tablesKnown) return;
  for (std::size_t i = 0; i < d.columns.size(); ++i) {
    const auto& c = d.columns[i];
    if (c.table.empty()) continue;
    auto it = std::find_if(d.tables.begin(), d.tables.end(),
                           [&](const detail::OriginTable& t) { return com::EqualsNoCase(t.name, c.table); });
    if (it == d.tables.end()) {
      d.tables.push_back({c.table, {}, {}, false});
      // push_back can move the vector's storage, so the iterator has to be taken again before it
      // is used below.
      it = d.tables.end() - 1;
    }
    it->columns.push_back(i);
  }
  for (auto& t : d.tables) {
    auto pk = e.KeyColumns(t.name);
    t.keyComplete = !pk.empty();
    for (const auto& name : pk) {
      auto col = std::find_if(t.columns.begin(), t.columns.end(),
                              [&](std::size_t i) { return com::EqualsNoCase(d.columns[i].origin, name); });
      // One missing key column makes the key unusable. With a key of (order_id, line_no) and only
      // order_id in the record set, keyComplete ends up false and WhereFor compares all the
      // table's columns instead.
      if (col == t.columns.end()) { t.keyComplete = false; break; }
      t.key.push_back(*col);
    }
  }
  d.tablesKnown = true;
}

// "WHERE …" locating the row of `t` that had the values `orig`.
std::string WhereFor(const detail::Engine& e, const detail::OriginTable& t, const detail::RecordData& d,
                     const std::vector<Variant>& orig, std::vector<Variant>& params) {
  const auto& cols = t.keyComplete ? t.key : t.columns;
  std::string where;
  for (std::size_t i : cols) {
    if (!where.empty()) where += " AND ";
    where += e.SameAs(e.QuoteName(d.columns[i].origin));
    // Values are appended in the order of their conditions, so anything that comes earlier in the
    // statement, such as the SET values, must already be in `params`.
    params.push_back(orig[i]);
  }
  if (t.keyComplete) return " WHERE " + where;
  // Without a key, one row among equals: never several.
  return e.OneRowOf(t.name, where);
}

// Cells lie row after row in one flat sequence: with a width of 4, row 2 starts at cell 8.
std::vector<Variant> RowValues(const detail::RecordData& d, std::size_t row) {
  return d.cells.Slice(row * d.width(), d.width());
}

// Falls back to the current cells when no originals were saved. That holds for immediate updates
// because Update stores the new values in the cells only after WriteEdit has returned.
std::vector<Variant> OriginalsOf(const detail::RecordData& d, std::size_t row) {
  auto it = d.originals.find(row);
  return it != d.originals.end() ? it->second : RowValues(d, row);
}

[[noreturn]] void CannotLocate() {
  throw com::ComError(DB_E_CANTLOCATE, kSource,
                      "Row cannot be located for updating. Some values may have been changed since it was last read.");
}

// Runs `f` as one unit so that a failure leaves no part of it behind.
template <class F>
void Atomically(detail::Engine& e, F&& f) {
  // Units nest: SendPending opens one around the whole batch, and WriteEdit and WriteInsert open
  // their own inside it.
  e.BeginUnit();
  try {
    f();
  } catch (...) {
    try {
      e.EndUnit(false);
    } catch (const com::ComError&) {  // the first failure is the one to report
    }
    throw;
  }
  e.EndUnit(true);
}

}  // namespace

// A record set without a connection queues its changes whatever its lock type, so the write
// methods can use connection_ unchecked once this returns true.
bool Recordset::Immediate() const { return connection_ && lockType_ != adLockBatchOptimistic; }

// Sends one UPDATE per origin table that has a changed column, all in one unit, so a row joined
// from two tables is changed in both or in neither.
void Recordset::WriteEdit(std::size_t row, const std::vector<Variant>& values, const std::vector<bool>& changed) {
  detail::Engine& e = connection_->engine();
  EnsureTables(*data_, e);
  std::vector<Variant> orig = OriginalsOf(*data_, row);
  Atomically(e, [&] {
    for (const auto& t : data_->tables) {
      std::string sets;
      std::vector<Variant> params;
      for (std::size_t i : t.columns) {
        if (!changed[i]) continue;
        if (!sets.empty()) sets += ", ";
        sets += e.QuoteName(data_->columns[i].origin) + " = ?";
        params.push_back(values[i]);
      }
      if (sets.empty()) continue;
      // Parameters are positional, so this has to follow the SET loop. Changing name from 'A' to
      // 'B' where the key id is 7 gives, under optimistic locking, the parameters 'B', 7, 'A'.
      std::string where = WhereFor(e, t, *data_, orig, params);
      // Optimistic locking: the row must still hold what was read in every column being
      // changed, or another user changed it since and this update would silently undo that.
      if (t.keyComplete && (lockType_ == adLockOptimistic || lockType_ == adLockBatchOptimistic))
        for (std::size_t i : t.columns) {
          // Key columns are already compared with their originals by WhereFor.
          if (!changed[i] || std::find(t.key.begin(), t.key.end(), i) != t.key.end()) continue;
          where += " AND " + e.SameAs(e.QuoteName(data_->columns[i].origin));
          params.push_back(orig[i]);
        }
      std::string sql = "UPDATE " + e.QuoteName(t.name) + " SET " + sets + where;
      // Throwing here also undoes the updates already made to earlier tables in this unit.
      if (e.Run(sql, params, nullptr, detail::FailContext::RecordsetUpdate) == 0) CannotLocate();
    }
  });
}

// Inserts into each table that has a changed column and overwrites `values` with what the database
// stored, so callers must put `values` into the cells afterwards.
void Recordset::WriteInsert(std::vector<Variant>& values, const std::vector<bool>& changed) {
  detail::Engine& e = connection_->engine();
  EnsureTables(*data_, e);
  if (data_->tables.empty())
    throw com::ComError(adErrFeatureNotAvailable, kSource, "The record set has no table to add the row to.");
  Atomically(e, [&] {
    bool any = std::find(changed.begin(), changed.end(), true) != changed.end();
    for (std::size_t ti = 0; ti < data_->tables.size(); ++ti) {
      const auto& t = data_->tables[ti];
      std::string cols, marks;
      std::vector<Variant> params;
      for (std::size_t i : t.columns) {
        if (!changed[i]) continue;
        cols += (cols.empty() ? "" : ", ") + e.QuoteName(data_->columns[i].origin);
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(values[i]);
      }
      // A row with nothing set still has to be created: the first table then gets an INSERT with
      // default values and the others are skipped. Once any column is set, tables without a set
      // column get no row.
      if (cols.empty() && (any || ti > 0)) continue;
      std::string table = e.QuoteName(t.name);
      std::string sql = cols.empty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                     : "INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")";
      // Read back what the database assigned: keys, defaults, rounding.
      std::string select;
      // The select list follows t.columns, which is why cell k of the result belongs to column
      // t.columns[k] below.
      for (std::size_t i : t.columns) select += (select.empty() ? "" : ", ") + e.QuoteName(data_->columns[i].origin);
      detail::ResultSet back;
      e.InsertReadBack(sql, params, t.name, select, back);
      if (back.rows == 1)
        for (std::size_t k = 0; k < t.columns.size(); ++k) values[t.columns[k]] = back.cells.Get(k);
    }
  });
}

// Deletes only from the table of the first column that has an origin; for a joined row, the other
// tables keep theirs. The row is found by its original values, with no check for changes in
// non-key columns.
void Recordset::WriteDelete(std::size_t row) {
  detail::Engine& e = connection_->engine();
  EnsureTables(*data_, e);
  if (data_->tables.empty())
    throw com::ComError(adErrFeatureNotAvailable, kSource, "The record set has no table to delete the row from.");
  const auto& t = data_->tables.front();
  std::vector<Variant> params;
  std::string sql = "DELETE FROM " + e.QuoteName(t.name) + WhereFor(e, t, *data_, OriginalsOf(*data_, row), params);
  if (e.Run(sql, params, nullptr, detail::FailContext::RecordsetUpdate) == 0) CannotLocate();
}

// Starts a new row in the edit buffer only; the cells and row count stay as they are until Update.
// Given a field list, it completes the row at once through Update.
void Recordset::AddNew(const Variant& fieldList, const Variant& values) {
  RequireUpdatable();
  // Must come before the buffer is reset, since an edit still in progress lives in that same
  // buffer.
  FinishPendingEdit();
  buffer_.assign(data_->width(), Variant::Null());
  changed_.assign(data_->width(), false);
  edit_ = Edit::Add;
  if (!fieldList.IsMissing()) Update(fieldList, values);
}

void Recordset::Update(const Variant& fields, const Variant& values) {
  RequireOpen();
  const Variant& f = fields.Deref();
  if (!f.IsMissing()) {
    if (f.IsArray()) {
      const auto& names = f.RawArray()->items();
      const com::SafeArray* vals = values.Deref().IsArray() ? values.Deref().RawArray() : nullptr;
      // Checked before the first SetValue, so arrays of different lengths leave the buffer
      // unchanged.
      if (!vals || vals->items().size() != names.size())
        detail::RaiseObjectError(adErrInvalidArgument, kSource);
      for (std::size_t i = 0; i < names.size(); ++i) SetValue(ColumnOf(names[i]), vals->items()[i]);
    } else {
      SetValue(ColumnOf(f), values);
    }
  }
  if (edit_ == Edit::None) return;
  if (edit_ == Edit::InProgress) {
    // pos_ is a position in order_, which in turn holds the row's index in the cells.
    std::size_t row = order_[static_cast<std::size_t>(pos_)];
    if (std::find(changed_.begin(), changed_.end(), true) != changed_.end()) {
      if (Immediate()) {
        // If this throws, the cells keep their old values and the edit stays open with its buffer.
        WriteEdit(row, buffer_, changed_);
      } else {
        // try_emplace keeps the first saved copy: after editing 5 to 6 and then 6 to 7, the
        // original is still 5, the value the database is expected to hold. It must run before the
        // cells are overwritten.
        data_->originals.try_emplace(row, RowValues(*data_, row));
        // A row has at most one pending entry, so a later edit merges its flags: {1,0,0} and
        // {0,0,1} become {1,0,1}. Editing a row whose insert is pending leaves it an insert.
        auto p = std::find_if(data_->pending.begin(), data_->pending.end(),
                              [&](const detail::PendingChange& c) { return c.row == row; });
        if (p == data_->pending.end()) data_->pending.push_back({detail::PendingChange::Update, row, changed_});
        else for (std::size_t i = 0; i < changed_.size(); ++i) p->changed[i] = p->changed[i] || changed_[i];
      }
      data_->cells.Store(row * data_->width(), std::move(buffer_));
    }
  } else {
    // Runs before the row is appended, so a failed insert adds nothing locally and a successful
    // one stores the values read back.
    if (Immediate()) WriteInsert(buffer_, changed_);
    std::size_t row = data_->rows++;
    data_->cells.Append(std::move(buffer_));
    // `deleted` needs one entry per row, in step with the cells and data_->rows.
    data_->deleted.push_back(0);
    if (!Immediate()) data_->pending.push_back({detail::PendingChange::Insert, row, changed_});
    order_.push_back(row);
    pos_ = static_cast<std::int64_t>(order_.size()) - 1;
  }
  edit_ = Edit::None;
  buffer_.clear();
}

// The edit exists only in the buffer, so dropping it is enough; no cells need restoring.
void Recordset::CancelUpdate() {
  RequireOpen();
  edit_ = Edit::None;
  buffer_.clear();
  changed_.clear();
}

void Recordset::Delete(const Variant&) {
  RequireUpdatable();
  if (edit_ != Edit::None) CancelUpdate();
  std::size_t row = CurrentRow();
  if (Immediate()) {
    WriteDelete(row);
  } else {
    auto p = std::find_if(data_->pending.begin(), data_->pending.end(),
                          [&](const detail::PendingChange& c) { return c.row == row; });
    if (p != data_->pending.end() && p->kind == detail::PendingChange::Insert) {
      data_->pending.erase(p);  // never sent: nothing to delete
    } else {
      // A pending update is replaced by the delete. Its saved originals survive the try_emplace,
      // so if the key was edited from 5 to 6, the row is still looked up by 5.
      if (p != data_->pending.end()) data_->pending.erase(p);
      data_->originals.try_emplace(row, RowValues(*data_, row));
      data_->pending.push_back({detail::PendingChange::Delete, row, {}});
    }
  }
  // The row is only marked, not removed, because order_, pending and originals refer to rows by
  // index.
  data_->deleted[row] = 1;
  ++data_->deletedCount;
}

// Replays the queue in the order it was recorded. The outer unit makes the batch all or nothing in
// the database: a conflict on the third change also undoes the first two.
void Recordset::SendPending() {
  detail::Engine& e = connection_->engine();
  Atomically(e, [&] {
    for (const auto& p : data_->pending) {
      switch (p.kind) {
        case detail::PendingChange::Insert: {
          std::vector<Variant> values = RowValues(*data_, p.row);
          WriteInsert(values, p.changed);
          // Brings the values the database assigned, such as generated keys, into the local row.
          data_->cells.Store(p.row * data_->width(), std::move(values));
          break;
        }
        case detail::PendingChange::Update: WriteEdit(p.row, RowValues(*data_, p.row), p.changed); break;
        case detail::PendingChange::Delete: WriteDelete(p.row); break;
      }
    }
  });
}

void Recordset::UpdateBatch(const Variant&) {
  RequireOpen();
  // Comes first so that an edit still in the buffer joins the queue and is sent with this batch.
  FinishPendingEdit();
  if (data_->pending.empty()) return;
  if (!connection_ || !connection_->IsOpen())
    detail::RaiseObjectError(adErrInvalidConnection, kSource);
  connection_->Recording([&] { SendPending(); });
  // Reached only when the whole batch succeeded; after an exception the changes stay queued.
  // Originals have to go too, or the try_emplace of a later edit would keep values from before
  // this batch.
  data_->pending.clear();
  data_->originals.clear();
}

void Recordset::CancelBatch(const Variant&) {
  RequireOpen();
  CancelUpdate();
  for (const auto& p : data_->pending) {
    if (p.kind == detail::PendingChange::Insert) {
      // A row that was never sent is hidden by marking it deleted, which keeps the indexes of
      // later rows valid.
      data_->deleted[p.row] = 1;
      ++data_->deletedCount;
      continue;
    }
    auto it = data_->originals.find(p.row);
    if (it != data_->originals.end())
      data_->cells.Store(p.row * data_->width(), std::vector<Variant>(it->second));
    // Makes the deleted row visible again, with the values it was read with, which were restored
    // just above.
    if (p.kind == detail::PendingChange::Delete && data_->deleted[p.row]) {
      data_->deleted[p.row] = 0;
      --data_->deletedCount;
    }
  }
  data_->pending.clear();
  data_->originals.clear();
}

}  // namespace ado
