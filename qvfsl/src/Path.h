// The library's parsed path: local paths rooted at "/", drive-letter paths, network shares
// and URLs. Parsed once, read-only afterwards; it never touches the file system.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"

namespace qvfsl {

class Path : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Path"; }

  // A new path parsed from the text; error 5 for a text that is no path.
  static com::ComPtr<Path> New(const std::string& text);
  void Parse(const std::string& text);

  std::string FullPath() const { return fullPath_; }
  std::string Name() const;
  std::string Extension() const;
  std::string DirectorySeparator() const { return sep_; }
  std::string AltDirectorySeparator() const { return altSep_; }
  std::string InvalidPathChars() const { return "\\/:*?\"<>|"; }
  std::string VolumeSeparator() const { return ":"; }
  std::int32_t SegmentCount() const;
  std::string Segment(std::int32_t index) const;
  const std::vector<std::string>& SegmentList() const { return segments_; }
  bool PathIsUrl() const { Check(); return isUrl_; }
  bool PathIsLogical() const { Check(); return isLogical_; }
  bool PathIsNetShare() const { Check(); return isNetShare_; }
  // A path rooted at "/" (a local path of this system).
  bool IsLocal() const { return isLocal_; }
  bool PathIsRoot() const;
  std::string Protocol() const { Check(); return protocol_; }
  com::ComPtr<com::IDispatch> Object() { return com::ComPtr<com::IDispatch>(this); }
  std::string RootPath() const;
  com::ComPtr<com::IDispatch> RootPathObject() const;
  com::ComPtr<com::IDispatch> Parent() const;
  com::ComPtr<Path> ParentPath() const;
  std::string RelativePath() const;
  std::string GetPlatformPath() const;
  std::string ConvertUrlToPath() const;
  std::string LogicalPathToUnc(const std::string& fullPath) const;
  // The Concat family: any number of segments as arguments, or one array of them.
  std::string ConcatPath(const com::ParamArray& segments) const;
  std::string ConcatPlatformPath(const com::ParamArray& segments) const;
  com::ComPtr<com::IDispatch> ConcatPathObject(const com::ParamArray& segments) const;
  com::ComPtr<com::IDispatch> ConcatPlatformPathObject(const com::ParamArray& segments) const;
  // The worker, for the library's own callers.
  std::string Concat(bool platform, const std::vector<std::string>& segments) const;
  com::ComPtr<Path> ConcatObject(bool platform, const std::vector<std::string>& segments) const;

 private:
  void Check() const;
  void CheckSegments() const;
  static std::vector<std::string> SegmentsOf(const com::ParamArray& segments);

  bool parsed_ = false;
  bool hasSegments_ = false;
  std::vector<std::string> segments_;
  std::string fullPath_;
  bool isUrl_ = false, isLogical_ = false, isNetShare_ = false, isLocal_ = false;
  std::string protocol_;
  std::string sep_ = "\\", altSep_ = "/";
};

}  // namespace qvfsl
