// WindowedRows (see WindowedRows.h).
#include "WindowedRows.h"

#include <algorithm>
#include <unordered_map>

#include "ado/row_reader.h"
#include "com/error.h"
#include "host.h"

namespace reports {

WindowedRows::WindowedRows(std::vector<std::int32_t> keys, std::string select, std::string keyField,
                           std::vector<std::string> names)
    : keys_(std::move(keys)), select_(std::move(select)), keyField_(std::move(keyField)), names_(std::move(names)) {}

const com::DispatchTable& WindowedRows::Table() const {
  // Built on the first call and shared by all instances, since it holds member pointers and no row
  // data.
  static const com::DispatchTable table = com::DispatchTable::Build<WindowedRows>("Recordset")
                                              .Get("RecordCount", &WindowedRows::RecordCount)
                                              .Get("EOF", &WindowedRows::EOF_)
                                              .Get("BOF", &WindowedRows::BOF)
                                              .Method("MoveFirst", &WindowedRows::MoveFirst)
                                              .Method("MoveNext", &WindowedRows::MoveNext)
                                              .Method("Move", &WindowedRows::Move)
                                              .Done();
  return table;
}

void WindowedRows::MoveNext() {
  if (EOF_()) com::Raise(3021, "Recordset", "Either BOF or EOF is True, or the current record has been deleted.");
  ++position_;
}

void WindowedRows::Move(std::int32_t rows, const com::Variant&) {
  // Moving to RecordCount itself is allowed and lands on EOF, so Move(0) works on an empty list
  // too. The second argument is ignored.
  if (rows < 0 || rows > RecordCount())
    com::Raise(3021, "Recordset", "Either BOF or EOF is True, or the current record has been deleted.");
  position_ = rows;
}

const std::vector<com::Variant>& WindowedRows::Row(std::int32_t index) {
  // Rounds down to the window's first row: index 257 gives window 200 and slot 57. The reference
  // returned lives in that window, so it must not be kept across later calls, which may drop the
  // window.
  const std::int32_t first = index - index % kWindow;
  return WindowAt(first).rows[static_cast<std::size_t>(index - first)];
}

const WindowedRows::Window& WindowedRows::WindowAt(std::int32_t first) {
  for (const auto& w : windows_)
    if (w->first == first) return *w;
  auto w = std::make_unique<Window>();
  w->first = first;
  // The last window is cut at the row count: with 257 rows, the window at 200 holds 57.
  const std::int32_t last = std::min(first + kWindow, RecordCount());
  std::string ids;
  std::unordered_map<std::int32_t, std::size_t> at;
  for (std::int32_t i = first; i < last; ++i) {
    ids += (ids.empty() ? "" : ",") + std::to_string(keys_[static_cast<std::size_t>(i)]);
    // Maps each key to its slot, because the statement may return the rows in another order than
    // the keys.
    at.emplace(keys_[static_cast<std::size_t>(i)], static_cast<std::size_t>(i - first));
  }
  // Every slot exists before the read, so a key the database no longer returns leaves an empty row
  // and the others keep their places.
  w->rows.resize(static_cast<std::size_t>(std::max(0, last - first)));
  if (!ids.empty()) {
    ado::RowReader rows(host::DataSet(select_ + ids + ")"));
    const std::size_t keyColumn = rows.Column(keyField_);
    std::vector<std::size_t> columns;
    // Columns are looked up by name once per window, and their order here is what puts each row's
    // values in the order of `names_`.
    for (const auto& n : names_) columns.push_back(rows.Column(n));
    for (; !rows.AtEnd(); rows.MoveNext()) {
      const auto found = at.find(rows.Value(keyColumn).ToInt32());
      if (found == at.end()) continue;
      auto& row = w->rows[found->second];
      row.reserve(columns.size());
      for (const std::size_t c : columns) row.push_back(rows.Value(c));
    }
  }
  // Drops the window read first, not the one used least recently. This happens only once the new
  // window is filled, so a failing statement leaves the kept windows as they were.
  if (windows_.size() >= 16) windows_.erase(windows_.begin());
  windows_.push_back(std::move(w));
  return *windows_.back();
}

}  // namespace reports
