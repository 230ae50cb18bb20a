// The record tracer: per traced destination record (xTraceRecord, keyed by identifier ";"
// description), the source rows that fed it (xTraceSource, keyed the same way) with their
// warnings, errors, trace lines and elements. GetXml gives the record log:
//   <records><record id description haswarnings haserrors><identifier/><sources><source id
//   description><identifier/><warnings/><errors/><trace/><elements/></source></sources>
//   </record></records>
// with every value escaped for its place (attributes, CDATA sections), so a hostile value
// reads back as itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"

namespace tarvex {

// The identifier and description of a trace, as a table's or a source's xTrace gives them.
struct TraceKey {
  std::string identifier, description;
};

class xTraceSource : public com::FieldObject<xTraceSource> {
 public:
  std::int32_t Id = 0;
  std::string Identifier, Description;
  std::int32_t ReferenceCount = 0;
  com::Variant SourceObject, TableObject;  // the xSource and xTable of the latest table trace

  void AddTrace(const std::string& msg) { AppendLine(trace_, msg); }
  void AddWarning(const std::string& msg) { AppendLine(warnings_, msg); }
  void AddError(const std::string& msg) { AppendLine(errors_, msg); }
  void OpenElement(const std::string& nodename, const std::string& key);
  void TraceElement(const std::string& msg);
  void CloseElement();
  void CreateElement(const std::string& nodename, const std::string& key, const std::string& msg);
  std::string GetXml() const;
  // The identifier, warnings, errors, trace and elements sections of GetXml.
  std::string Sections() const;
  // Empties the trace, warnings and errors texts; the elements stay.
  void ClearLines() { trace_.clear(), warnings_.clear(), errors_.clear(); }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.xTraceSource"; }

 private:
  static void AppendLine(std::string& text, const std::string& msg);
  // The element opened last, written whole when it closes so that its content is escaped as
  // one text.
  std::string Element() const;

  std::string trace_, warnings_, errors_, elements_;
  std::string openElement_, openKey_, elementText_;
  bool elementOpen_ = false;
};

// A traced record of its own, without sources: its lines and elements are kept as a source's
// are, and GetXmlNode writes them in a <record> element. Clients reach it by name only.
class TraceRecord : public com::FieldObject<TraceRecord> {
 public:
  TraceRecord();
  std::int32_t Id() const { return texts_->Id; }
  void SetId(std::int32_t id) { texts_->Id = id; }
  std::string Identifier() const { return texts_->Identifier; }
  void SetIdentifier(const std::string& identifier) { texts_->Identifier = identifier; }
  bool HasWarnings = false, HasErrors = false;

  // Starts the record again under `identifier` and `id`: no flags, no lines; the elements stay.
  void BeginTracing(const std::string& identifier, std::int32_t id);
  void AddTrace(const std::string& msg) { texts_->AddTrace(msg); }
  void AddWarning(const std::string& msg);
  void AddError(const std::string& msg);
  void OpenElement(const std::string& nodename, const std::string& key) { texts_->OpenElement(nodename, key); }
  // Each piece of an element's text is a line of its own.
  void TraceElement(const std::string& msg) { texts_->TraceElement(msg + "\r\n"); }
  void CloseElement() { texts_->CloseElement(); }
  std::string GetXmlNode() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.TraceRecord"; }

 private:
  com::ComPtr<xTraceSource> texts_;
};

class xTraceSources : public com::Object {
 public:
  xTraceSources();
  // The source of this identifier and description, made (with the next id) when missing.
  xTraceSource& CreateSource(const std::string& identifier, const std::string& description);
  // The same for callers by name: the xSource's own trace names it; it then holds the source
  // and the xTable.
  com::ComPtr<xTraceSource> CreateSourceMember(const com::Variant& source, const com::Variant& table);
  com::ComPtr<xTraceSource> Add(const std::string& identifier, const std::string& description);
  xTraceSource* Last() const;
  std::size_t Count() const { return items_->Count(); }
  std::int32_t CountMember() const { return static_cast<std::int32_t>(items_->Count()); }
  // By position (from 1) or key; a missing one raises.
  com::Variant ItemMember(const com::Variant& index) const { return items_->Lookup(index); }
  void RemoveMember(const com::Variant& index) { items_->RemoveMember(index); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  bool IsValid() const;
  std::string GetXml() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.xTraceSources"; }

 private:
  com::ComPtr<com::Collection> items_;
  std::int32_t nextId_ = 0;
};

class xTraceRecord : public com::FieldObject<xTraceRecord> {
 public:
  xTraceRecord();
  std::int32_t Id = 0;
  std::string Identifier, Description;
  bool HasWarnings = false, HasErrors = false;

  xTraceSources& Sources() { return *sources_; }
  com::ComPtr<xTraceSources> SourcesObject() const { return sources_; }
  void SetSources(const com::Variant& sources);
  // The source added last; raises when there is none.
  xTraceSource& CurrentSource() const;
  com::Variant CurrentSourceMember() const;
  // A trace field as an element of the current source: its value (card and account numbers
  // masked), or an empty element when it has none.
  void TraceField(const std::string& name, const com::Variant* value);
  void AddTrace(const std::string& msg) { CurrentSource().AddTrace(msg); }
  void AddWarning(const std::string& msg);
  void AddError(const std::string& msg);
  void OpenElement(const std::string& nodename, const std::string& key) { CurrentSource().OpenElement(nodename, key); }
  void TraceElement(const std::string& msg) { CurrentSource().TraceElement(msg); }
  void CloseElement() { CurrentSource().CloseElement(); }
  void CreateElement(const std::string& nodename, const std::string& key, const std::string& msg) {
    CurrentSource().CreateElement(nodename, key, msg);
  }
  bool IsValid() const { return sources_->IsValid(); }
  std::string GetXml() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.xTraceRecord"; }

 private:
  com::ComPtr<xTraceSources> sources_;
};

class xTraceRecords : public com::Object {
 public:
  xTraceRecords();

  // A table trace begins: the record of `record` (made when missing) becomes current and
  // `source` becomes its current source, holding `sourceObject` and `tableObject`.
  void StartTrace(const TraceKey& record, const TraceKey& source, const com::Variant& sourceObject,
                  const com::Variant& tableObject);
  // A table with no trace: no record is current until the next start.
  void ClearCurrent() { current_ = nullptr; }
  // The table trace ends. A valid end counts for the current source; its first count calls
  // `writeFields` (which writes the table's trace fields as elements of the record).
  void StopTrace(bool valid, const std::function<void(xTraceRecord&)>& writeFields);
  // The same for callers by name, on an xSource and an xTable read through their members:
  // the table's trace names the record, the source's trace the source, and a first valid
  // stop writes the table's trace fields.
  void StartTableTrace(const com::Variant& source, const com::Variant& destTable);
  void StopTableTrace(bool valid);

  xTraceRecord* Current() const { return current_.get(); }
  std::size_t Count() const { return items_->Count(); }
  std::int32_t CountMember() const { return static_cast<std::int32_t>(items_->Count()); }
  com::Variant ItemMember(const com::Variant& index) const { return items_->Lookup(index); }
  void RemoveMember(const com::Variant& index) { items_->RemoveMember(index); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const { return items_->NewEnum(); }
  com::Variant CurrentRecordMember() const;
  const com::Collection& Items() const { return *items_; }
  void RemoveAll();
  std::string GetXml() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "TARVEX_1_1_59.xTraceRecords"; }

 private:
  com::ComPtr<com::Collection> items_;
  std::int32_t nextId_ = 0;
  com::ComPtr<xTraceRecord> current_;
};

// Text for a CDATA section: "]]>" split across two sections.
std::string CDataText(std::string_view text);
// Text for an attribute in apostrophes.
std::string AttributeText(std::string_view text);

}  // namespace tarvex
