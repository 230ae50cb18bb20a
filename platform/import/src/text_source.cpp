// A folder of delimited text files as the text driver reads it with its defaults: each file
// is a table named by its file name, fields are separated by commas and may be quoted with
// double quotes (a doubled quote inside stands for one, and a quoted field may hold line
// breaks), and the first line names the columns. Every column is read as text, so nothing
// of a value (leading zeros, say) is lost; an empty field is Null. Files in UTF-8 (with or
// without a byte-order mark) are read as such, any other as Windows-1252.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/strings.h"
#include "errors.h"
#include "files/path.h"
#include "readers.h"

namespace imports::detail {

namespace {

bool IsUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

Grid ParseDelimited(std::string_view text) {
  Grid grid;
  std::vector<com::Variant> row;
  std::string field;
  bool quoted = false, wasQuoted = false, any = false;
  auto endField = [&] {
    row.push_back(field.empty() && !wasQuoted ? com::Variant::Null() : com::Variant(field));
    field.clear();
    wasQuoted = false;
  };
  auto endRow = [&] {
    endField();
    grid.push_back(std::move(row));
    row.clear();
    any = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') { field += '"'; ++i; }
        else quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"' && field.empty()) { quoted = wasQuoted = any = true; continue; }
    if (c == ',') { endField(); any = true; continue; }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !field.empty() || !row.empty()) endRow();
      continue;
    }
    field += c;
    any = true;
  }
  if (any || !field.empty() || !row.empty()) endRow();
  return grid;
}

class TextFolder : public Source {
 public:
  explicit TextFolder(std::string folder) : folder_(std::move(folder)) {}

  std::vector<CatalogEntry> Catalog() override {
    std::vector<CatalogEntry> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(files::NativePath(folder_), ec)) {
      const std::string ext = com::AsciiLower(e.path().extension().string());
      if (e.is_regular_file(ec) && (ext == ".txt" || ext == ".csv" || ext == ".tab" || ext == ".asc"))
        out.push_back({e.path().filename().string(), "TABLE"});
    }
    return out;
  }

  TableData Read(std::string_view table) override {
    // A table is a file of this folder, named plainly: nothing that climbs out of it.
    if (table.empty() || table.find_first_of("/\\") != std::string_view::npos || table == "." || table == "..")
      RaiseNoSuchTable(table);
    const auto path = files::NativePath(folder_) / std::string(table);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) RaiseNoSuchTable(table);
    std::ifstream in(path, std::ios::binary);
    if (!in) RaiseProvider("The file '" + path.string() + "' cannot be opened.");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    else if (!IsUtf8(bytes)) bytes = com::Cp1252ToUtf8(bytes);
    GridOptions options;
    options.headers = true;
    options.allText = true;
    return TableFromGrid(ParseDelimited(bytes), options);
  }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<Source> OpenTextFolder(std::string folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(files::NativePath(folder), ec))
    RaiseProvider("'" + folder + "' is not a valid path. Make sure that the path name is spelled correctly and that you are connected to the server on which the file resides.");
  return std::make_unique<TextFolder>(std::move(folder));
}

}  // namespace imports::detail
