// Parsing, joining and the platform form of paths.
#include "Path.h"

#include <cctype>

#include "Common.h"
#include "MFileSystemLib.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"

namespace qvfsl {
namespace {

// Sorts a path text into a URL, share, drive path or local path and answers questions about it
// from the flags, separators and segments that result. Parse fills this state and sets parsed_
// last; Check and CheckSegments guard members that depend on it. RootPath scans the stored text of
// a path that is not local, while Name, RelativePath and GetPlatformPath work from segments_.
// Joining builds a new text, and the object forms parse that text into a separate Path, leaving
// this one unchanged.
std::string Trim(const std::string& s) {
  // Spaces alone are cut, so a tab stays. A text of nothing but spaces gives an empty string.
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool StartsNoCase(const std::string& s, std::string_view prefix) {
  return s.size() >= prefix.size() && com::EqualsNoCase(std::string_view(s).substr(0, prefix.size()), prefix);
}

std::string Lower(std::string s) {
  // The cast matters for UTF-8 bytes above 127: a negative char passed to tolower is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void ReplaceAll(std::string& s, char from, char to) {
  for (char& c : s) if (c == from) c = to;
}

// Empty pieces are kept and there is at least one piece: "a//b" gives "a", "", "b", and an empty
// text gives one empty string.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const auto at = s.find(sep, start);
    if (at == std::string::npos) { out.push_back(s.substr(start)); return out; }
    out.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

const com::DispatchTable& Path::Table() const {
  static const auto table = com::DispatchTable::Build<Path>("Path")
      .Get("FullPath", &Path::FullPath)
      .Get("Name", &Path::Name)
      .Get("Extension", &Path::Extension)
      .Get("DirectorySeparator", &Path::DirectorySeparator)
      .Get("AltDirectorySeparator", &Path::AltDirectorySeparator)
      .Get("InvalidPathChars", &Path::InvalidPathChars)
      .Get("VolumeSeparator", &Path::VolumeSeparator)
      .Get("SegmentCount", &Path::SegmentCount)
      .Get("Segments", &Path::Segment)
      .Get("PathIsUrl", &Path::PathIsUrl)
      .Get("PathIsLogical", &Path::PathIsLogical)
      .Get("PathIsNetShare", &Path::PathIsNetShare)
      .Get("PathIsRoot", &Path::PathIsRoot)
      .Get("Protocol", &Path::Protocol)
      .Get("Object", &Path::Object)
      .Get("RootPath", &Path::RootPath)
      .Get("RootPathObject", &Path::RootPathObject)
      .Get("Parent", &Path::Parent)
      .Get("RelativePath", &Path::RelativePath)
      .Method("GetPlatformPath", &Path::GetPlatformPath)
      .Method("ConvertUrlToPath", &Path::ConvertUrlToPath)
      .Method("LogicalPathToUnc", &Path::LogicalPathToUnc)
      .Method("ConcatPath", &Path::ConcatPath)
      .Method("ConcatPlatformPath", &Path::ConcatPlatformPath)
      .Method("ConcatPathObject", &Path::ConcatPathObject)
      .Method("ConcatPlatformPathObject", &Path::ConcatPlatformPathObject)
      .Done();
  return table;
}

com::ComPtr<Path> Path::New(const std::string& text) {
  auto p = com::MakeObject<Path>();
  p->Parse(text);
  return p;
}

void Path::Check() const {
  if (!parsed_) RaiseInvalidArgument();
}

void Path::Parse(const std::string& input) {
  // Reset before anything can raise, so a failed parse leaves the object unparsed instead of
  // showing parts of its former path.
  parsed_ = hasSegments_ = false;
  segments_.clear();
  fullPath_.clear();
  protocol_.clear();
  isUrl_ = isLogical_ = isNetShare_ = isLocal_ = false;
  sep_ = "\\";
  altSep_ = "/";

  std::string text = Trim(input);
  // The longer prefix is tested first because the shorter one matches it too. `\\?\UNC\srv\share`
  // becomes `\\srv\share`, and `\\?\C:\a` becomes `C:\a`.
  if (StartsNoCase(text, "\\\\?\\UNC\\")) text = "\\\\" + text.substr(8);
  else if (StartsNoCase(text, "\\\\?\\")) text = text.substr(4);

  // FullPath keeps the caller's separators, except on this system's own paths, whose answers
  // all use "/".
  std::string full = text;
  std::size_t start = 0;
  const auto scheme = text.find("://");
  if (scheme != std::string::npos) {
    isUrl_ = true;
    sep_ = "/";
    altSep_ = "\\";
    protocol_ = Lower(text.substr(0, text.find(':')));
    if (protocol_ == "file") {
      if (text.find(':', 7) != std::string::npos) isLogical_ = true;
      else isNetShare_ = true;
    }
    start = scheme + 3;
    // Only the working text is changed, so it can be split on one separator; `full` was copied
    // earlier and keeps the caller's form.
    ReplaceAll(text, '\\', '/');
  } else if (text.size() >= 4 && text[0] == '\\' && text[1] == '\\' && text.find('\\', 3) != std::string::npos) {
    // A share needs a backslash at index 3 or later, after the server name: `\\srv\share`
    // qualifies, while `\\srv` alone ends in the refusal below.
    isNetShare_ = true;
    ReplaceAll(text, '/', '\\');
  } else if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':') {
    isLogical_ = true;
    ReplaceAll(text, '/', '\\');
  } else if (!text.empty() && text[0] == '/') {
    // A path of this system: rooted at "/", either separator between segments, answered
    // with "/".
    isLogical_ = isLocal_ = true;
    sep_ = "/";
    altSep_ = "\\";
    ReplaceAll(text, '\\', '/');
    full = text;
  } else {
    RaiseInvalidArgument();
  }
  fullPath_ = full;

  std::string body = text;
  // One trailing separator is dropped so that it adds no empty last segment: `C:\a\` gives "C:"
  // and "a".
  if (!body.empty() && (body.back() == '/' || body.back() == '\\')) body.pop_back();
  std::size_t i = start;
  while (i < body.size() && (body[i] == '/' || body[i] == '\\')) ++i;
  if (isLocal_) {
    // The root counts as an empty segment: "/usr/lib" has the three segments "", "usr" and "lib",
    // and "/" has one, whose name is empty.
    segments_.push_back("");  // the root
    if (i < body.size())
      for (auto& s : Split(body.substr(i), '/')) segments_.push_back(std::move(s));
    hasSegments_ = true;
  } else if (i < body.size()) {
    segments_ = Split(body.substr(i), sep_[0]);
    hasSegments_ = true;
  }
  parsed_ = true;
}

std::string Path::Name() const {
  CheckSegments();
  return segments_.back();
}

std::string Path::Extension() const {
  const std::string name = Name();
  // The last dot decides and stays in the answer: "a.tar.gz" gives ".gz", ".profile" gives the
  // whole name, and "a." gives ".".
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Guards the members that index segments_ or take its last element, which would be undefined on an
// empty list. A parsed path without segments raises 13, an unparsed one the invalid-argument
// error.
void Path::CheckSegments() const {
  Check();
  if (!hasSegments_) RaiseRuntimeError(13);
}

std::int32_t Path::SegmentCount() const {
  CheckSegments();
  return static_cast<std::int32_t>(segments_.size());
}

std::string Path::Segment(std::int32_t index) const {
  CheckSegments();
  // Indexes count from 0, and for a local path 0 is the empty root segment.
  if (index < 0 || index >= static_cast<std::int32_t>(segments_.size())) RaiseRuntimeError(9);
  return segments_[index];
}

std::string Path::RelativePath() const {
  CheckSegments();
  // A share's root takes up two segments, server and share, and other roots one: `\\srv\sh\a` and
  // `C:\a` both give `\a`. With nothing left, the answer is the separator alone, which PathIsRoot
  // relies on.
  const std::size_t skip = isNetShare_ ? 2 : 1;
  std::string out;
  for (std::size_t i = skip; i < segments_.size(); ++i) out += sep_ + segments_[i];
  return out.empty() ? sep_ : out;
}

bool Path::PathIsRoot() const {
  const std::string r = RelativePath();
  return r == "/" || r == "\\" || r.empty();
}

std::string Path::RootPath() const {
  Check();
  if (isLocal_) return "/";
  bool first = false, second = false, afterSep = false;
  std::size_t i = 0;
  if (isUrl_) i = fullPath_.find("://") + 4;
  for (; i < fullPath_.size(); ++i) {
    const char c = fullPath_[i];
    if (c == '/' || c == '\\') {
      if (first && !isNetShare_) return fullPath_.substr(0, i);
      if (second && isNetShare_) return fullPath_.substr(0, i);
      if (isUrl_ && !afterSep) return fullPath_.substr(0, i);
      // A drive keeps its separator, since `C:` without one means the current folder on that
      // drive.
      if (isLogical_) return fullPath_.substr(0, i + 1);
      afterSep = true;
    } else {
      if (afterSep) {
        if (!first) first = true;
        else if (!second) second = true;
      }
      afterSep = false;
    }
  }
  return fullPath_;
}

com::ComPtr<com::IDispatch> Path::RootPathObject() const { return New(RootPath()); }

com::ComPtr<Path> Path::ParentPath() const {
  const std::string parent = ParentFromPath(fullPath_);
  // A path without a parent answers a null pointer, so callers must test the result before using
  // it.
  if (parent.empty()) return {};
  return New(parent);
}

com::ComPtr<com::IDispatch> Path::Parent() const {
  Check();
  return ParentPath();
}

std::string Path::GetPlatformPath() const {
  CheckSegments();
  std::string out;
  if (isLocal_) {
    // Starts at 1 to pass over the empty root segment; "/" has no other, so the loop adds nothing
    // and the root is given back explicitly.
    for (std::size_t i = 1; i < segments_.size(); ++i) out += "/" + segments_[i];
    return out.empty() ? "/" : out;
  }
  // One call set (UTF-8), so no long-path prefixes.
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (i == 0) {
      // Puts back the two leading backslashes that parsing stepped over.
      if (isNetShare_) out = "\\\\" + segments_[0];
      else if (!isUrl_) out = segments_[0];
    } else {
      out += sep_ + segments_[i];
    }
  }
  // A lone drive was split to "C:" and gets its separator back, giving `C:\`.
  if (isLogical_ && !out.empty() && out.back() == ':') out += sep_;
  if (isUrl_) {
    if (out.empty()) out = sep_;
    out = CanonicalizeUrl(out);
  }
  return out;
}

std::string Path::ConvertUrlToPath() const {
  Check();
  if (isUrl_ && protocol_ == "file") return GetPlatformPath();
  return fullPath_;
}

// No network drives are mapped here: a share stays as it is, a drive path has no connection
// behind it (error 2250, "This network connection does not exist").
std::string Path::LogicalPathToUnc(const std::string& fullPath) const {
  Check();
  // The argument is parsed on its own; nothing of this object's path enters the answer.
  auto other = New(fullPath);
  if (other->PathIsNetShare()) return other->FullPath();
  if (other->IsLocal()) return other->FullPath();
  RaiseApiError(2250, "Path");
}

std::vector<std::string> Path::SegmentsOf(const com::ParamArray& segments) {
  // The first argument is always looked at: without one there is nothing to join.
  if (segments.empty()) RaiseRuntimeError(9);
  std::vector<std::string> out;
  // When the first argument is an array, its items are the segments and later arguments are not
  // looked at.
  if (segments[0].IsArray()) {
    for (const com::Variant& v : segments[0].RawArray()->items()) out.push_back(v.ToString());
    return out;
  }
  out.reserve(segments.size());
  for (std::size_t i = 0; i < segments.size(); ++i) out.push_back(segments[i].ToString());
  return out;
}

// Joins as text: separators are unified and empty names dropped, so `C:\a\` with "/b//c/" gives
// `C:\a\b\c`. Names such as ".." are appended as they stand, not resolved.
std::string Path::Concat(bool platform, const std::vector<std::string>& segments) const {
  std::string base = platform ? GetPlatformPath() : fullPath_;
  // Each name below brings its own separator, so one at the end of the base would be doubled.
  if (!base.empty() && (base.back() == sep_[0] || base.back() == altSep_[0])) base.pop_back();
  for (std::string s : segments) {
    s = Trim(s);
    ReplaceAll(s, altSep_[0], sep_[0]);
    if (s.empty()) continue;
    for (const std::string& name : Split(s, sep_[0]))
      if (!name.empty()) base += sep_ + name;
  }
  return base;
}

com::ComPtr<Path> Path::ConcatObject(bool platform, const std::vector<std::string>& segments) const {
  // The joined text goes through Parse again, so the new object's kind and separators come from
  // that text and are not copied from this path.
  return New(Concat(platform, segments));
}

std::string Path::ConcatPath(const com::ParamArray& segments) const {
  return Concat(false, SegmentsOf(segments));
}
std::string Path::ConcatPlatformPath(const com::ParamArray& segments) const {
  return Concat(true, SegmentsOf(segments));
}
com::ComPtr<com::IDispatch> Path::ConcatPathObject(const com::ParamArray& segments) const {
  return ConcatObject(false, SegmentsOf(segments));
}
com::ComPtr<com::IDispatch> Path::ConcatPlatformPathObject(const com::ParamArray& segments) const {
  return ConcatObject(true, SegmentsOf(segments));
}

}  // namespace qvfsl
