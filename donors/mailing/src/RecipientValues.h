// The merge values PopulateMailingInfo gives its recipients (Recipients.cpp), kept once for all of
// them and shared by each recipient's item (benivo::ListItem::ShareInfo): a row per recipient of
// cells under keys, in the order they are written, turned into text when the item's value is
// asked for. A cell is either the recipient statement's own (read from its rows, kept as a block
// after the record set has closed: a text, a whole number or a Boolean, as the statement gave it)
// or the copy's (a text or a whole number written into it: the values the code makes, and those
// of the statement whose text depends on the user's settings, a date or an amount, written as
// they read when copied). Only the cells a row's copy has come to count; a Null is no value.
// Each item had a map of its own before: its nodes cost more than reading the rows.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ado/row_block.h"
#include "com/strings.h"
#include "procedures/info_rows.h"

namespace donors::mailing {

class RecipientValues : public benivo::InfoRows {
 public:
  static constexpr std::size_t kOwn = static_cast<std::size_t>(-1);

  // The keys of a row's cells in the order they are written: a later cell under the same key
  // (without regard to case) replaces an earlier one that holds a value. Every cell is the
  // copy's until ReadFrom says otherwise. Room is made for `rows` rows at the first.
  RecipientValues(std::vector<std::string> keys, std::size_t rows);
  // The cells whose `columns` entry is a position of `block` read that column of the block's
  // rows; those that are kOwn stay the copy's. Before the first row.
  void ReadFrom(ado::RowBlock block, const std::vector<std::size_t>& columns);
  bool Reads(std::size_t cell) const { return column_[cell] != kOwn; }

  // Starts a row over the block's row `blockRow` (0 without a block), no cell yet come to;
  // answers its number.
  std::size_t AddRow(std::size_t blockRow);
  // The last row's copy has come past cell `cell`.
  void Reach(std::size_t cell) {
    rows_.back().reached = std::max(rows_.back().reached, static_cast<std::uint32_t>(cell + 1));
  }
  // Writes a copy's cell of the last row (and comes past it).
  void PutText(std::size_t cell, std::string_view text);
  void PutWhole(std::size_t cell, std::int64_t number);

  std::optional<std::string> Find(std::size_t row, std::string_view key) const override;
  void ForEach(std::size_t row, const std::function<void(std::string_view key, std::string text)>& each) const override;

 private:
  struct Own {
    enum Kind : std::uint8_t { kAbsent, kText, kWhole } kind = kAbsent;
    std::uint32_t size = 0;  // of the text
    union {
      const char* text;
      std::int64_t whole;
    };
  };
  struct Row {
    std::uint32_t blockRow = 0, reached = 0;
  };
  // The cells of one key, the last written first.
  using Cells = std::vector<std::uint32_t>;

  std::optional<std::string> Text(std::size_t row, std::size_t cell) const;
  Own& Last(std::size_t cell) { return own_[own_.size() - ownCount_ + ownAt_[cell]]; }

  std::vector<std::string> keys_;
  std::unordered_map<std::string, Cells, com::NoCaseHash, com::NoCaseEqual> byKey_;
  std::vector<std::size_t> column_;  // per cell: the block's column it reads, or kOwn
  std::vector<std::size_t> ownAt_;   // per copy's cell: its place among a row's copy's cells
  std::size_t ownCount_ = 0, expected_ = 0;
  ado::RowBlock block_;
  std::vector<Row> rows_;
  std::vector<Own> own_;  // row after row
  // The copy's texts, in blocks that never move (a cell points into them).
  std::vector<std::unique_ptr<char[]>> texts_;
  char* next_ = nullptr;  // the free bytes of the last block, `left_` of them
  std::size_t left_ = 0;
};

}  // namespace donors::mailing
