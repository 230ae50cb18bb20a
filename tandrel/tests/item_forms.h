// What the item kinds' tests share: a reply of one response, an item's forms by number (0
// add, 1 modify, 2 answer) and an item read from a record's text.
#pragma once

#include <string>

#include "fake_processor.h"
#include "tandrel/xmlBldr.h"
#include "xml/document.h"

namespace tandrel::testing {

inline std::string Rs(const std::string& rs, const std::string& records) {
  return Reply("<" + rs + " requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">" +
               records + "</" + rs + ">");
}
template <class T>
std::string Form(T& item, int which) {
  xmlBldr b;
  which == 0 ? item.XMLInsert(b) : which == 1 ? item.XMLModify(b) : item.XMLQueryRs(b);
  return b.GetXML().ToString();
}
template <class T>
com::ComPtr<T> Read(const std::string& text) {
  xml::Document doc;
  doc.LoadXml(text);
  auto item = com::MakeObject<T>();
  item->FromDom(*doc.documentElement());
  return item;
}

}  // namespace tandrel::testing
