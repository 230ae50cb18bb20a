// The scripts of a page in the source tree, for running them headless on the script host: the
// page's own scripts and the files it includes, in page order. An include named in `includes`
// (its src, for example "../provider/provider.js") is read from the file given there, one in the
// same folder as a named one ("../provider/rows.js") from beside that file; any other is read
// beside the page. Header-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace testing_support {

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where the include `src` of `page` is read from (see above).
inline std::filesystem::path IncludedFile(const std::filesystem::path& page, const std::string& src,
                                          const std::map<std::string, std::filesystem::path>& includes) {
  if (const auto named = includes.find(src); named != includes.end()) return named->second;
  const std::string folder = src.substr(0, src.find_last_of('/') + 1);
  if (!folder.empty())
    for (const auto& [name, file] : includes)
      if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
          name.find('/', folder.size()) == std::string::npos)
        return file.parent_path() / src.substr(folder.size());
  return page.parent_path() / src;
}

inline std::string PageScripts(const std::filesystem::path& page,
                               const std::map<std::string, std::filesystem::path>& includes) {
  const std::string html = ReadText(page);
  std::string code;
  static const std::regex script(R"re(<script(?: src="([^"]+)")?>([\s\S]*?)</script>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), script), end; it != end; ++it) {
    const std::string src = (*it)[1];
    if (src.empty()) {
      code += (*it)[2].str() + "\n";
    } else {
      code += ReadText(IncludedFile(page, src, includes)) + "\n";
    }
  }
  return code;
}

}  // namespace testing_support
