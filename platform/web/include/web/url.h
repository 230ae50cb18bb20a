// URLs as the control sees them: which scheme a URL names, the parts of `res://` and `file:`
// addresses, relative references, and which pages count as the program's own (the only ones
// that get window.external). `quorvane://` addresses are the host's own commands; the control
// never loads them.
#pragma once

#include <string>
#include <string_view>

namespace web {

enum class UrlScheme { None, Resource, File, Http, Https, About, Application, Other };

struct UrlParts {
  UrlScheme scheme = UrlScheme::None;
  std::string schemeName;  // lower case, without ':'
  std::string library;     // res: the library ("qvapui.dll")
  std::string name;        // res: the resource name ("blank", "GIF/CLOSE")
  std::string path;        // file: (or a plain path) the file system path, '/' separated
};

// A plain path ("/opt/app/ui/x.htm", "c:\ui\x.htm") counts as a file: URL; "%xx" escapes of
// file: URLs are decoded.
UrlParts ParseUrl(std::string_view url);

// `ref` read relative to `base`: itself when it has a scheme; "/x" from the base's library
// (res:) or root; anything else beside the base's last segment.
std::string CombineUrl(std::string_view base, std::string_view ref);

// The program's own origins: every res: URL, and file: URLs (or plain paths) inside the
// install folder once ".." and "." are resolved. Remote, about: and other pages are not.
class OriginPolicy {
 public:
  explicit OriginPolicy(std::string installFolder);
  bool IsOwnOrigin(std::string_view url) const;
  const std::string& InstallFolder() const { return folder_; }

 private:
  std::string folder_;  // normalised, without a trailing '/'
};

}  // namespace web
