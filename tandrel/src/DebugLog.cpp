#include "tandrel/DebugLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/LibraryState.h"

namespace tandrel {

namespace {

// Appends `text` and CR LF in the ANSI code page (Windows-1252), the form the log's readers
// take; the file is made 0600 when it is created. False on any failure.
bool AppendLine(const std::string& path, std::string_view text, bool truncate) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0600);
  if (fd < 0) return false;
  std::string line = com::Utf8ToCp1252(text);
  line += "\r\n";
  bool ok = true;
  for (std::size_t done = 0; ok && done < line.size();) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

std::string RemoveDeclarations(std::string_view text) {
  static const std::array<std::string, 12> kRemoved = [] {
    std::array<std::string, 12> r{"<?xml version=\"1.0\" ?>"};
    const char* versions[] = {"1.0", "1.1", "2.0", "CA2.0", "CA3.0", "2.1", "3.0", "4.0", "4.1", "5.0", "6.0"};
    for (std::size_t i = 0; i < 11; ++i)
      r[i + 1] = std::string("<?qbxml version=\"") + versions[i] + "\"?>";
    return r;
  }();
  std::string out(text);
  for (const auto& removed : kRemoved)
    for (auto at = out.find(removed); at != std::string::npos; at = out.find(removed, at)) out.erase(at, removed.size());
  return out;
}

// The opening line's texts go in as they are. A path here may hold a quote or an angle
// bracket, which would end the attribute or the element: those three are written as entities.
std::string AttributeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"') out += "&quot;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string MaskSecrets(std::string_view text) {
  static constexpr std::string_view kSecrets[] = {"CreditCardNumber", "SSN", "SIN", "NiNumber"};
  std::string out(text);
  for (auto secret : kSecrets) {
    const std::string open = "<" + std::string(secret) + ">", close = "</" + std::string(secret) + ">";
    for (auto at = out.find(open); at != std::string::npos; at = out.find(open, at)) {
      const auto start = at + open.size();
      const auto end = out.find(close, start);
      if (end == std::string::npos) break;
      if (end - start > 4) out.replace(start, end - start - 4, end - start - 4, 'x');
      at = end + close.size();
    }
  }
  return out;
}

void WriteDebugLine(std::string_view text) {
  const std::string& path = State().session.debugLogPath;
  if (path.empty()) return;
  AppendLine(path, MaskSecrets(RemoveDeclarations(text)), false);  // a lost line is not an error
}

void SetDebugLogPath(const std::string& path, const DebugLogHeader& header) {
  auto& session = State().session;
  if (!session.debugLogPath.empty()) {
    session.debugLogPath = AppendLine(session.debugLogPath, "</TandrelLog>", false) ? path : std::string();
    return;
  }
  if (path.empty()) return;
  std::string company = header.companyPath;
  for (char& c : company)
    if (c == '&') c = '+';
  const std::string opening = "<TandrelLog CompanyPath=\"" + AttributeText(company) + "\" qbXMLVersion=\"" +
                              AttributeText(header.qbxmlVersion) + "\" ProductName=\"" +
                              AttributeText(header.productName) + "\" MajorVersion=\"" +
                              AttributeText(header.majorVersion) + "\" MinorVersion = \"" +
                              AttributeText(header.minorVersion) + "\" TandrelVersion=\"" + kTandrelVersion + "\">";
  session.debugLogPath = AppendLine(path, opening, true) ? path : std::string();
}

}  // namespace tandrel
