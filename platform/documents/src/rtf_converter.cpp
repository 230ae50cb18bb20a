// RTF to PDF through LibreOffice run headless (see rtf_converter.h). Each conversion works
// in a private folder of its own (0700) holding a copy of the input under a fixed name, so
// nothing of a caller's file name reaches the command line; LibreOffice keeps its profile in
// a private folder of this process, made on first use. Conversions take turns: one profile
// serves one LibreOffice at a time.
#include "documents/rtf_converter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "documents/process.h"

namespace documents {

namespace fs = std::filesystem;

namespace {

// File, text and session conversions all end in Convert, which checks the input, runs the office
// program under a time limit and reads the PDF back into memory. Process-wide settings sit in one
// static object, sessions and their results in another, each with its own lock. The session
// functions copy what they need out of the registry and release its lock before converting, so a
// long run does not hold up other sessions' bookkeeping. A result stays in memory until its
// session ends.
constexpr const char* kMissing =
    "RTF to PDF conversion needs LibreOffice, which is not installed: install the Debian package "
    "libreoffice-writer-nogui.";

// The first mutex guards the program and the limit and is held briefly; the second guards the
// profile path and is held for a whole run. With a single mutex, changing a setting would wait for
// the running conversion. The profile folder is removed when this static object is destroyed at
// exit.
struct Settings {
  std::mutex mutex;
  std::string program = "soffice";
  std::chrono::milliseconds limit{120000};
  std::mutex conversion;  // one LibreOffice at a time on the profile
  fs::path profile;
  ~Settings() {
    std::error_code ec;
    if (!profile.empty()) fs::remove_all(profile, ec);
  }
};

Settings& State() {
  static Settings s;
  return s;
}

// A new folder only this user can enter.
fs::path PrivateFolder(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place and creates the folder with mode 0700. On
  // failure the path comes back empty, which callers must test for.
  std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// Removes the folder and all it holds on each way out of the scope, exceptions included; an empty
// path is skipped.
struct FolderGuard {
  fs::path path;
  ~FolderGuard() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Leading blanks are allowed: for "  {\rtf1" b is 2 and the five characters from there match.
// Empty, blank or shorter text fails.
bool LooksLikeRtf(std::string_view text) {
  const auto b = text.find_first_not_of(" \t\r\n");
  return b != std::string_view::npos && text.substr(b, 5) == "{\\rtf";
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      continue;
    }
    out += c;
  }
  return out + '"';
}

// Converts the RTF bytes; the PDF's bytes, or nullopt when LibreOffice made none.
std::optional<std::string> Convert(std::string_view rtf, const PdfOptions& options) {
  Settings& st = State();
  std::string program;
  std::chrono::milliseconds limit;
  {
    // Copied under the lock, so a setting changed while this conversion waits or runs applies to
    // later ones.
    std::lock_guard lock(st.mutex);
    program = st.program;
    limit = st.limit;
  }
  // Looked up before the text is checked, so a missing converter raises even when the input is not
  // RTF.
  const auto office = FindProgram(program);
  if (!office) throw MissingConverterError(kMissing);
  if (!LooksLikeRtf(rtf)) return std::nullopt;

  // Declared before the work folder, so that folder is gone before the next conversion gets its
  // turn. Time spent waiting here does not count against the limit, which RunProgram starts
  // measuring after it has launched the program.
  std::lock_guard turn(st.conversion);
  if (st.profile.empty()) st.profile = PrivateFolder("benivo-office-profile-");
  FolderGuard work{PrivateFolder("benivo-rtf-")};
  if (st.profile.empty() || work.path.empty()) return std::nullopt;
  const fs::path input = work.path / "document.rtf";
  {
    // The inner block closes the stream, so the whole text is in the file before the program opens
    // it.
    std::ofstream out(input, std::ios::binary);
    out.write(rtf.data(), static_cast<std::streamsize>(rtf.size()));
    if (!out) return std::nullopt;
  }
  std::string filter = "pdf:writer_pdf_Export";
  if (!options.openPassword.empty())
    filter += ":{\"EncryptFile\":{\"type\":\"boolean\",\"value\":\"true\"},\"DocumentOpenPassword\":{\"type\":\"string\","
              "\"value\":" + JsonString(options.openPassword) + "}}";
  const std::vector<std::string> argv = {*office,
                                         "--headless",
                                         "--invisible",
                                         "--norestore",
                                         "--nologo",
                                         "--nodefault",
                                         "--nolockcheck",
                                         "-env:UserInstallation=file://" + st.profile.string(),
                                         "--infilter=Rich Text Format",
                                         "--convert-to",
                                         filter,
                                         "--outdir",
                                         work.path.string(),
                                         input.string()};
  const RunResult r = RunProgram(argv, limit);
  if (!r.started) throw MissingConverterError(kMissing);
  // LibreOffice names its output after the input, so document.rtf becomes document.pdf in the
  // output folder.
  const fs::path pdf = work.path / "document.pdf";
  std::error_code ec;
  // The exit code is not consulted: the PDF's presence and its first bytes decide. After a timeout
  // even an existing file is ignored, as it may be half written.
  if (r.timedOut || !fs::is_regular_file(pdf, ec)) return std::nullopt;
  std::string bytes = ReadAll(pdf);
  if (bytes.compare(0, 5, "%PDF-") != 0) return std::nullopt;
  return bytes;
}

bool WriteFile(std::string_view path, std::string_view bytes) {
  std::ofstream out(fs::path(std::string(path)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// ---- sessions and result handles ----

struct SessionState {
  PdfOptions options;
  std::vector<std::int32_t> results;
};

// One counter numbers both sessions and results, so the two never share a number: a first session
// gets 1, its first result 2, the next session 3. Counting from 1 keeps 0 free to mean failure.
struct Registry {
  std::mutex mutex;
  std::int32_t next = 1;
  std::map<std::int32_t, SessionState> sessions;
  std::map<std::int32_t, std::string> results;
};

Registry& Sessions() {
  static Registry r;
  return r;
}

}  // namespace

void SetOfficeProgram(std::string program) {
  std::lock_guard lock(State().mutex);
  // An empty name restores the default program.
  State().program = program.empty() ? std::string("soffice") : std::move(program);
}

std::string OfficeProgram() {
  std::lock_guard lock(State().mutex);
  return State().program;
}

void SetConversionTimeLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(State().mutex);
  State().limit = limit;
}

bool ConvertRtfFile(std::string_view rtfPath, std::string_view pdfPath, const PdfOptions& options) {
  std::error_code ec;
  const fs::path in{std::string(rtfPath)};
  if (!fs::is_regular_file(in, ec)) {
    // A missing tool is reported first: the caller's file is not the problem then.
    if (!FindProgram(OfficeProgram())) throw MissingConverterError(kMissing);
    return false;
  }
  auto pdf = Convert(ReadAll(in), options);
  // The target is opened after a successful conversion, so a failed one leaves an existing file
  // there untouched.
  return pdf && WriteFile(pdfPath, *pdf);
}

std::optional<std::string> ConvertRtfText(std::string_view rtf, const PdfOptions& options) { return Convert(rtf, options); }

std::int32_t RpsNewSession() {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  const std::int32_t id = r.next++;
  // Indexing the map inserts the session, with no password and no results.
  r.sessions[id];
  return id;
}

std::int32_t RpsSetBoolProp(std::int32_t session, std::int32_t property, bool value) {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  // Property 8 is a switch of the converter's own; it changes nothing in this conversion.
  return r.sessions.count(session) && property == 8 ? 1 : 0;
}

std::int32_t RpsSetTextProp(std::int32_t session, std::int32_t property, std::string_view value) {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  auto it = r.sessions.find(session);
  if (it == r.sessions.end() || property != 13) return 0;
  it->second.options.openPassword = std::string(value);
  return 1;
}

namespace {
// Returns a copy, so the conversion runs without the registry lock; a password set meanwhile
// applies to the next conversion. An unknown session gives nullopt.
std::optional<PdfOptions> OptionsOf(std::int32_t session) {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  auto it = r.sessions.find(session);
  if (it == r.sessions.end()) return std::nullopt;
  return it->second.options;
}
}  // namespace

std::int32_t RpsConvertFile(std::int32_t session, std::string_view rtfPath, std::string_view pdfPath) {
  const auto options = OptionsOf(session);
  if (!options) return 0;
  return ConvertRtfFile(rtfPath, pdfPath, *options) ? 1 : 0;
}

std::int32_t RpsConvertBuffer(std::int32_t session, std::string_view rtf, std::int32_t chars, std::int32_t& length) {
  length = 0;
  const auto options = OptionsOf(session);
  // A negative count must be stopped before the cast below, which would turn it into a huge number
  // and take the whole text. A count beyond the end is cut by substr: 100 asked of 40 gives 40.
  if (!options || chars < 0) return 0;
  auto pdf = Convert(rtf.substr(0, static_cast<std::size_t>(chars)), *options);
  if (!pdf) return 0;
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  // Looked up again because another thread may have ended the session during the conversion. The
  // PDF is then dropped, and length stays 0.
  auto it = r.sessions.find(session);
  if (it == r.sessions.end()) return 0;
  const std::int32_t handle = r.next++;
  // The size has to be read before the next line moves the string away.
  length = static_cast<std::int32_t>(pdf->size());
  r.results[handle] = std::move(*pdf);
  it->second.results.push_back(handle);
  return handle;
}

std::int32_t RpsWriteToFile(std::int32_t session, std::string_view pdfPath, std::int32_t handle, std::int32_t length) {
  std::string bytes;
  {
    Registry& r = Sessions();
    std::lock_guard lock(r.mutex);
    auto it = r.results.find(handle);
    if (!r.sessions.count(session) || it == r.results.end() || length < 0) return 0;
    // Copied so that the disk write happens outside the lock. A length past the end gives the
    // whole result.
    bytes = it->second.substr(0, static_cast<std::size_t>(length));
  }
  return WriteFile(pdfPath, bytes) ? 1 : 0;
}

void RpsHandleToStr(std::string& buffer, std::int32_t length, std::int32_t handle) {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  auto it = r.results.find(handle);
  if (it == r.results.end() || length <= 0) return;
  // The smallest of the three wins: length 10, a result of 8 bytes and a buffer of 6 copy 6.
  // Callers must size the buffer beforehand, as an empty one receives nothing.
  const std::size_t n = std::min({static_cast<std::size_t>(length), it->second.size(), buffer.size()});
  buffer.replace(0, n, it->second, 0, n);
}

void RpsEndSession(std::int32_t session) {
  Registry& r = Sessions();
  std::lock_guard lock(r.mutex);
  auto it = r.sessions.find(session);
  if (it == r.sessions.end()) return;
  // The results go first, since the list of their handles is erased with the session. Their
  // handles then count as unknown.
  for (std::int32_t h : it->second.results) r.results.erase(h);
  r.sessions.erase(it);
}

}  // namespace documents
