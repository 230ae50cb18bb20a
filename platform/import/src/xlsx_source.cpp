// Excel 2007 workbooks (.xlsx) read from their XML parts: the workbook's sheet list and its
// relationships, the shared strings, the cell styles (to tell dates from numbers) and each
// worksheet's cells. Worksheets are tables; the used range starts at the first row and
// column that hold a value.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "com/convert.h"
#include "com/strings.h"
#include "errors.h"
#include "files/path.h"
#include "readers.h"
#include "zipfile/archive.h"

namespace imports::detail {

namespace {

// Owns one parsed libxml2 tree and frees it when the scope ends. Node pointers point into the
// tree, so they must not outlive it. It is passed by reference, because a copy would free the same
// tree twice.
struct XmlDoc {
  xmlDocPtr doc = nullptr;
  ~XmlDoc() { if (doc) xmlFreeDoc(doc); }
};

// libxml2 keeps the prefix apart from n->name, so a prefixed and a plain element match alike. The
// type test also passes over the text nodes between elements.
bool Is(xmlNodePtr n, const char* name) {
  return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The attribute of that local name in any namespace, or "".
std::string Attr(xmlNodePtr n, const char* name) {
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    if (xmlStrcmp(a->name, reinterpret_cast<const xmlChar*>(name)) != 0) continue;
    // The returned string is an allocated copy that must be released with xmlFree. A null result
    // becomes "", so an empty attribute and a missing one look the same to callers.
    xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
    std::string out = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return out;
  }
  return {};
}

std::string Text(xmlNodePtr n) {
  xmlChar* v = xmlNodeGetContent(n);
  std::string out = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return out;
}

// Children of `n` with that local name.
template <class F>
void Each(xmlNodePtr n, const char* name, F&& f) {
  // A null parent counts as having no children, so calls nest without checks: Each(Child(root,
  // "sheets"), ...) does nothing when there is no such element.
  for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
    if (Is(c, name)) f(c);
}

xmlNodePtr Child(xmlNodePtr n, const char* name) {
  for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next)
    if (Is(c, name)) return c;
  return nullptr;
}

// Looks for a date or time letter outside quoted text and square brackets. "dd/mm/yyyy" is a date
// at its first letter, while [Red]0.00 is not, since the d of Red is skipped with its bracket.
bool IsDateFormatCode(std::string_view code) {
  bool quoted = false, bracket = false;
  for (char c : code) {
    if (quoted) { quoted = c != '"'; continue; }
    if (bracket) { bracket = c != ']'; continue; }
    if (c == '"') quoted = true;
    else if (c == '[') bracket = true;
    else if (std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) return true;
  }
  return false;
}

// Cells may use these ids with no numFmt entry in the styles part, so there is no format code to
// examine and the number alone decides.
bool IsBuiltInDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// "BC12" → column 54 (0-based), row 11.
bool CellRef(std::string_view ref, std::size_t& row, std::size_t& col) {
  // Letters are base-26 digits from A = 1 to Z = 26, with no zero: "BC" gives 2 * 26 + 3 = 55,
  // then 54 once made 0-based.
  std::size_t i = 0, c = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])))
    c = c * 26 + static_cast<std::size_t>(std::toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
  if (c == 0 || i == ref.size()) return false;
  const std::size_t r = std::strtoul(std::string(ref.substr(i)).c_str(), nullptr, 10);
  // strtoul gives 0 when no number follows the letters, and r - 1 would then wrap around. row and
  // col are written only on success, so a caller's defaults survive a refusal.
  if (r == 0) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// The constructor fills the sheet list, shared strings, date styles and date system once, and they
// are only read afterwards. Worksheets are not kept: each Read parses its part again.
class XlsxBook : public Source {
 public:
  XlsxBook(std::string path, bool headers) : path_(std::move(path)), headers_(headers) { LoadWorkbook(); }

  std::vector<CatalogEntry> Catalog() override {
    std::vector<CatalogEntry> out;
    for (const auto& s : sheets_) out.push_back({WorksheetEntryName(s.name), "TABLE"});
    return out;
  }

  TableData Read(std::string_view table) override {
    std::string sheet;
    if (!SheetOfTable(table, sheet)) RaiseNoSuchTable(table);
    for (const auto& s : sheets_)
      if (com::EqualsNoCase(s.name, sheet)) return ReadSheet(s.part);
    RaiseNoSuchTable(table);
  }

 private:
  // `part` is the entry's full path in the archive, already resolved from the relationship target.
  struct Sheet {
    std::string name;
    std::string part;
  };

  // `into` must be fresh, since its pointer is overwritten without being freed. A missing optional
  // part leaves it null, which the caller has to test.
  void Parse(const std::string& part, XmlDoc& into, bool required) {
    std::optional<std::string> bytes;
    try {
      bytes = zipfile::ReadEntry(path_, part);
    } catch (const zipfile::ZipError& e) {
      RaiseDamaged(path_, e.what());
    }
    if (!bytes) {
      if (required) RaiseDamaged(path_, "no " + part);
      return;
    }
    into.doc = xmlReadMemory(bytes->data(), static_cast<int>(bytes->size()), part.c_str(), nullptr,
                             XML_PARSE_NONET);
    if (!into.doc) RaiseDamaged(path_, part + " is not well-formed");
  }

  void LoadWorkbook() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(files::NativePath(path_), ec)) RaiseNoSuchFile(path_);
    XmlDoc book, rels, strings, styles;
    Parse("xl/workbook.xml", book, true);
    Parse("xl/_rels/workbook.xml.rels", rels, true);
    std::map<std::string, std::string> targets;
    Each(xmlDocGetRootElement(rels.doc), "Relationship", [&](xmlNodePtr r) {
      std::string target = Attr(r, "Target");
      // Targets are relative to xl/ unless they start with a slash: "worksheets/sheet1.xml" and
      // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
      target = target.starts_with("/") ? target.substr(1) : "xl/" + target;
      targets[Attr(r, "Id")] = target;
    });
    xmlNodePtr root = xmlDocGetRootElement(book.doc);
    if (xmlNodePtr pr = Child(root, "workbookPr")) {
      const std::string v = Attr(pr, "date1904");
      date1904_ = v == "1" || com::EqualsNoCase(v, "true");
    }
    Each(Child(root, "sheets"), "sheet", [&](xmlNodePtr s) {
      // A sheet element names its part only through r:id, so the relationships must be read first.
      // A sheet whose id has no relationship is left out of the catalogue.
      auto t = targets.find(Attr(s, "id"));
      if (t != targets.end()) sheets_.push_back({Attr(s, "name"), t->second});
    });
    Parse("xl/sharedStrings.xml", strings, false);
    if (strings.doc)
      Each(xmlDocGetRootElement(strings.doc), "si", [&](xmlNodePtr si) {
        std::string text;
        // An item holds its text directly or split into formatted runs, which are joined here.
        // Only these children are read, so phonetic hints (rPh) stay out of the text.
        if (xmlNodePtr t = Child(si, "t")) text = Text(t);
        Each(si, "r", [&](xmlNodePtr r) {
          if (xmlNodePtr t = Child(r, "t")) text += Text(t);
        });
        // Empty items are stored too, because cells refer to shared strings by position and a gap
        // would shift the later ones.
        shared_.push_back(std::move(text));
      });
    Parse("xl/styles.xml", styles, false);
    if (styles.doc) {
      xmlNodePtr sroot = xmlDocGetRootElement(styles.doc);
      std::set<int> customDates;
      Each(Child(sroot, "numFmts"), "numFmt", [&](xmlNodePtr f) {
        if (IsDateFormatCode(Attr(f, "formatCode"))) customDates.insert(std::atoi(Attr(f, "numFmtId").c_str()));
      });
      Each(Child(sroot, "cellXfs"), "xf", [&](xmlNodePtr xf) {
        const int id = std::atoi(Attr(xf, "numFmtId").c_str());
        // The position in this vector is the number a cell gives in its "s" attribute. Custom
        // formats must be collected before this loop, or their styles would count as plain
        // numbers.
        dateStyles_.push_back(IsBuiltInDateFormat(id) || customDates.count(id));
      });
    }
  }

  com::Variant CellValue(xmlNodePtr c) const {
    const std::string type = Attr(c, "t");
    xmlNodePtr v = Child(c, "v");
    // Inline text sits under "is" and not "v", so this case comes before the test for a missing
    // value.
    if (type == "inlineStr") {
      std::string text;
      if (xmlNodePtr is = Child(c, "is")) {
        if (xmlNodePtr t = Child(is, "t")) text = Text(t);
        Each(is, "r", [&](xmlNodePtr r) {
          if (xmlNodePtr t = Child(r, "t")) text += Text(t);
        });
      }
      return com::Variant(text);
    }
    if (!v) return com::Variant::Null();
    const std::string raw = Text(v);
    if (type == "s") {
      const std::size_t i = std::strtoul(raw.c_str(), nullptr, 10);
      // An index past the table reads as Null.
      return i < shared_.size() ? com::Variant(shared_[i]) : com::Variant::Null();
    }
    if (type == "str") return com::Variant(raw);
    if (type == "b") return com::Variant(raw == "1");
    if (type == "e") return com::Variant::Null();
    if (type == "d") {
      double days = 0;
      // The T between date and time becomes a space for ParseDate. The change is made on a copy,
      // so text that does not parse is returned as it was.
      std::string text = raw;
      for (char& ch : text)
        if (ch == 'T') ch = ' ';
      return com::ParseDate(text, days) ? com::Variant::FromDate(days) : com::Variant(raw);
    }
    char* end = nullptr;
    const double number = std::strtod(raw.c_str(), &end);
    // Nothing was consumed, so the value is not a number and is kept as text.
    if (end == raw.c_str()) return com::Variant(raw);
    // A cell without a style gives 0 here and so takes the first cell format.
    const std::size_t style = std::strtoul(Attr(c, "s").c_str(), nullptr, 10);
    if (style < dateStyles_.size() && dateStyles_[style]) return com::Variant::FromDate(DateFromSerial(number, date1904_));
    return com::Variant(number);
  }

  // Works in two passes: the cells that hold values are collected with their bounds, then a grid
  // of just that size is filled. Gaps stay Null, and of two cells at one position the later wins.
  TableData ReadSheet(const std::string& part) {
    XmlDoc sheet;
    Parse(part, sheet, true);
    struct Cell {
      std::size_t row, col;
      com::Variant value;
    };
    std::vector<Cell> cells;
    std::size_t minRow = SIZE_MAX, minCol = SIZE_MAX, maxRow = 0, maxCol = 0;
    std::size_t nextRow = 0;
    Each(Child(xmlDocGetRootElement(sheet.doc), "sheetData"), "row", [&](xmlNodePtr r) {
      const std::string rr = Attr(r, "r");
      // Row numbers are optional and 1-based. After a row marked 5 (index 4), an unmarked row gets
      // index 5. Cells in a row follow the same scheme through nextCol.
      std::size_t row = rr.empty() ? nextRow : std::strtoul(rr.c_str(), nullptr, 10) - 1;
      nextRow = row + 1;
      std::size_t nextCol = 0;
      Each(r, "c", [&](xmlNodePtr c) {
        std::size_t cr = row, cc = nextCol;
        const std::string ref = Attr(c, "r");
        if (!ref.empty() && !CellRef(ref, cr, cc)) return;
        nextCol = cc + 1;
        com::Variant v = CellValue(c);
        // Blank cells do not widen the used range: values in B3:D9 give a grid of 7 rows by 3
        // columns, however far formatted empty cells reach.
        if (v.IsNull() || (v.IsString() && v.RawString().empty())) return;
        minRow = std::min(minRow, cr);
        maxRow = std::max(maxRow, cr);
        minCol = std::min(minCol, cc);
        maxCol = std::max(maxCol, cc);
        cells.push_back({cr, cc, std::move(v)});
      });
    });
    Grid grid;
    if (!cells.empty()) {
      constexpr std::size_t kMaxColumns = 16384;
      constexpr std::size_t kMaxCells = 50'000'000;
      // Checked before allocating, since two cells can span a whole sheet: A1 and XFD1048576 would
      // need 1048576 * 16384 cells, far over the limit.
      if (maxCol - minCol >= kMaxColumns || (maxRow - minRow + 1) * (maxCol - minCol + 1) > kMaxCells)
        RaiseDamaged(path_, "the worksheet is too large");
      grid.assign(maxRow - minRow + 1, std::vector<com::Variant>(maxCol - minCol + 1, com::Variant::Null()));
      for (auto& c : cells) grid[c.row - minRow][c.col - minCol] = std::move(c.value);
    }
    GridOptions options;
    options.headers = headers_;
    return TableFromGrid(std::move(grid), options);
  }

  std::string path_;
  bool headers_;
  bool date1904_ = false;
  std::vector<Sheet> sheets_;
  std::vector<std::string> shared_;
  std::vector<bool> dateStyles_;
};

}  // namespace

std::unique_ptr<Source> OpenXlsx(std::string path, bool headers) { return std::make_unique<XlsxBook>(std::move(path), headers); }

}  // namespace imports::detail
