// The debug log of the session: every request and reply as lines of one file, opened by the
// connection's `DebugLogPath`. Secret fields (card numbers, social insurance numbers) are written
// masked to their last four characters, and the file is readable by its owner only.
#pragma once

#include <string>
#include <string_view>

namespace tandrel {

// What a new log's opening line tells of the connection: its texts as the host sent them.
struct DebugLogHeader {
  std::string companyPath, qbxmlVersion, productName, majorVersion, minorVersion;
};

// Sets the session's log path: a first path starts the file with its opening line; any change
// while a path is set ends the old file with "</TandrelLog>" and goes on in the new one without
// an opening line. A file that cannot be written leaves no log.
void SetDebugLogPath(const std::string& path, const DebugLogHeader& header = {});
// Appends one line (without the XML declarations the builder writes) when a log is set. Every
// line of the file, the opening one too, is written in the ANSI code page (Windows-1252).
void WriteDebugLine(std::string_view text);
// The text with every secret element's value masked to its last four characters.
std::string MaskSecrets(std::string_view text);

inline constexpr const char* kTandrelVersion = "5.0.0";

}  // namespace tandrel
