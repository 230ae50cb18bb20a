#include "kxbiffrecords/formula.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "com/convert.h"
#include "com/strings.h"
#include "kxbiffrecords/records.h"

namespace kxbiff {

class FormulaParser {
 public:
  FormulaParser(std::string_view text, const IExternSheet& sheets, std::uint16_t thisSheet)
      : sheets_(sheets), thisSheet_(thisSheet) {
    // Blanks and "=" are dropped wherever they stand, except inside a quoted sheet name.
    bool quoted = false;
    for (char c : text) {
      if (c == '\'') quoted = !quoted;
      if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=')) continue;
      s_ += (!quoted && c == '\\') ? '/' : c;
    }
  }

  Formula Run() {
    if (s_.empty()) Fail("The formula is empty");
    Expression();
    if (pos_ != s_.size()) Fail("Unexpected \"" + s_.substr(pos_) + "\"");
    return std::move(f_);
  }

 private:
  using Op = Formula::Op;
  [[noreturn]] void Fail(const std::string& why) { throw FormulaError(why + " in the formula =" + s_); }
  bool Eat(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Emit(Op op) { f_.tokens_.push_back({op}); }
  // An operator waits for its right operand: at most 501 wait at once. Groups inside one another
  // are levels of this parser's calls, so they stop at 1,000 before the call stack would.
  static constexpr std::size_t kMaxPending = 501, kMaxGroups = 1000;
  static void Wait(std::size_t& count, std::size_t most = kMaxPending) {
    if (++count > most) throw BiffError(kErrSubscript, "Subscript out of range");
  }

  // Each level answers whether what it read is an area (allowed only as a function argument).
  bool Expression() {
    bool area = Term();
    for (;;) {
      Op op;
      if (Eat('+')) op = Op::kAdd;
      else if (Eat('-')) op = Op::kSub;
      else return area;
      NoArea(area);
      Wait(pending_);
      NoArea(Term());
      --pending_;
      Emit(op);
      area = false;
    }
  }
  bool Term() {
    bool area = Power();
    for (;;) {
      Op op;
      if (Eat('*')) op = Op::kMul;
      else if (Eat('/')) op = Op::kDiv;
      else return area;
      NoArea(area);
      Wait(pending_);
      NoArea(Power());
      --pending_;
      Emit(op);
      area = false;
    }
  }
  // Power is right-associative: a^b^c is a^(b^c).
  bool Power() {
    const bool area = Unary();
    if (!Eat('^')) return area;
    NoArea(area);
    Wait(pending_);
    NoArea(Power());
    --pending_;
    Emit(Op::kPower);
    return false;
  }
  bool Unary() {
    if (Eat('-')) {
      Wait(pending_);
      NoArea(Unary());
      --pending_;
      Emit(Op::kNeg);
      return false;
    }
    if (Eat('+')) {
      Wait(pending_);
      NoArea(Unary());
      --pending_;
      Emit(Op::kPlus);
      return false;
    }
    return Primary();
  }
  // A parenthesis closes the operators of its group still pending in postfix order (the
  // operators that end the group's tokens: the root of its expression and each operator
  // standing right of it), each followed by a parenthesis token; a group around one operand
  // gets none.
  void CloseGroup(std::size_t start) {
    auto& t = f_.tokens_;
    auto binary = [](Op op) { return op == Op::kAdd || op == Op::kSub || op == Op::kMul || op == Op::kDiv || op == Op::kPower; };
    std::size_t from = t.size();
    while (from > start && binary(t[from - 1].op)) --from;
    std::vector<Formula::Token> pending(t.begin() + static_cast<std::ptrdiff_t>(from), t.end());
    t.resize(from);
    for (const auto& op : pending) {
      t.push_back(op);
      Emit(Op::kParen);
    }
  }
  void NoArea(bool area) {
    if (area) Fail("A range of cells can stand only inside SUM, AVERAGE, COUNT or SUBTOTAL");
  }

  bool Primary() {
    if (pos_ >= s_.size()) Fail("A value is missing at the end");
    const char c = s_[pos_];
    if (Eat('(')) {
      const std::size_t start = f_.tokens_.size();
      Wait(groups_, kMaxGroups);
      NoArea(Expression());
      --groups_;
      if (!Eat(')')) Fail("A \")\" is missing");
      CloseGroup(start);
      return false;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return NumberLiteral();
    // A function name is letters followed by "(".
    std::size_t p = pos_;
    while (p < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p]))) ++p;
    if (p < s_.size() && s_[p] == '(' && p > pos_) return Function(com::AsciiLower(s_.substr(pos_, p - pos_)), p + 1);
    return Reference();
  }

  bool NumberLiteral() {
    const std::size_t start = pos_;
    bool dot = false;
    while (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || (s_[pos_] == '.' && !dot))) {
      dot = dot || s_[pos_] == '.';
      ++pos_;
    }
    if (pos_ - start == 1 && dot) Fail("\".\" is not a number");
    // An exponent: E, an optional sign, digits (1E+300, 2.5E-3, 4e2).
    bool exponent = false;
    if (pos_ < s_.size() && (s_[pos_] == 'E' || s_[pos_] == 'e')) {
      std::size_t p = pos_ + 1;
      if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) ++p;
      if (p >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[p]))) Fail("An exponent needs its digits");
      while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) ++p;
      pos_ = p;
      exponent = true;
    }
    const std::string text = s_.substr(start, pos_ - start);
    Formula::Token t{Op::kNumber};
    t.number = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(t.number)) Fail("The number " + text + " is too large");
    t.integer = !dot && !exponent;
    f_.tokens_.push_back(t);
    return false;
  }

  bool Function(const std::string& name, std::size_t afterParen) {
    Op op;
    if (name == "sum") op = Op::kSum;
    else if (name == "average") op = Op::kAverage;
    else if (name == "count") op = Op::kCount;
    else if (name == "subtotal") op = Op::kSubtotal;
    else Fail("The function " + com::ToUpper(name) + " is not known");
    pos_ = afterParen;
    Formula::Token t{op};
    if (op == Op::kSubtotal) {
      // The function number is written as it is given (a whole number the token holds in 16
      // bits; past that it overflows when written); the spreadsheet program judges its meaning.
      const std::size_t start = pos_;
      double n = 0;
      for (; pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])); ++pos_)
        n = std::min(n * 10 + (s_[pos_] - '0'), 1e6);
      if (pos_ == start || !Eat(',')) Fail("SUBTOTAL takes a function number and a range");
      t.number = n;
    }
    const std::size_t before = f_.tokens_.size();
    Reference();
    if (f_.tokens_.size() != before + 1) Fail(com::ToUpper(name) + " takes one reference or range");
    if (!Eat(')')) Fail(com::ToUpper(name) + " takes one reference or range and a \")\"");
    f_.tokens_.push_back(t);
    return false;
  }

  // [sheet[:sheet]!]cell[:cell]
  bool Reference() {
    CellArea a;
    a.firstSheet = a.lastSheet = thisSheet_;
    std::string first, last;
    if (SheetPart(first, last)) {
      a.firstSheet = SheetIndex(first);
      a.lastSheet = SheetIndex(last);
      a.sheetsReversed = a.firstSheet > a.lastSheet;
      if (a.sheetsReversed) std::swap(a.firstSheet, a.lastSheet);
      a.explicitSheet = true;
    }
    std::uint32_t r1, r2;
    std::uint16_t c1, c2;
    CellName(r1, c1);
    bool area = false;
    if (Eat(':')) {
      CellName(r2, c2);
      area = true;
    } else {
      r2 = r1;
      c2 = c1;
    }
    a.rowsReversed = r1 > r2;
    a.columnsReversed = c1 > c2;
    a.reversed = a.rowsReversed || a.columnsReversed;
    a.firstRow = std::min(r1, r2);
    a.lastRow = std::max(r1, r2);
    a.firstColumn = std::min(c1, c2);
    a.lastColumn = std::max(c1, c2);
    Formula::Token t{area ? Op::kArea : Op::kRef};
    t.area = static_cast<std::uint32_t>(f_.areas_.size());
    f_.areas_.push_back(a);
    f_.tokens_.push_back(t);
    return area;
  }

  // A sheet part at pos_ ("Data!", "'Other Sheet'!", "Data:'Other Sheet'!", "'Data:Other Sheet'!"):
  // true with its first and last sheet's names and pos_ past the "!", else false with pos_ as it
  // was. A quoted name writes a quote in it twice; a sheet name holds no ":". A "$" before either
  // name is skipped ("$Data!A1", "Sheet1:$Data!A1"), as one before a cell's row or column is.
  bool SheetPart(std::string& first, std::string& last) {
    std::size_t p = pos_;
    std::vector<std::string> names;
    for (;;) {
      std::string name;
      if (p < s_.size() && s_[p] == '$') ++p;
      if (!SheetName(p, name)) return false;
      // A quoted "first:last" names both ends.
      for (std::size_t colon; (colon = name.find(':')) != std::string::npos; name.erase(0, colon + 1))
        names.push_back(name.substr(0, colon));
      names.push_back(name);
      if (p < s_.size() && s_[p] == '!') break;
      if (p >= s_.size() || s_[p] != ':') return false;
      ++p;
    }
    if (names.size() > 2 || std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); }))
      Fail("A reference names one sheet or a range of two");
    first = names.front();
    last = names.back();
    pos_ = p + 1;
    return true;
  }

  // One sheet name at `p`, quoted or not; `p` moves past it.
  bool SheetName(std::size_t& p, std::string& name) const {
    name.clear();
    if (p < s_.size() && s_[p] == '\'') {
      for (++p; p < s_.size(); ++p) {
        if (s_[p] != '\'') {
          name += s_[p];
        } else if (p + 1 < s_.size() && s_[p + 1] == '\'') {
          name += '\'';
          ++p;
        } else {
          ++p;
          return true;
        }
      }
      return false;
    }
    while (p < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p])) || s_[p] == '_' || s_[p] == '.' ||
                             static_cast<unsigned char>(s_[p]) >= 0x80))
      name += s_[p++];
    return !name.empty();
  }

  std::uint16_t SheetIndex(const std::string& name) {
    const std::int32_t i = sheets_.SheetNameToIndex(name);
    if (i < 0) Fail("There is no sheet named \"" + name + "\"");
    return static_cast<std::uint16_t>(i);
  }

  void CellName(std::uint32_t& row, std::uint16_t& column) {
    const std::size_t start = pos_;
    Eat('$');
    std::size_t letters = 0;
    while (pos_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[pos_]))) {
      ++pos_;
      if (++letters > 2) Fail("A column has at most two letters");
    }
    Eat('$');
    std::size_t digits = 0, zeros = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])) && digits < 8) {
      if (s_[pos_] == '0') ++zeros;
      ++pos_;
      ++digits;
    }
    if (letters == 0) Fail("A cell reference such as A1 was expected");
    // A column without a row reads no number; a row past 16 bits does not fit the token.
    if (digits == 0) throw BiffError(kErrTypeMismatch, "Type mismatch");
    const std::string_view text(s_.data() + start, pos_ - start);
    const std::int16_t col = ColumnFromRef(text);
    if (col > 255) Fail("A sheet has no column beyond IV");
    if (zeros == digits) Fail("A sheet has rows 1 to 65536");
    row = RowFromRef(text);
    column = static_cast<std::uint16_t>(col);
  }

  std::string s_;
  std::size_t pos_ = 0, pending_ = 0, groups_ = 0;
  const IExternSheet& sheets_;
  std::uint16_t thisSheet_;
  Formula f_;
};

Formula Formula::Parse(std::string_view text, const IExternSheet& sheets, std::uint16_t thisSheet) {
  return FormulaParser(text, sheets, thisSheet).Run();
}

namespace {
// The sheets of a Referencer given no list: no name is a sheet, so only this sheet's cells and
// areas can be written.
struct NoSheets final : IExternSheet {
  std::int32_t SheetNameToIndex(std::string_view) const override { return -1; }
  std::uint16_t AddEntry(std::uint16_t, std::uint16_t) override { return 0; }
};
}  // namespace

Bytes Referencer::Serialize(std::string_view reference) const {
  if (const auto open = reference.find('('); open != std::string_view::npos) {
    reference.remove_prefix(open + 1);
    if (!reference.empty()) reference.remove_suffix(1);
  }
  NoSheets none;
  IExternSheet& sheets = externSheet_ ? *externSheet_ : static_cast<IExternSheet&>(none);
  const Formula f = Formula::Parse(reference, sheets, 0);
  if (f.Tokens().size() != 1 || (f.Tokens()[0].op != Formula::Op::kRef && f.Tokens()[0].op != Formula::Op::kArea))
    throw FormulaError("A cell or an area was expected: " + std::string(reference));
  return f.EncodeTokens(sheets);
}

Bytes Formula::EncodeTokens(IExternSheet& sheets) const {
  BinaryWriter w;
  for (const Token& t : tokens_) {
    switch (t.op) {
      case Op::kNumber:
        // A whole number is written as a 16-bit integer: past 32,767 it overflows.
        if (t.integer) {
          if (t.number > 32767) throw BiffError(kErrOverflow, "Overflow");
          w.U8(0x1E);
          w.U16(static_cast<std::uint16_t>(t.number));
        } else {
          w.U8(0x1F);
          w.F64(t.number);
        }
        break;
      case Op::kRef:
      case Op::kArea: {
        const CellArea& a = areas_[t.area];
        const bool area = t.op == Op::kArea;
        // The sheets and corners in the order the text gives them.
        const auto given = [](bool swapped, auto first, auto last) { return swapped ? std::pair{last, first} : std::pair{first, last}; };
        const auto [sheet1, sheet2] = given(a.sheetsReversed, a.firstSheet, a.lastSheet);
        const auto [row1, row2] = given(a.rowsReversed, a.firstRow, a.lastRow);
        const auto [column1, column2] = given(a.columnsReversed, a.firstColumn, a.lastColumn);
        if (a.explicitSheet) {
          w.U8(area ? 0x3B : 0x5A);
          w.U16(sheets.AddEntry(sheet1, sheet2));
        } else {
          w.U8(area ? 0x25 : 0x44);
        }
        w.U16(static_cast<std::uint16_t>(row1));
        if (area) w.U16(static_cast<std::uint16_t>(row2));
        w.U16(static_cast<std::uint16_t>(column1 | 0xC000));
        if (area) w.U16(static_cast<std::uint16_t>(column2 | 0xC000));
        break;
      }
      case Op::kAdd: w.U8(0x03); break;
      case Op::kSub: w.U8(0x04); break;
      case Op::kMul: w.U8(0x05); break;
      case Op::kDiv: w.U8(0x06); break;
      case Op::kPower: w.U8(0x07); break;
      case Op::kPlus: w.U8(0x12); break;
      case Op::kNeg: w.U8(0x13); break;
      case Op::kParen: w.U8(0x15); break;
      case Op::kSum:
        for (std::uint8_t b : {0x19, 0x10, 0x00, 0x00}) w.U8(b);
        break;
      case Op::kAverage:
        for (std::uint8_t b : {0x42, 0x01, 0x05, 0x00}) w.U8(b);
        break;
      case Op::kCount:
        for (std::uint8_t b : {0x42, 0x01, 0x00, 0x00}) w.U8(b);
        break;
      case Op::kSubtotal: {
        // The function number goes before its range: move the range's bytes up.
        Bytes all = w.Take();
        const std::size_t rangeBytes = areas_[tokens_[&t - tokens_.data() - 1].area].explicitSheet
                                           ? (tokens_[&t - tokens_.data() - 1].op == Op::kArea ? 11 : 7)
                                           : (tokens_[&t - tokens_.data() - 1].op == Op::kArea ? 9 : 5);
        Bytes range(all.end() - static_cast<std::ptrdiff_t>(rangeBytes), all.end());
        all.resize(all.size() - rangeBytes);
        w.WriteBytes(all);
        if (t.number > 32767) throw BiffError(kErrOverflow, "Overflow");
        w.U8(0x1E);
        w.U16(static_cast<std::uint16_t>(t.number));
        w.WriteBytes(range);
        for (std::uint8_t b : {0x42, 0x02, 0x58, 0x01}) w.U8(b);
        break;
      }
    }
  }
  // The record's body holds at most 8,118 bytes of tokens.
  if (w.Position() > 8118) throw BiffError(kErrSubscript, "Subscript out of range");
  return w.Take();
}

namespace {

// The largest count of cells a function walks, and of values the stack holds.
constexpr std::uint64_t kMaxAreaCells = 32767;
constexpr std::size_t kMaxStack = 100;

// An arithmetic result: an overflow fails, as does an operation without a real result.
double Checked(double v) {
  if (std::isnan(v)) throw BiffError(5, "Invalid procedure call or argument");
  if (!std::isfinite(v)) throw BiffError(kErrOverflow, "Overflow");
  return v;
}

// A cell's value pushed as a number; a text that reads as none is a type mismatch.
double NumberOf(const CellValue& v) {
  double x = 0;
  switch (v.kind) {
    case CellValue::Kind::kNumber:
    case CellValue::Kind::kBool: return v.number;
    case CellValue::Kind::kText:
      if (com::ParseNumber(v.text, x)) return x;
      break;
    default: break;
  }
  throw BiffError(kErrTypeMismatch, "Type mismatch");
}

}  // namespace

CellValue Formula::Calculate(
    const std::function<CellValue(std::uint16_t, std::uint32_t, std::uint16_t)>& valueAt) const {
  struct Slot {
    double value = 0;
    const CellArea* area = nullptr;  // a range of cells, the argument of a function
  };
  std::vector<Slot> stack;
  auto push = [&](Slot s) {
    if (stack.size() >= kMaxStack) throw BiffError(kErrSubscript, "Subscript out of range");
    stack.push_back(s);
  };
  auto pop = [&] {
    if (stack.empty()) throw BiffError(kErrSubscript, "Subscript out of range");
    Slot s = stack.back();
    stack.pop_back();
    return s;
  };
  // SUM's walk: every cell of the area that exists is counted, and its value added. A text that
  // reads as no number, a reversed area or one of too many cells makes the sum empty. A sheet
  // that no list names is sheet -1, which sorts before the others.
  const auto sheetNumber = [](std::uint16_t s) { return s == kUnknownSheet ? std::int32_t{-1} : std::int32_t{s}; };
  auto sumRange = [&](const CellArea& a, std::uint64_t& count) -> std::optional<double> {
    const std::uint64_t cells = (std::uint64_t{a.lastRow} - a.firstRow + 1) * (std::uint64_t{a.lastColumn} - a.firstColumn + 1);
    if (a.reversed || cells > kMaxAreaCells) return std::nullopt;
    double total = 0;
    const std::int32_t fromSheet = std::min(sheetNumber(a.firstSheet), sheetNumber(a.lastSheet)),
                       toSheet = std::max(sheetNumber(a.firstSheet), sheetNumber(a.lastSheet));
    for (std::int32_t sh = fromSheet; sh <= toSheet; ++sh)
      for (std::uint32_t r = a.firstRow; r <= a.lastRow; ++r)
        for (std::uint32_t c = a.firstColumn; c <= a.lastColumn; ++c) {
          const CellValue v = valueAt(static_cast<std::uint16_t>(sh), r, static_cast<std::uint16_t>(c));
          if (v.absent) continue;
          if (++count > kMaxAreaCells) return std::nullopt;
          if (v.kind == CellValue::Kind::kEmpty) continue;
          double x = 0;
          if (v.kind == CellValue::Kind::kNumber || v.kind == CellValue::Kind::kBool) x = v.number;
          else if (v.kind != CellValue::Kind::kText || !com::ParseNumber(v.text, x)) return std::nullopt;
          total += x;
        }
    return total;
  };
  for (const Token& t : tokens_) {
    switch (t.op) {
      case Op::kNumber: push({t.number}); break;
      case Op::kRef: {
        const CellArea& a = areas_[t.area];
        const CellValue v = valueAt(a.firstSheet, a.firstRow, a.firstColumn);
        // A cell that does not exist counts 0; one whose value is not known yet ends the formula.
        if (v.absent) push({0});
        else if (v.kind == CellValue::Kind::kEmpty) return {};
        else push({NumberOf(v)});
        break;
      }
      case Op::kArea: push({0, &areas_[t.area]}); break;
      case Op::kParen:
      case Op::kPlus: break;
      case Op::kNeg: push({-pop().value}); break;
      case Op::kAdd:
      case Op::kSub:
      case Op::kMul:
      case Op::kDiv:
      case Op::kPower: {
        const double b = pop().value, a = pop().value;
        double r = 0;
        switch (t.op) {
          case Op::kAdd: r = a + b; break;
          case Op::kSub: r = a - b; break;
          case Op::kMul: r = a * b; break;
          case Op::kDiv: r = b == 0 ? 0 : a / b; break;
          default: r = std::pow(a, b); break;
        }
        push({Checked(r)});
        break;
      }
      case Op::kSum:
      case Op::kAverage:
      case Op::kCount:
      case Op::kSubtotal: {
        const Slot argument = pop();
        // SUBTOTAL is written, not computed; a function of one cell has no value either.
        if (t.op == Op::kSubtotal || !argument.area) return {};
        std::uint64_t count = 0;
        const std::optional<double> sum = sumRange(*argument.area, count);
        if (t.op == Op::kCount) {
          if (count > kMaxAreaCells) return {};
          push({static_cast<double>(count)});
        } else if (!sum) {
          return {};
        } else if (t.op == Op::kAverage) {
          if (count == 0) return {};
          push({*sum / static_cast<double>(count)});
        } else {
          push({*sum});
        }
        break;
      }
    }
  }
  return CellValue::Number(stack.empty() ? 0 : stack.front().value);
}

void WriteFormulaRecord(BinaryWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                        const CellValue& result, const Bytes& tokens, std::uint16_t flags) {
  w.Header(sid::kFormula, 22 + tokens.size());
  w.U16(row);
  w.U16(column);
  w.U16(xf);
  switch (result.kind) {
    case CellValue::Kind::kNumber: w.F64(result.number); break;
    case CellValue::Kind::kBool:
    case CellValue::Kind::kError: {
      const std::uint8_t b[8] = {static_cast<std::uint8_t>(result.kind == CellValue::Kind::kBool ? 1 : 2), 0,
                                 static_cast<std::uint8_t>(result.number), 0, 0, 0, 0xFF, 0xFF};
      w.WriteBytes(b, 8);
      break;
    }
    case CellValue::Kind::kText:
    case CellValue::Kind::kEmpty: {
      // An empty string result (no STRING record follows).
      const std::uint8_t b[8] = {3, 0, 0, 0, 0, 0, 0xFF, 0xFF};
      w.WriteBytes(b, 8);
      break;
    }
  }
  w.U16(flags);
  w.U32(0);
  w.U16(static_cast<std::uint16_t>(tokens.size()));
  w.WriteBytes(tokens);
}

}  // namespace kxbiff
