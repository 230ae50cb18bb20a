// Whether a loaded document's text began with an XML declaration. The tree keeps no node for
// it, where the DOM it stands for counts it as the first of the document's child nodes, so a
// reader that takes nodes by their place asks here.
#pragma once

namespace xml {

class Document;

bool HasDeclaration(const Document& document);

}  // namespace xml
