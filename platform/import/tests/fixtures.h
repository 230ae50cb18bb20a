// Small source files the import tests write themselves: an .xlsx from its XML parts (with
// minizip) and an .xls in the Excel 97 binary format (BIFF8 records in a compound file),
// since freexl reads workbooks but cannot write them.
#pragma once

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace imports::fixtures {

// A cell: text, a number, or a date as an Excel serial number.
struct DateSerial {
  double serial;
};
using Cell = std::variant<std::monostate, std::string, double, DateSerial>;
using Rows = std::vector<std::vector<Cell>>;
// Positions in `rows` are the 0-based row and column, and rows may differ in length. A
// std::monostate cell is not written in either workbook format.
struct SheetSpec {
  std::string name;
  Rows rows;
};

// Opens, writes and closes the entry in one go, because minizip keeps only one entry open in an
// archive at a time.
inline void AddEntry(zipFile zf, const std::string& name, const std::string& content) {
  zip_fileinfo zi{};
  zipOpenNewFileInZip(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
  zipWriteInFileInZip(zf, content.data(), static_cast<unsigned>(content.size()));
  zipCloseFileInZip(zf);
}

// Goes character by character, so the ampersands it adds are not escaped again. Quotes matter
// because sheet names go into double-quoted attributes.
inline std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

inline std::string ColumnName(std::size_t c) {
  std::string s;
  // The reverse of a base-26 number without a zero digit, hence the c - 1. Column 54 becomes 55:
  // 54 % 26 = 2 gives C, then c = 2 gives B, so "BC".
  for (++c; c; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

// Text cells go to the shared strings, except the first column of the second sheet, which
// is written inline; dates take style 1 (a date format).
inline void WriteXlsx(const std::filesystem::path& path, const std::vector<SheetSpec>& sheets) {
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const std::string rns = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  AddEntry(zf, "[Content_Types].xml", "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
  // The workbook part and its relationships grow together in the loop and are added to the archive
  // after the worksheets. That order is harmless, as entries are found by name.
  std::string book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook " + ns + " " + rns + "><workbookPr/><sheets>";
  std::string rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::vector<std::string> shared;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // The same id goes into both strings and ties the sheet's name to its part. The target is
    // relative to xl/, while the entry itself is added under its full path.
    const std::string id = "rId" + std::to_string(i + 1);
    book += "<sheet name=\"" + Escape(sheets[i].name) + "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"" + id + "\"/>";
    rels += "<Relationship Id=\"" + id + "\" Type=\"worksheet\" Target=\"worksheets/sheet" + std::to_string(i + 1) + ".xml\"/>";
    std::string sheet = "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>";
    for (std::size_t r = 0; r < sheets[i].rows.size(); ++r) {
      sheet += "<row r=\"" + std::to_string(r + 1) + "\">";
      for (std::size_t c = 0; c < sheets[i].rows[r].size(); ++c) {
        const Cell& cell = sheets[i].rows[r][c];
        const std::string ref = ColumnName(c) + std::to_string(r + 1);
        if (auto* s = std::get_if<std::string>(&cell)) {
          if (i == 1 && c == 0) {
            sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + Escape(*s) + "</t></is></c>";
          } else {
            // Repeated texts are not merged: each cell appends its own entry and refers to the
            // last index.
            shared.push_back(*s);
            sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(shared.size() - 1) + "</v></c>";
          }
        } else if (auto* d = std::get_if<double>(&cell)) {
          // std::to_string writes six decimals, so 10.5 becomes 10.500000 and a value needing more
          // places is rounded.
          sheet += "<c r=\"" + ref + "\"><v>" + std::to_string(*d) + "</v></c>";
        } else if (auto* dt = std::get_if<DateSerial>(&cell)) {
          // Style 1 is the second xf of the styles part below, whose format is dd/mm/yyyy. Without
          // it the serial would read back as a plain number.
          sheet += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(dt->serial) + "</v></c>";
        }
      }
      sheet += "</row>";
    }
    AddEntry(zf, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheet + "</sheetData></worksheet>");
  }
  AddEntry(zf, "xl/workbook.xml", book + "</sheets></workbook>");
  AddEntry(zf, "xl/_rels/workbook.xml.rels", rels + "</Relationships>");
  std::string sst = "<?xml version=\"1.0\"?><sst " + ns + ">";
  // The preserve attribute marks leading and trailing blanks as part of the text.
  for (const auto& s : shared) sst += "<si><t xml:space=\"preserve\">" + Escape(s) + "</t></si>";
  AddEntry(zf, "xl/sharedStrings.xml", sst + "</sst>");
  AddEntry(zf, "xl/styles.xml",
           "<?xml version=\"1.0\"?><styleSheet " + ns +
               "><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
               "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>");
  // Closing writes the archive's central directory, without which readers cannot find the entries.
  zipClose(zf, nullptr);
}

// ---- .xls ----

class Bytes {
 public:
  void U8(std::uint8_t v) { b_.push_back(static_cast<char>(v)); }
  // Values are stored low byte first whatever the host: 0x0809 becomes 09 08. U32 builds on this
  // with the low half first.
  void U16(std::uint16_t v) { U8(v & 0xFF); U8(v >> 8); }
  void U32(std::uint32_t v) { U16(v & 0xFFFF); U16(v >> 16); }
  // Copies the double as it lies in memory, so the result agrees with the other writers on a
  // little-endian host.
  void F64(double d) { char raw[8]; std::memcpy(raw, &d, 8); b_.append(raw, 8); }
  void Raw(const std::string& s) { b_ += s; }
  // Four bytes of header, the type and the body's length, precede the body. The length has 16
  // bits, so a body, the whole string table included, must stay below 65536 bytes.
  void Record(std::uint16_t type, const Bytes& body) { U16(type); U16(static_cast<std::uint16_t>(body.size())); b_ += body.b_; }
  std::size_t size() const { return b_.size(); }
  const std::string& str() const { return b_; }
  // Overwrites four bytes that must already be there. It fills in sheet offsets that are known
  // only once the earlier parts have been written.
  void PatchU32(std::size_t at, std::uint32_t v) { for (int i = 0; i < 4; ++i) b_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF); }

 private:
  std::string b_;
};

// The body that opens a block of records. WorkbookStream passes 0x0005 for the workbook's globals
// and 0x0010 for a worksheet.
inline Bytes Bof(std::uint16_t kind) {
  Bytes b;
  b.U16(0x0600); b.U16(kind); b.U16(0x0DBB); b.U16(0x07CC); b.U32(0); b.U32(0x06);
  return b;
}

// Builds the globals block (formats, sheet list, string table) and then a block for each sheet.
// Texts are gathered first, in sheet, row and column order. The cell loop must visit them in that
// same order, since it numbers them by counting.
inline std::string WorkbookStream(const std::vector<SheetSpec>& sheets) {
  std::vector<std::string> strings;
  for (const auto& s : sheets)
    for (const auto& row : s.rows)
      for (const auto& c : row)
        if (auto* t = std::get_if<std::string>(&c)) strings.push_back(*t);
  Bytes g;
  g.Record(0x0809, Bof(0x0005));
  { Bytes b; b.U16(1200); g.Record(0x0042, b); }  // code page: UTF-16
  { Bytes b; b.U16(0); g.Record(0x0022, b); }     // 1900 dates
  // Padding, so that the stream is too large for the compound file's small-stream area.
  { Bytes b; b.Raw(std::string(4200, '\0')); g.Record(0x1234, b); }
  // The order of these records is what cells refer to: numbers and texts use index 0, dates index
  // 1.
  for (std::uint16_t fmt : {std::uint16_t(0), std::uint16_t(14)}) {  // XF 0 general, XF 1 a date
    Bytes b;
    b.U16(0); b.U16(fmt); b.U16(0x0001); b.Raw(std::string(14, '\0'));
    g.Record(0x00E0, b);
  }
  std::vector<std::size_t> bofSlots;
  for (const auto& s : sheets) {
    Bytes b;
    // The sheet's offset is the first field of the body, after the record's four header bytes. The
    // slot has to be noted before the record is appended, while size() is still its start.
    bofSlots.push_back(g.size() + 4);
    b.U32(0); b.U8(0); b.U8(0);
    // The length takes one byte and each character one byte, so sheet names must be short and
    // plain ASCII.
    b.U8(static_cast<std::uint8_t>(s.name.size())); b.U8(0); b.Raw(s.name);
    g.Record(0x0085, b);
  }
  {
    Bytes b;
    // The total of uses and the count of distinct strings are equal, because duplicates are not
    // merged.
    b.U32(static_cast<std::uint32_t>(strings.size())); b.U32(static_cast<std::uint32_t>(strings.size()));
    for (const auto& s : strings) { b.U16(static_cast<std::uint16_t>(s.size())); b.U8(0); b.Raw(s); }
    g.Record(0x00FC, b);
  }
  // Closes the globals block. Each sheet's block ends with the same record.
  g.Record(0x000A, Bytes());
  std::size_t sst = 0;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Done before the sheet's first record is appended, as size() is then exactly where the sheet
    // begins.
    g.PatchU32(bofSlots[i], static_cast<std::uint32_t>(g.size()));
    g.Record(0x0809, Bof(0x0010));
    // Rows may be ragged, so the recorded width is that of the longest.
    std::size_t cols = 0;
    for (const auto& row : sheets[i].rows) cols = std::max(cols, row.size());
    { Bytes b; b.U32(0); b.U32(static_cast<std::uint32_t>(sheets[i].rows.size())); b.U16(0); b.U16(static_cast<std::uint16_t>(cols)); b.U16(0); g.Record(0x0200, b); }
    for (std::size_t r = 0; r < sheets[i].rows.size(); ++r)
      for (std::size_t c = 0; c < sheets[i].rows[r].size(); ++c) {
        const Cell& cell = sheets[i].rows[r][c];
        Bytes b;
        b.U16(static_cast<std::uint16_t>(r)); b.U16(static_cast<std::uint16_t>(c));
        // The running index carries on across sheets: with two texts in the first sheet, the first
        // text of the second gets 2. Only the XF index tells a date from a number, as both are
        // stored as doubles.
        if (std::holds_alternative<std::string>(cell)) { b.U16(0); b.U32(static_cast<std::uint32_t>(sst++)); g.Record(0x00FD, b); }
        else if (auto* d = std::get_if<double>(&cell)) { b.U16(0); b.F64(*d); g.Record(0x0203, b); }
        else if (auto* dt = std::get_if<DateSerial>(&cell)) { b.U16(1); b.F64(dt->serial); g.Record(0x0203, b); }
      }
    g.Record(0x000A, Bytes());
  }
  return g.str();
}

// One stream ("Workbook") in a version 3 compound file: the FAT in sector 0, the stream from
// sector 1, the directory after it.
inline void WriteXls(const std::filesystem::path& path, const std::vector<SheetSpec>& sheets) {
  std::string stream = WorkbookStream(sheets);
  const std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
  // Rounds up to whole 512-byte sectors: a stream of 5000 bytes takes 10, so the directory is
  // sector 11. Sector n begins at byte 512 * (n + 1), because the header comes before sector 0.
  const std::uint32_t dataSectors = static_cast<std::uint32_t>((stream.size() + 511) / 512);
  const std::uint32_t dirSector = 1 + dataSectors;
  Bytes h;
  h.Raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  h.Raw(std::string(16, '\0'));
  // The 9 gives the sector size as a power of two, 2^9 = 512, and must agree with the sizes used
  // throughout this function.
  h.U16(0x003E); h.U16(0x0003); h.U16(0xFFFE); h.U16(9); h.U16(6);
  h.Raw(std::string(6, '\0'));
  // Names one FAT sector and the directory's first sector. The last value is the size below which
  // a stream would belong in the small-stream area.
  h.U32(0); h.U32(1); h.U32(dirSector); h.U32(0); h.U32(0x1000);
  h.U32(kEnd); h.U32(0); h.U32(kEnd); h.U32(0);
  h.U32(0);  // DIFAT[0]: the FAT is sector 0
  // The remaining 108 slots are unused. They bring the header to exactly 512 bytes, which the
  // sector positions depend on.
  for (int i = 1; i < 109; ++i) h.U32(kFree);
  // A single FAT sector holds 128 entries. With one for itself and one for the directory, 126
  // remain for data, so the stream may have at most 64512 bytes.
  Bytes fat;
  fat.U32(kFatSect);
  // Each data sector points to the next and the last ends the chain. With 10 sectors, entries 1 to
  // 9 hold 2 to 10 and entry 10 holds the end mark.
  for (std::uint32_t s = 1; s <= dataSectors; ++s) fat.U32(s == dataSectors ? kEnd : s + 1);
  fat.U32(kEnd);  // the directory
  while (fat.size() < 512) fat.U32(kFree);
  // Appends one 128-byte directory entry, so the four written below fill a sector exactly. The two
  // unnamed ones are there for that.
  auto entry = [](Bytes& d, const std::string& name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                  std::uint32_t size) {
    Bytes n;
    for (char c : name) { n.U8(static_cast<std::uint8_t>(c)); n.U8(0); }
    n.U16(0);
    std::string nameBytes = n.str();
    nameBytes.resize(64, '\0');
    d.Raw(nameBytes);
    // The length is in bytes and includes the closing zero character: "Workbook" gives (8 + 1) * 2
    // = 18.
    d.U16(name.empty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
    d.U8(type); d.U8(1);
    d.U32(0xFFFFFFFF); d.U32(0xFFFFFFFF); d.U32(child);
    d.Raw(std::string(16 + 4 + 16, '\0'));
    d.U32(start); d.U32(size); d.U32(0);
  };
  Bytes dir;
  // Child 1 is the position of the "Workbook" entry in this directory. The root has no small
  // streams to hold, so its own chain is empty.
  entry(dir, "Root Entry", 5, 1, kEnd, 0);
  // Records the stream's true length, and so must come before the padding below.
  entry(dir, "Workbook", 2, 0xFFFFFFFF, 1, static_cast<std::uint32_t>(stream.size()));
  entry(dir, "", 0, 0xFFFFFFFF, 0, 0);
  entry(dir, "", 0, 0xFFFFFFFF, 0, 0);
  // Pads the stream to full sectors, so that the directory lands at dirSector.
  stream.resize(dataSectors * 512, '\0');
  std::ofstream out(path, std::ios::binary);
  out << h.str() << fat.str() << stream << dir.str();
}

// ---- .mdb ----
// A Jet 4 database file with the catalogue table and one user table, written page by page:
// page 0 the header, page 1 the tables' usage maps, pages 2 and 3 the catalogue's definition
// and rows, pages 4 and 5 the user table's. mdbtools reads such files but cannot make them.

struct MdbColumn {
  std::string name;
  std::uint8_t type;  // 1 Boolean, 4 long integer, 7 double, 8 date/time, 10 text
};
// A value per column: std::monostate for Null, std::string, double (long integers, doubles and
// dates as OLE day numbers), or bool.
using MdbValue = std::variant<std::monostate, std::string, double, bool>;

namespace mdb {

// Writes in place, low byte first. The string must already reach past at + 1, which is why pages
// and fields are created at full size and zeroed.
inline void Put16(std::string& p, std::size_t at, std::uint16_t v) { p[at] = static_cast<char>(v & 0xFF); p[at + 1] = static_cast<char>(v >> 8); }
inline void Put32(std::string& p, std::size_t at, std::uint32_t v) { Put16(p, at, v & 0xFFFF); Put16(p, at + 2, v >> 16); }

// Puts a zero after each byte, which is right for ASCII only. "Ada" takes 6 bytes.
inline std::string Ucs2(const std::string& ascii) {
  std::string out;
  for (char c : ascii) { out += c; out += '\0'; }
  return out;
}

// Types 10, 11 and 12 are stored in a row's variable part and the rest in its fixed part. TableDef
// and Row both ask here, so their layouts agree.
inline bool IsFixed(std::uint8_t type) { return type != 10 && type != 11 && type != 12; }
// A Boolean takes no bytes in the row: its value is the column's bit in the mask that ends the
// row.
inline std::uint16_t SizeOf(std::uint8_t type) {
  switch (type) { case 1: case 11: return 0; case 4: return 4; case 7: case 8: return 8; default: return 100; }
}

// Rows placed from the end of a data page, their offsets from 0x0E.
inline std::string DataPage(std::uint32_t owner, const std::vector<std::string>& rows) {
  // Rows fill the page downwards from its end while their offsets grow upwards from 0x0E. Four
  // rows of 6 bytes get offsets 4090, 4084, 4078 and 4072, leaving 4072 - 22 = 4050 bytes free.
  // The rows and their offsets must fit in this one page.
  std::string p(4096, '\0');
  p[0] = 0x01; p[1] = 0x01;
  Put32(p, 4, owner);
  Put16(p, 0x0C, static_cast<std::uint16_t>(rows.size()));
  std::size_t pos = 4096;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    pos -= rows[i].size();
    p.replace(pos, rows[i].size(), rows[i]);
    Put16(p, 0x0E + 2 * i, static_cast<std::uint16_t>(pos));
  }
  Put16(p, 2, static_cast<std::uint16_t>(pos - (0x0E + 2 * rows.size())));
  return p;
}

// usageRow and freeRow point to usage maps, with the page number above the low byte and the row
// number in it. `rows` is the row count to record. The whole definition has to fit in one page.
inline std::string TableDef(const std::vector<MdbColumn>& cols, std::uint32_t rows, std::uint32_t usageRow, std::uint32_t freeRow, bool system) {
  std::string p(4096, '\0');
  p[0] = 0x02; p[1] = 0x01;
  Put32(p, 16, rows);
  p[40] = system ? 0x53 : 0x4E;
  std::uint16_t var = 0;
  for (const auto& c : cols) var += IsFixed(c.type) ? 0 : 1;
  Put16(p, 41, static_cast<std::uint16_t>(cols.size()));
  Put16(p, 43, var);
  Put16(p, 45, static_cast<std::uint16_t>(cols.size()));
  Put32(p, 55, usageRow);
  Put32(p, 59, freeRow);
  // Column entries of 25 bytes start here and the names follow the last one: with three columns
  // the names begin at 63 + 75 = 138.
  std::size_t pos = 63;
  std::uint16_t fixedOffset = 0, varNum = 0;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    const auto& c = cols[i];
    p[pos] = static_cast<char>(c.type);
    Put16(p, pos + 5, static_cast<std::uint16_t>(i));
    // Variable columns are numbered among themselves, in the order in which Row stores their
    // offsets.
    Put16(p, pos + 7, IsFixed(c.type) ? 0 : varNum++);
    Put16(p, pos + 9, static_cast<std::uint16_t>(i));
    p[pos + 15] = IsFixed(c.type) ? 0x03 : 0x02;
    Put16(p, pos + 21, IsFixed(c.type) ? fixedOffset : 0);
    Put16(p, pos + 23, SizeOf(c.type));
    // Has to mirror the way Row lays out fixed values. For Id (4), Name (10) and Active (1), Id is
    // at 0 and Active at 4 with no width; Name does not move the offset.
    if (IsFixed(c.type)) fixedOffset = static_cast<std::uint16_t>(fixedOffset + SizeOf(c.type));
    pos += 25;
  }
  for (const auto& c : cols) {
    const std::string n = Ucs2(c.name);
    // The length counts bytes, not characters, so "Name" gives 8.
    Put16(p, pos, static_cast<std::uint16_t>(n.size()));
    p.replace(pos + 2, n.size(), n);
    pos += 2 + n.size();
  }
  // The definition's length is known only after the last name, so it is filled in at the end.
  Put32(p, 8, static_cast<std::uint32_t>(pos));
  return p;
}

// One row: the column count, the fixed values, the variable ones, their end, their offsets
// (last first), their count, and the not-null bits.
inline std::string Row(const std::vector<MdbColumn>& cols, const std::vector<MdbValue>& values) {
  // `values` needs an entry for each column. For Id 1, Name "Ada" and Active true, the count and
  // Id take 6 bytes and the name runs from 6 to 12. Then come the end 12, the offset 6, the count
  // 1 and the mask 0x07, 19 bytes in all.
  std::string r(2, '\0');
  Put16(r, 0, static_cast<std::uint16_t>(cols.size()));
  std::vector<bool> present(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (!IsFixed(cols[i].type)) continue;
    const MdbValue& v = values[i];
    present[i] = !std::holds_alternative<std::monostate>(v);
    // The mask bit carries the Boolean itself, so false and Null are written alike.
    if (cols[i].type == 1) { present[i] = std::holds_alternative<bool>(v) && std::get<bool>(v); continue; }
    // A Null still takes its full width in zeros, otherwise the fixed columns after it would move
    // from the offsets in the definition.
    std::string bytes(SizeOf(cols[i].type), '\0');
    if (auto* d = std::get_if<double>(&v)) {
      // Going through a signed 32-bit integer keeps the bit pattern of negative values.
      if (cols[i].type == 4) Put32(bytes, 0, static_cast<std::uint32_t>(static_cast<std::int32_t>(*d)));
      else std::memcpy(bytes.data(), d, 8);
    }
    r += bytes;
  }
  std::vector<std::uint16_t> offsets;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    if (IsFixed(cols[i].type)) continue;
    // Noted for a Null as well, before any text is added. A Null thus has a zero-length place, and
    // its clear mask bit tells it from empty text.
    offsets.push_back(static_cast<std::uint16_t>(r.size()));
    if (auto* s = std::get_if<std::string>(&values[i])) { r += Ucs2(*s); present[i] = true; }
  }
  std::string tail(2, '\0');
  Put16(tail, 0, static_cast<std::uint16_t>(r.size()));
  r += tail;
  for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) { std::string o(2, '\0'); Put16(o, 0, *it); r += o; }
  std::string count(2, '\0');
  Put16(count, 0, static_cast<std::uint16_t>(offsets.size()));
  r += count;
  // One bit per column, rounded up to whole bytes: 5 columns need 1 byte, 9 need 2. The lowest bit
  // belongs to the first column.
  std::string mask((cols.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (present[i]) mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8)));
  return r + mask;
}

// The header's obscured area reads back as zeros (no database key, no password).
inline std::string Header() {
  std::string p(4096, '\0');
  p[1] = 0x01;
  const std::string magic = "Standard Jet DB";
  p.replace(4, magic.size(), magic);
  p[0x14] = 0x01;  // Jet 4
  unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
  // This is the RC4 key setup, and the loop after it writes the bare keystream. A reader applying
  // the same keystream cancels it out and gets zeros.
  unsigned char state[256];
  for (int i = 0; i < 256; ++i) state[i] = static_cast<unsigned char>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + key[i % 4] + state[i]) & 0xFF;
    std::swap(state[i], state[j]);
  }
  for (int n = 0, x = 0, y = 0; n < 128; ++n) {
    x = (x + 1) & 0xFF;
    y = (y + state[x]) & 0xFF;
    std::swap(state[x], state[y]);
    p[0x18 + n] = static_cast<char>(state[(state[x] + state[y]) & 0xFF]);
  }
  return p;
}

}  // namespace mdb

// The pages are written in a fixed order, and the page numbers inside them rely on it. Moving a
// page means changing the owners, the usage maps, the map pointers and the catalogue ids together.
inline void WriteMdb(const std::filesystem::path& path, const std::string& table, const std::vector<MdbColumn>& cols,
                     const std::vector<std::vector<MdbValue>>& rows) {
  using namespace mdb;
  const std::vector<MdbColumn> catalog = {{"Id", 4}, {"Name", 10}, {"Type", 4}, {"Flags", 4}, {"LvProp", 11}};
  // The value exceeds the signed range, so it is held as -2147483646, and Row turns it back into
  // the same 32 bits.
  const double kSystem = static_cast<double>(static_cast<std::int32_t>(0x80000002u));
  // The first value is the page of the object's definition: 2 for the catalogue, 4 for the user
  // table.
  const std::vector<std::vector<MdbValue>> objects = {
      {2.0, std::string("MSysObjects"), 1.0, kSystem, std::monostate{}},
      {2.0, std::string("MSysAccessObjects"), 1.0, kSystem, std::monostate{}},
      {4.0, table, 1.0, 0.0, std::monostate{}},
  };
  // A usage map of 6 bytes: a zero type byte, the first page it covers, and a bitmap whose lowest
  // bit stands for that page. map(3, true) thus says that page 3 is in use.
  auto map = [](std::uint32_t page, bool used) {
    std::string m(6, '\0');
    Put32(m, 1, page);
    m[5] = used ? 0x01 : 0x00;
    return m;
  };
  std::vector<std::string> catalogRows, tableRows;
  for (const auto& o : objects) catalogRows.push_back(Row(catalog, o));
  for (const auto& r : rows) tableRows.push_back(Row(cols, r));
  std::ofstream out(path, std::ios::binary);
  // Rows 0 and 1 of the map page serve the catalogue, rows 2 and 3 the user table. The pointer (1
  // << 8) | 2 is page 1, row 2.
  out << Header() << DataPage(0, {map(3, true), map(0, false), map(5, true), map(0, false)})
      << TableDef(catalog, static_cast<std::uint32_t>(objects.size()), (1u << 8) | 0, (1u << 8) | 1, true)
      << DataPage(2, catalogRows)
      << TableDef(cols, static_cast<std::uint32_t>(rows.size()), (1u << 8) | 2, (1u << 8) | 3, false)
      << DataPage(4, tableRows);
}

}  // namespace imports::fixtures
