// Registration of the layer's automation classes under the ProgIDs that pages and modules
// create: the DOM documents of MSXML 3.0 and 4.0 and the XML HTTP request objects.
#pragma once

namespace com {
class ClassRegistry;
}

namespace xml {

void RegisterXmlClasses(com::ClassRegistry& registry);

}  // namespace xml
