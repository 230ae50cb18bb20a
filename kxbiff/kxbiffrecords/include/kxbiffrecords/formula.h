// Formulas: the text language (numbers, + - * / ^, unary minus, parentheses, A1 references
// and areas, on this sheet, another sheet or a range of sheets, and SUM, AVERAGE, COUNT and
// SUBTOTAL(n, …) over a reference or area) parsed once into postfix tokens, encoded as the
// format's token bytes and evaluated for the cached result. What the language cannot express
// is a FormulaError, never a broken token string.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kxbiffrecords/writer.h"

namespace kxbiff {

class FormulaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Error codes of the format.
constexpr std::uint8_t kErrorDiv0 = 0x07, kErrorValue = 0x0F, kErrorRef = 0x17, kErrorNum = 0x24, kErrorNa = 0x2A;

struct CellValue {
  enum class Kind : std::uint8_t { kEmpty, kNumber, kText, kBool, kError };
  Kind kind = Kind::kEmpty;
  double number = 0;     // the number, the Boolean as 0/1, or the error code
  std::string text;
  bool absent = false;  // no such cell (a cell that exists may still be empty)
  static CellValue Absent() { return {Kind::kEmpty, 0, {}, true}; }
  static CellValue Number(double v) { return {Kind::kNumber, v, {}, false}; }
  static CellValue Error(std::uint8_t code) { return {Kind::kError, static_cast<double>(code), {}, false}; }
  static CellValue Bool(bool b) { return {Kind::kBool, b ? 1.0 : 0.0, {}, false}; }
  static CellValue Text(std::string t) { return {Kind::kText, 0, std::move(t), false}; }
};

// The workbook's sheet-range entries: a pair of sheets as an EXTERNSHEET index.
class IExternSheet {
 public:
  virtual ~IExternSheet() = default;
  // The 0-based position of the named sheet (without regard to case), or −1.
  virtual std::int32_t SheetNameToIndex(std::string_view name) const = 0;
  // The entry for sheets from … to (0-based), added when new.
  virtual std::uint16_t AddEntry(std::uint16_t fromSheet, std::uint16_t toSheet) = 0;
};

// A rectangle of cells on a range of sheets, all 0-based and inclusive.
struct CellArea {
  std::uint16_t firstSheet = 0, lastSheet = 0;
  std::uint32_t firstRow = 0, lastRow = 0;
  std::uint16_t firstColumn = 0, lastColumn = 0;
  bool explicitSheet = false;
  // Held in order (first <= last) for walking; the token keeps the corners and sheets as the
  // text gives them (A3:A1, Sheet3:Sheet1), and a function walks no reversed area.
  bool reversed = false;  // rows or columns given last corner first
  bool rowsReversed = false, columnsReversed = false, sheetsReversed = false;
};

// The sheet number of a name that a calculation finds in no list (the keyed cells write it as
// -001): no cell stands on it, so its references count 0.
constexpr std::uint16_t kUnknownSheet = 0xFFFF;

class Formula {
 public:
  // Parses `text` (with or without the leading "="; blanks dropped, "\" read as "/"). Sheet
  // names are looked up through `sheets`; an unknown one fails. `thisSheet` is the sheet the
  // formula stands on.
  static Formula Parse(std::string_view text, const IExternSheet& sheets, std::uint16_t thisSheet);

  // The token bytes (without their count); references to other sheets take entries.
  Bytes EncodeTokens(IExternSheet& sheets) const;
  // The value of the formula, a number or Empty; `valueAt(sheet, row, column)` answers a cell
  // (`CellValue::Absent()` when there is none). A cell that does not exist counts 0, one whose
  // value is Empty (a formula not computed yet) makes the value Empty; x / 0 is 0. SUM adds the
  // area's cells (texts that read as numbers too), COUNT counts the cells that exist, AVERAGE
  // divides the two; a text that reads as no number, a single cell as the argument, an area of
  // more than 32,767 cells and SUBTOTAL give Empty. More than 100 values on the stack fail with
  // error 9, an overflow with 6, a single reference to a text that is no number with 13.
  CellValue Calculate(const std::function<CellValue(std::uint16_t, std::uint32_t, std::uint16_t)>& valueAt) const;
  // Every cell area the formula reads.
  const std::vector<CellArea>& References() const noexcept { return areas_; }

  enum class Op : std::uint8_t { kNumber, kRef, kArea, kAdd, kSub, kMul, kDiv, kPower, kNeg, kPlus, kParen, kSum,
                                 kAverage, kCount, kSubtotal };
  struct Token {
    Op op;
    bool integer = false;    // a number written without "."
    double number = 0;       // the number, or SUBTOTAL's function
    std::uint32_t area = 0;  // index into References()
  };
  const std::vector<Token>& Tokens() const noexcept { return tokens_; }
  // Whether a SUBTOTAL stands anywhere in the formula.

 private:
  std::vector<Token> tokens_;
  std::vector<CellArea> areas_;
  friend class FormulaParser;
};

// One reference, or a function call's argument ("SUM(A1:A9)" is A1:A9), as its reference token:
// a cell or an area, on this sheet or on sheets named before "!", whose pair of sheets takes its
// EXTERNSHEET entry from `ExternSheet` (the workbook's list, which adds a pair when it is new).
class Referencer {
 public:
  void SetExternSheet(IExternSheet* externSheet) { externSheet_ = externSheet; }
  Bytes Serialize(std::string_view reference) const;

 private:
  IExternSheet* externSheet_ = nullptr;
};

// The FORMULA record: the cached result as a double, or for an error or Boolean the format's
// special form; option flags; the token count (16-bit) and the tokens.
void WriteFormulaRecord(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                        const CellValue& result, const Bytes& tokens, std::uint16_t flags = 0);

}  // namespace kxbiff
