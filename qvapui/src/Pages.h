// The UI library's res: pages, scripts, style sheets and pictures.
#pragma once

#include <string>
#include <string_view>

namespace web {
class ResourceRegistry;
}

namespace qvapui {

// Registers every page of the library under its res: name (names match without regard to
// case): the page script library "inc", the style sheets, the shell's pages and the pictures
// under "GIF/".
void RegisterPages(web::ResourceRegistry& registry);

// The compiled-in text of a file of pages/res ("inc.js", "toolbar.html"); empty when there
// is none. Tests load the scripts from here.
std::string_view PageSource(std::string_view file);

}  // namespace qvapui
