// Serving a source file as a connection (see served_source.h): the copy is made in one
// transaction, every value bound as a parameter.
#include "imports/served_source.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>

#include "ado/catalog.h"
#include "ado/command.h"
#include "ado/connection.h"
#include "ado/connection_values.h"
#include "com/strings.h"
#include "errors.h"
#include "files/path.h"
#include "imports/source.h"

namespace imports {

namespace {

// The Jet type word a column of the source gets in the copy.
std::string JetType(const ado::ClientColumn& c) {
  switch (c.type) {
    case ado::adBoolean: return "YESNO";
    case ado::adUnsignedTinyInt: return "BYTE";
    case ado::adSmallInt: return "SHORT";
    case ado::adInteger: return "LONG";
    case ado::adCurrency: return "CURRENCY";
    case ado::adSingle: return "SINGLE";
    case ado::adDouble: return "DOUBLE";
    case ado::adDate: return "DATETIME";
    case ado::adLongVarWChar: return "MEMO";
    case ado::adLongVarBinary: return "LONGBINARY";
    default: return c.definedSize > 255 ? "MEMO" : "TEXT(255)";
  }
}

// Names go into brackets; a "]" in a file's header cannot be written there (nor named by a
// statement), so it becomes ")" in the copy.
std::string Bracketed(std::string name) {
  for (auto& ch : name)
    if (ch == ']') ch = ')';
  return "[" + name + "]";
}

// A text file's table as Jet's text driver names it: "people.csv" is "people#csv" (a dot in
// a name would read as a qualifier).
std::string TableName(std::string name) {
  for (auto& ch : name)
    if (ch == '.') ch = '#';
  return name;
}

bool IsDocumentFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[16] = {};
  in.read(head, sizeof head);
  return in.gcount() == sizeof head && std::string_view(head, sizeof head) == std::string_view("SQLite format 3\0", 16);
}

// A copy's folder is "benivo-import-<process>-XXXXXX", so that a copy whose program ended can be
// told from one in use.
constexpr std::string_view kCopyPrefix = "benivo-import-";

std::filesystem::path PrivateFolder() {
  ServedSource::RemoveLeftCopies();
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(kCopyPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) detail::RaiseProvider("Could not make a temporary folder for the import source.");
  return pattern;  // mkdtemp makes it 0700
}

void CopyTable(ado::Connection& cn, const std::string& name, TableData data) {
  com::Variant affected;
  std::string create = "CREATE TABLE " + Bracketed(name) + " (";
  for (std::size_t c = 0; c < data.columns.size(); ++c)
    create += (c ? ", " : "") + Bracketed(data.columns[c].name) + " " + JetType(data.columns[c]);
  cn.Execute(create + ")", affected, com::Variant(std::int32_t{ado::adExecuteNoRecords}));
  if (data.columns.empty() || data.rows() == 0) return;
  auto cmd = com::MakeObject<ado::Command>();
  cmd->SetActiveConnection(com::Variant(static_cast<com::IDispatch*>(&cn)));
  std::string insert = "INSERT INTO " + Bracketed(name) + " VALUES (";
  auto params = cmd->GetParameters();
  for (std::size_t c = 0; c < data.columns.size(); ++c) {
    insert += c ? ", ?" : "?";
    params->Append(com::Variant(cmd->CreateParameter(
        com::Variant("p" + std::to_string(c)), com::Variant(std::int32_t{data.columns[c].type}),
        com::Variant(std::int32_t{ado::adParamInput}), com::Variant(data.columns[c].definedSize), com::Variant::Null())));
  }
  cmd->SetCommandText(insert + ")");
  const std::size_t width = data.columns.size();
  for (std::size_t r = 0; r < data.rows(); ++r) {
    for (std::size_t c = 0; c < width; ++c)
      params->Item(com::Variant(static_cast<std::int32_t>(c)))->SetValue(data.cells[r * width + c]);
    cmd->Execute(affected, com::Missing(), com::Variant(std::int32_t{ado::adExecuteNoRecords}));
  }
}

}  // namespace

bool ServedSource::NeedsServing(std::string_view connectionString) {
  if (ado::ConnectionStringValue(connectionString, "Extended Properties")) return true;
  const std::string provider = ado::ConnectionStringValue(connectionString, "Provider").value_or("");
  if (!com::EqualsNoCase(provider, "Microsoft.Jet.OLEDB.4.0") && !com::EqualsNoCase(provider, "Microsoft.ACE.OLEDB.12.0"))
    return false;
  const auto path = files::NativePath(ado::ConnectionStringValue(connectionString, "Data Source").value_or(""));
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && !IsDocumentFile(path);
}

void ServedSource::RemoveLeftCopies() {
  std::error_code ec;
  const auto temp = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kCopyPrefix, 0) != 0) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    // "<process>-XXXXXX" after the prefix; a folder of the earlier form ("XXXXXX" alone) has no
    // owner to ask and goes once it is a day old.
    const std::string rest = name.substr(kCopyPrefix.size());
    const std::size_t dash = rest.find('-');
    bool ended = false;
    if (dash != std::string::npos && dash > 0 && dash <= 9 && rest.find_first_not_of("0123456789") == dash) {
      const pid_t owner = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
      ended = owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
    } else {
      ended = std::time(nullptr) - st.st_mtime > 24 * 60 * 60;
    }
    if (!ended) continue;
    std::error_code removed;
    std::filesystem::remove_all(it->path(), removed);  // one that cannot go is tried at the next start
  }
}

ServedSource::ServedSource(std::string_view connectionString) {
  auto source = OpenSource(connectionString);
  folder_ = PrivateFolder();
  file_ = folder_ / "source.bds";
  try {
    const std::string jet = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_.string();
    com::MakeObject<ado::Catalog>()->Create(jet)->Close();
    writer_ = com::MakeObject<ado::Connection>();
    writer_->Open(jet, std::string(), std::string(), std::int32_t{-1});
    writer_->BeginTrans();
    for (const auto& entry : source->Catalog())
      if (entry.type == "TABLE") CopyTable(*writer_, TableName(entry.name), source->Read(entry.name));
    writer_->CommitTrans();
  } catch (...) {
    if (writer_) writer_->Close();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    throw;
  }
}

ServedSource::~ServedSource() {
  try {
    writer_->Close();
  } catch (...) {
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::string ServedSource::ConnectionString() const {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Mode=1;Data Source=" + file_.string();
}

void ServedSource::EnsureIndex(const std::string& table, const std::string& column) {
  if (!indexed_.emplace(com::AsciiLower(TableName(table)), com::AsciiLower(column)).second) return;
  try {
    com::Variant affected;
    const std::string name = "ix" + std::to_string(indexed_.size());
    writer_->Execute("CREATE INDEX " + name + " ON " + Bracketed(TableName(table)) + " (" + Bracketed(column) + ")", affected,
                     com::Variant(std::int32_t{ado::adExecuteNoRecords}));
  } catch (const com::ComError&) {
    // No such table or column: the statement that reads it says so.
  }
}

}  // namespace imports
