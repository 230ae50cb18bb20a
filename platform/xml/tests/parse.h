// The tests' way to make a document from text, failing the test when it does not parse.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "xml/document.h"

inline com::ComPtr<xml::Document> Parse(const std::string& text) {
  auto doc = com::MakeObject<xml::Document>();
  EXPECT_TRUE(doc->LoadXml(text)) << doc->LastError().reason;
  return doc;
}
