// The editors' page elements: each editor library serves the page-control script, the
// surface's script and style sheet and its element under res://<library>/ and registers the
// element for its ProgID.
#pragma once

#include <string_view>

namespace editors {

// Serves res://<library>/pagecontrol.js, <tag>.js and editor.css and registers `tag` as the
// element of `progId`; `mail`: the letter editor's element (keys, clicks, links, picture).
void RegisterEditorElement(std::string_view library, std::string_view progId, std::string_view tag, bool mail = false);

}  // namespace editors
