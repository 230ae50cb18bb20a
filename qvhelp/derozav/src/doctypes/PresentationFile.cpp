#include "doctypes/PresentationFile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "doctypes/Common.h"
#include "idb/Paths.h"

extern char** environ;

namespace doctypes {

Syntax SyntaxOf(const STRING& recordSyntax) {
  if (recordSyntax.CaseEquals("HTML")) return Syntax::kHtml;
  if (recordSyntax.CaseEquals("XML")) return Syntax::kXml;
  if (recordSyntax.CaseEquals("SGML")) return Syntax::kSgml;
  if (recordSyntax.CaseEquals("SUTRS")) return Syntax::kSutrs;
  return Syntax::kOther;
}

STRING CandidateName(const RESULT& result, const char* extension) {
  if (extension) return CompanionName(result, extension);
  STRING full;
  result.GetFullFileName(&full);
  return full;
}

STRING RunFilter(const STRING& program, const std::vector<std::string>& arguments) {
  const char* dir = std::getenv("TMPDIR");
  std::string temp = std::string(dir && *dir ? dir : "/tmp") + "/mpoutXXXXXX";
  const int fd = mkstemp(temp.data());  // mode 0600
  STRING text;
  if (fd < 0) return text;
  close(fd);
  std::vector<std::string> args{program.Str()};
  for (const auto& a : arguments) args.push_back(a == kTempFile ? temp : a);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, program.GetBuffer(), nullptr, nullptr, argv.data(), environ) == 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ReadText(STRING(temp), &text);
  unlink(temp.c_str());
  return text;
}

bool ReadFirstCandidate(const RESULT& result, const Candidates& candidates, STRING* text) {
  for (const char* extension : candidates) {
    const STRING name = CandidateName(result, extension);
    if (FileExists(name)) {
      ReadText(name, text);
      return true;
    }
  }
  return false;
}
}  // namespace doctypes
