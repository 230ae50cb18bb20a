// Presentation files stored beside a record's file, one per record syntax, and the filter
// program that makes one on demand.
#pragma once

#include <string>
#include <vector>

#include "idb/Record.h"
#include "idb/String.h"

namespace doctypes {

enum class Syntax { kHtml, kXml, kSgml, kSutrs, kOther };
// "HTML", "XML", "SGML" or "SUTRS", case aside; anything else is kOther.
Syntax SyntaxOf(const STRING& recordSyntax);

// The extensions tried for one syntax, in order; null stands for the record's own file.
using Candidates = std::vector<const char*>;

// The name of candidate i: the record's stem followed by the extension, or its own file.
STRING CandidateName(const RESULT& result, const char* extension);

// Runs program with the arguments (kTempFile stands for a new temporary file "mpout…" made for
// the run), each passed as it is and no command interpreter involved; waits for it, then reads the
// file and removes it. The text is empty when the program made nothing.
inline constexpr const char* kTempFile = "\x01";
STRING RunFilter(const STRING& program, const std::vector<std::string>& arguments);

// The first candidate that exists, read whole; false when none does.
bool ReadFirstCandidate(const RESULT& result, const Candidates& candidates, STRING* text);
}  // namespace doctypes
