// A small list over the package's classes for the object base's tests: an element with a
// name, an active flag and a parent, whose writers follow the rules every list class keeps,
// and a list of them that can be made the master.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcList.h"
#include "tandrel/xmlBldr.h"

namespace tandrel::testing {

inline constexpr ListTraits kTestClassTraits{"TestClass", 10, 13, true, true};

class TestClass : public qcListObject {
 public:
  const ListTraits& Traits() const override { return kTestClassTraits; }
  bool IsActive() const { return isActive_; }
  void SetIsActive(bool value) {
    MarkModified(0);
    isActive_ = value;
  }
  // Refused by the check: a name longer than 31 characters.
  void SetLongName(const std::string& name) { SetName(name); }

  std::int32_t XMLInsert(xmlBldr& b) override {
    b.CreateElement("Name", Name());
    b.CreateElement("IsActive", BoolToXml(isActive_));
    std::string tag;
    ParentRef()->XMLInsert(b, tag);
    return 0;
  }
  std::int32_t XMLModify(xmlBldr& b) override {
    WriteIdentity(b);
    b.CreateElement("Name", Name());
    b.CreateElement("IsActive", BoolToXml(isActive_));
    return 0;
  }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override {
    if (name != "IsActive") return false;
    isActive_ = field.text() == "true";
    return true;
  }
  void CheckFields() override {
    if (Name().size() > 31) Errors()->Add(static_cast<std::int32_t>(0x800403F1u), "Name", "Name is too long");
  }

 private:
  bool isActive_ = true;
};

class TestClasses : public ListCollection<TestClass> {
 public:
  TestClasses() : ListCollection<TestClass>(kTestClassTraits) {}
  com::ComPtr<TestClass> Add(const std::string& name, const std::string& parent = {}) {
    auto element = com::MakeObject<TestClass>();
    element->SetName(name);
    if (!parent.empty()) element->SetParent(parent);
    AddNew(element);
    return element;
  }
};

// A session at qbXML 6.0 (US) whose requests go to `processor`, with `company` as its company.
inline void OpenCannedSession(const com::ComPtr<com::IDispatch>& processor,
                              const com::ComPtr<com::IDispatch>& company = nullptr) {
  auto& s = State().session;
  s.qbxmlVersion = "6.0";
  s.versionNumber = 60000;
  s.processor = processor;
  s.ticket = "T-1";
  s.company = company;
}

// A reply message around the responses' text.
inline std::string Reply(const std::string& responses) {
  return "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>" + responses + "</QBXMLMsgsRs></QBXML>";
}

// An accepted add or modify answer: response `rs` for request `id`, holding a `kind`Ret with
// its ListID, EditSequence 9 and name.
inline std::string AcceptedName(const std::string& rs, int id, const std::string& kind, const std::string& listID,
                                const std::string& name) {
  return "<" + rs + " requestID=\"" + std::to_string(id) +
         "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"><" + kind + "Ret><ListID>" + listID +
         "</ListID><EditSequence>9</EditSequence><Name>" + name + "</Name></" + kind + "Ret></" + rs + ">";
}

// The requests of a message the processor was sent, without the envelope.
inline std::string MessageBody(const std::string& sent) {
  const std::string marker = "<QBXMLMsgsRq onError = \"continueOnError\">";
  const auto open = sent.find(marker) + marker.size();
  return sent.substr(open, sent.find("</QBXMLMsgsRq>") - open);
}

// A class record as the package returns it, with `extra` children at its end.
inline std::string ClassRet(const std::string& id, const std::string& name, const std::string& extra = {}) {
  return "<ClassRet><ListID>" + id + "</ListID><TimeCreated>2026-01-02T10:00:00</TimeCreated><EditSequence>" + id +
         "-7</EditSequence><Name>" + name + "</Name><FullName>" + name + "</FullName><IsActive>true</IsActive>" + extra +
         "</ClassRet>";
}

// An element of class `T` read from a record's text.
template <class T>
com::ComPtr<T> Loaded(const std::string& text) {
  auto element = com::MakeObject<T>();
  xml::Document doc;
  doc.LoadXml(text);
  element->FromDom(*doc.documentElement());
  return element;
}

// The element's add body, or its answer form.
template <class T>
std::string Written(T& element, bool answerForm = false) {
  xmlBldr b;
  answerForm ? element.XMLQueryRs(b) : element.XMLInsert(b);
  return b.GetXML().ToString();
}

// The number of the error `f` raises; 0 when it raises none.
inline std::uint32_t RaisedNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    return static_cast<std::uint32_t>(e.number());
  }
  return 0;
}

// The error `f` raises as "number source: description" (the number in hexadecimal); "none"
// when it raises none.
inline std::string RaisedText(const std::function<void()>& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    char number[16];
    std::snprintf(number, sizeof number, "%08X", static_cast<std::uint32_t>(e.number()));
    return std::string(number) + " " + e.source() + ": " + e.description();
  }
  return "none";
}

}  // namespace tandrel::testing
