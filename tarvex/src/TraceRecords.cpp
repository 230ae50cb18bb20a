/*
 * Keeps what was traced for each record and writes it as XML. xTraceRecords finds or creates an
 * xTraceRecord by its key, each record holds an xTraceSources list, and each xTraceSource gathers
 * the warnings, errors, trace lines and elements. StartTrace must come first: it makes a record
 * current and gives it a source to receive the messages. StopTrace ends that and counts the source
 * if the record was valid, and GetXml leaves out sources and records without such a count.
 * TraceRecord is a simpler form, with one set of texts that BeginTracing resets.
 */
#include "tarvex/TraceRecords.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "tarvex/TraceLog.h"
#include "tarvex/TypeNames.h"
#include "win/queue.h"

namespace tarvex {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Lookup and insertion must both build their keys here, or an existing item would not be found
// again. "7" and "Smith" give "7;Smith".
std::string Key(const std::string& identifier, const std::string& description) { return identifier + ";" + description; }

// The cast is unchecked, so a collection passed here may hold only objects of type T. Positions
// count from 1. The collection owns the object, and the reference is good only while the item
// stays in it.
template <class T>
T& At(const com::Collection& items, std::size_t i) {
  return *static_cast<T*>(items.Item(i).ToDispatch().get());
}

// Gives null when the key is absent. The pointer is borrowed from the collection, under the same
// unchecked cast as in At.
template <class T>
T* Find(const com::Collection& items, const std::string& key) {
  auto* found = items.Find(key);
  return found ? static_cast<T*>(found->ToDispatch().get()) : nullptr;
}

const char* BoolText(bool b) { return b ? "True" : "False"; }

// The identifier and description that an xTrace gives for an xSource, read by name.
TraceKey KeyByName(const com::Variant& trace, const com::Variant& source) {
  return {com::Call(trace, "GetIdentifier", source).ToString(), com::Call(trace, "GetDescription", source).ToString()};
}

// The name is written as it is, so it must be a valid element name. Only the text is made fit for
// CDATA.
std::string Section(std::string_view name, std::string_view text) {
  std::string out = "<";
  out.append(name).append("><![CDATA[").append(CDataText(text)).append("]]></").append(name).append(">").append(kCrLf);
  return out;
}

}  // namespace

// A CDATA section ends at the first "]]>", so that mark is split over two sections. "a]]>b"
// becomes "a]]]]><![CDATA[>b", which a parser reads as "a]]" followed by ">b", the text as it was.
std::string CDataText(std::string_view text) {
  std::string out;
  for (;;) {
    auto at = text.find("]]>");
    if (at == std::string_view::npos) return out.append(text);
    out.append(text.substr(0, at)).append("]]]]><![CDATA[>");
    // Skipping the three characters of the mark moves the search on, so the loop ends when the
    // rest holds no further mark.
    text.remove_prefix(at + 3);
  }
}

// The writers in this file put attributes between single quotes, so an apostrophe in the text must
// be escaped or it would end the attribute.
std::string AttributeText(std::string_view text) {
  return com::EscapeMarkup(text, {com::MarkupEscape::Apostrophe::Numeric, true, true});
}

// ---- xTraceSource ----

void xTraceSource::AppendLine(std::string& text, const std::string& msg) {
  text += msg;
  if (!msg.ends_with("\r\n")) text += kCrLf;
}

void xTraceSource::OpenElement(const std::string& nodename, const std::string& key) {
  // Elements do not nest. One still open is closed first, so its text is kept and not cleared
  // below.
  if (elementOpen_) CloseElement();
  openElement_ = nodename;
  openKey_ = key;
  elementText_.clear();
  elementOpen_ = true;
}

// Builds the text of the open element without changing any state, so that CloseElement can store
// it and Sections can show it while it is still open.
std::string xTraceSource::Element() const {
  std::string out = "<" + openElement_ + " key='" + AttributeText(openKey_) + "'><![CDATA[";
  out.append(CDataText(elementText_)).append("]]></").append(openElement_).append(">").append(kCrLf);
  return out;
}

// Text traced while no element is open stands in the elements section as it comes, escaped as
// markup so that the record log stays well formed.
void xTraceSource::TraceElement(const std::string& msg) {
  if (elementOpen_) elementText_ += msg;
  else elements_ += AttributeText(msg);
}

void xTraceSource::CloseElement() {
  // Closing twice is harmless: without this check the last element would be written again, with
  // its text gone.
  if (!elementOpen_) return;
  elements_ += Element();
  elementOpen_ = false;
  elementText_.clear();
}

void xTraceSource::CreateElement(const std::string& nodename, const std::string& key, const std::string& msg) {
  // An element that the caller left open is closed by this call and ends up before the new one.
  OpenElement(nodename, key);
  TraceElement(msg);
  CloseElement();
}

std::string xTraceSource::GetXml() const {
  std::string out = "<source id='" + std::to_string(Id) + "' description='" + AttributeText(Description) + "'>";
  out.append(kCrLf).append(Sections());
  return out.append("</source>").append(kCrLf);
}

// Shared by GetXml and TraceRecord::GetXmlNode, which differ in the enclosing element and its
// attributes.
std::string xTraceSource::Sections() const {
  std::string out = Section("identifier", Identifier);
  out += Section("warnings", warnings_);
  out += Section("errors", errors_);
  out += Section("trace", trace_);
  out.append("<elements>").append(kCrLf).append(elements_);
  // An element still open is included in the output but stays open, so later text still joins it.
  if (elementOpen_) out += Element();
  return out.append("</elements>").append(kCrLf);
}

const com::DispatchTable& xTraceSource::Table() const {
  using C = xTraceSource;
  // The lambda gives the COM_FIELD macro a named builder to work on, while the table is still
  // built only once.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xTraceSource");
    COM_FIELD(b, C, "Id", Id);
    COM_FIELD(b, C, "Identifier", Identifier);
    COM_FIELD(b, C, "Description", Description);
    COM_FIELD(b, C, "ReferenceCount", ReferenceCount);
    COM_FIELD(b, C, "Source", SourceObject);
    COM_FIELD(b, C, "Table", TableObject);
    b.Method("AddTrace", &C::AddTrace);
    b.Method("AddWarning", &C::AddWarning);
    b.Method("AddError", &C::AddError);
    b.Method("OpenElement", &C::OpenElement);
    b.Method("TraceElement", &C::TraceElement);
    b.Method("CloseElement", &C::CloseElement);
    b.Method("CreateElement", &C::CreateElement);
    b.Method("GetXml", &C::GetXml);
    return b.Done();
  }();
  return table;
}

// ---- TraceRecord ----

TraceRecord::TraceRecord() : texts_(com::MakeObject<xTraceSource>()) {}

// The same object serves one record after another. The flags are reset together with the lines, so
// that they do not speak of the record before.
void TraceRecord::BeginTracing(const std::string& identifier, std::int32_t id) {
  texts_->Identifier = identifier;
  texts_->Id = id;
  HasWarnings = HasErrors = false;
  texts_->ClearLines();
}

void TraceRecord::AddWarning(const std::string& msg) {
  // The flag is set here and not in xTraceSource, so a warning must come through this method to
  // show in haswarnings.
  texts_->AddWarning(msg);
  HasWarnings = true;
}

void TraceRecord::AddError(const std::string& msg) {
  texts_->AddError(msg);
  HasErrors = true;
}

std::string TraceRecord::GetXmlNode() const {
  std::string out = "<record id='" + std::to_string(texts_->Id) + "' haswarnings='" + BoolText(HasWarnings) +
                    "' haserrors='" + BoolText(HasErrors) + "'>\r\n";
  return out.append(texts_->Sections()).append("</record>\r\n");
}

const com::DispatchTable& TraceRecord::Table() const {
  using C = TraceRecord;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("TraceRecord");
    b.Property("Id", &C::Id, &C::SetId);
    b.Property("Identifier", &C::Identifier, &C::SetIdentifier);
    COM_FIELD(b, C, "HasWarnings", HasWarnings);
    COM_FIELD(b, C, "HasErrors", HasErrors);
    b.Method("BeginTracing", &C::BeginTracing);
    b.Method("AddTrace", &C::AddTrace);
    b.Method("AddWarning", &C::AddWarning);
    b.Method("AddError", &C::AddError);
    b.Method("OpenElement", &C::OpenElement);
    b.Method("TraceElement", &C::TraceElement);
    b.Method("CloseElement", &C::CloseElement);
    b.Method("GetXmlNode", &C::GetXmlNode);
    return b.Done();
  }();
  return table;
}

// ---- xTraceSources ----

xTraceSources::xTraceSources() : items_(com::MakeObject<com::Collection>()) {}

// Appends without looking for an equal key and assigns no number from nextId_. CreateSource does
// both.
com::ComPtr<xTraceSource> xTraceSources::Add(const std::string& identifier, const std::string& description) {
  auto source = com::MakeObject<xTraceSource>();
  source->Identifier = identifier;
  source->Description = description;
  items_->Add(com::Variant(static_cast<com::IDispatch*>(source.get())), Key(identifier, description));
  return source;
}

xTraceSource& xTraceSources::CreateSource(const std::string& identifier, const std::string& description) {
  // A source met again under the same key is reused with its Id, lines and count, so nextId_ moves
  // on only for new sources.
  if (auto* found = Find<xTraceSource>(*items_, Key(identifier, description))) return *found;
  auto source = Add(identifier, description);
  source->Id = nextId_++;
  // The reference outlives the local pointer because the collection holds the object.
  return *source;
}

com::ComPtr<xTraceSource> xTraceSources::CreateSourceMember(const com::Variant& source, const com::Variant& table) {
  // The key comes from the Trace object of the source itself, which is asked to describe that
  // source.
  const TraceKey key = KeyByName(com::Get(source, "Trace"), source);
  xTraceSource& traced = CreateSource(key.identifier, key.description);
  // For a source already known these replace the objects of the earlier call.
  traced.SourceObject = source;
  traced.TableObject = table;
  return com::ComPtr<xTraceSource>(&traced);
}

// The last in order of insertion, or null while the list is empty.
xTraceSource* xTraceSources::Last() const {
  return items_->Count() == 0 ? nullptr : &At<xTraceSource>(*items_, items_->Count());
}

// One source with a count is enough. The count is raised by a valid StopTrace, so a record whose
// traces all ended as invalid stays out of the log.
bool xTraceSources::IsValid() const {
  for (std::size_t i = 1; i <= items_->Count(); ++i)
    if (At<xTraceSource>(*items_, i).ReferenceCount > 0) return true;
  return false;
}

std::string xTraceSources::GetXml() const {
  std::string out = "<sources>\r\n";
  for (std::size_t i = 1; i <= items_->Count(); ++i) {
    const auto& source = At<xTraceSource>(*items_, i);
    if (source.ReferenceCount > 0) out += source.GetXml();
  }
  return out + "</sources>\r\n";
}

const com::DispatchTable& xTraceSources::Table() const {
  using C = xTraceSources;
  // Late-bound callers of "CreateSource" reach CreateSourceMember, which takes the source and
  // table objects. The overload with two texts is for C++ callers.
  static const auto table = com::DispatchTable::Build<C>("xTraceSources")
      .Method("CreateSource", &C::CreateSourceMember)
      .Method("Add", &C::Add)
      .Method("Item", &C::ItemMember, com::DISPID_VALUE)
      .Get("Count", &C::CountMember)
      .Method("Remove", &C::RemoveMember)
      .NewEnum(&C::NewEnum)
      .Get("NewEnum", &C::NewEnum)
      .Method("GetXml", &C::GetXml)
      .Method("IsValid", &C::IsValid)
      .Done();
  return table;
}

// ---- xTraceRecord ----

xTraceRecord::xTraceRecord() : sources_(com::MakeObject<xTraceSources>()) {}

xTraceSource& xTraceRecord::CurrentSource() const {
  auto* last = sources_->Last();
  // Raising here lets callers use the reference without a check. A record therefore needs a source
  // before the first message, which StartTrace provides.
  if (!last) com::Raise(91, {}, "The traced record has no source.");
  return *last;
}

com::Variant xTraceRecord::CurrentSourceMember() const {
  return com::Variant(static_cast<com::IDispatch*>(&CurrentSource()));
}

void xTraceRecord::SetSources(const com::Variant& sources) {
  // The methods of this class call the list as an xTraceSources directly, so any other object, or
  // none at all, is refused and the former list stays.
  auto* list = dynamic_cast<xTraceSources*>(sources.Deref().RawDispatch());
  if (!list) com::RaiseTypeMismatch("xTraceRecord");
  sources_ = com::ComPtr<xTraceSources>(list);
}

// A null pointer stands for a field without a value. The element is still written, but empty, so
// the log shows that the field was considered.
void xTraceRecord::TraceField(const std::string& name, const com::Variant* value) {
  OpenElement("field", name);
  if (value && !value->IsNull()) TraceElement(MaskForLog(name, value->ToString()));
  CloseElement();
}

void xTraceRecord::AddWarning(const std::string& msg) {
  // This raises when there is no source, and the flag then stays as it was.
  CurrentSource().AddWarning(msg);
  HasWarnings = true;
}

void xTraceRecord::AddError(const std::string& msg) {
  CurrentSource().AddError(msg);
  HasErrors = true;
}

std::string xTraceRecord::GetXml() const {
  // A record without a counted source gives an empty text, which xTraceRecords::GetXml can append
  // without a check of its own.
  if (!IsValid()) return {};
  std::string out = "<record id='" + std::to_string(Id) + "' description='" + AttributeText(Description) +
                    "' haswarnings='" + BoolText(HasWarnings) + "' haserrors='" + BoolText(HasErrors) + "'>\r\n";
  out += Section("identifier", Identifier);
  out += sources_->GetXml();
  return out + "</record>\r\n";
}

const com::DispatchTable& xTraceRecord::Table() const {
  using C = xTraceRecord;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("xTraceRecord");
    COM_FIELD(b, C, "Id", Id);
    COM_FIELD(b, C, "Identifier", Identifier);
    COM_FIELD(b, C, "Description", Description);
    COM_FIELD(b, C, "HasWarnings", HasWarnings);
    COM_FIELD(b, C, "HasErrors", HasErrors);
    b.Property("Sources", &C::SourcesObject, &C::SetSources);
    b.Get("CurrentSource", &C::CurrentSourceMember);
    b.Method("AddTrace", &C::AddTrace);
    b.Method("AddWarning", &C::AddWarning);
    b.Method("AddError", &C::AddError);
    b.Method("OpenElement", &C::OpenElement);
    b.Method("TraceElement", &C::TraceElement);
    b.Method("CloseElement", &C::CloseElement);
    b.Method("CreateElement", &C::CreateElement);
    b.Method("GetXml", &C::GetXml);
    b.Method("IsValid", &C::IsValid);
    return b.Done();
  }();
  return table;
}

// ---- xTraceRecords ----

xTraceRecords::xTraceRecords() : items_(com::MakeObject<com::Collection>()) {}

// Starting twice with the same record key leads to one record with one Id, and a second source key
// adds another source beneath it. A trace still current is replaced without being counted.
void xTraceRecords::StartTrace(const TraceKey& record, const TraceKey& source, const com::Variant& sourceObject,
                               const com::Variant& tableObject) {
  auto key = Key(record.identifier, record.description);
  auto* found = Find<xTraceRecord>(*items_, key);
  com::ComPtr<xTraceRecord> current(found);
  if (!current) {
    current = com::MakeObject<xTraceRecord>();
    current->Id = nextId_++;
    current->Identifier = record.identifier;
    current->Description = record.description;
    // The key has to be the one used for the search above, or the next start would create a second
    // record.
    items_->Add(com::Variant(static_cast<com::IDispatch*>(current.get())), key);
  }
  current_ = current;
  auto& traced = current_->Sources().CreateSource(source.identifier, source.description);
  // These are set for reused sources too, because StopTableTrace reads the field values from the
  // objects kept here.
  traced.SourceObject = sourceObject;
  traced.TableObject = tableObject;
}

// Does nothing without a current record, so a stop after a start that found no trace is harmless.
void xTraceRecords::StopTrace(bool valid, const std::function<void(xTraceRecord&)>& writeFields) {
  if (!current_) return;
  // The record is taken out of current_ before writeFields runs, so an error raised there does not
  // leave it current. The local pointer keeps it alive meanwhile.
  auto record = std::move(current_);
  if (valid) {
    auto& source = record->CurrentSource();
    // Fields are written at the first valid stop only. A second one raises the count from 1 to 2
    // and does not repeat them.
    if (++source.ReferenceCount == 1 && writeFields) writeFields(*record);
  }
}

void xTraceRecords::StartTableTrace(const com::Variant& source, const com::Variant& destTable) {
  // A table without a trace must also clear the current record, or its messages would go to the
  // record traced before.
  if (!com::Get(destTable, "HasTrace").ToBool()) return ClearCurrent();
  const com::Variant tableTrace = com::Get(destTable, "Trace");
  const TraceKey record = KeyByName(tableTrace, source);
  com::Call(tableTrace, "GetDisplay", source);
  // Two descriptions of the same source are in use: the table's Trace names the record, and the
  // source's own Trace names the source under it.
  StartTrace(record, KeyByName(com::Get(source, "Trace"), source), source, destTable);
}

void xTraceRecords::StopTableTrace(bool valid) {
  StopTrace(valid, [](xTraceRecord& record) {
    const xTraceSource& traced = record.CurrentSource();
    // The fields to log are listed by the table's Trace, and their values are taken from the
    // source object, both as stored by StartTrace.
    const com::Variant fields = com::Get(com::Get(traced.TableObject, "Trace"), "Fields");
    const std::int32_t count = com::Get(fields, "Count").ToInt32();
    for (std::int32_t i = 1; i <= count; ++i) {
      const com::Variant field = com::Call(fields, "Item", i);
      const std::string name = com::Get(field, "Name").ToString();
      // GetValue goes before the read of Value, which is used only when the call reports that
      // there is one. Otherwise TraceField gets a null pointer and writes an empty element.
      const bool has = com::Call(field, "GetValue", traced.SourceObject).ToBool();
      const com::Variant value = has ? com::Get(field, "Value") : com::Variant();
      record.TraceField(name, has ? &value : nullptr);
    }
  });
}

com::Variant xTraceRecords::CurrentRecordMember() const {
  // Without a current record the result is Nothing, an object reference that callers can test as
  // such, and not an empty value.
  return current_ ? com::Variant(static_cast<com::IDispatch*>(current_.get())) : com::Variant::Nothing();
}

// The record being traced, if any, stays current: only the collection is emptied.
void xTraceRecords::RemoveAll() { items_->Clear(); }

// Pending window messages run around every record, so that the window stays responsive while
// a long log is built.
std::string xTraceRecords::GetXml() const {
  std::string out = "<records>\r\n";
  // Count is read again in each round, because the messages pumped inside the loop can run code
  // that changes the collection.
  for (std::size_t i = 1; i <= items_->Count(); ++i) {
    win::PumpMessages();
    out += At<xTraceRecord>(*items_, i).GetXml();
    win::PumpMessages();
  }
  return out + "</records>\r\n";
}

const com::DispatchTable& xTraceRecords::Table() const {
  using C = xTraceRecords;
  // DISPID_VALUE makes Item the default member, so a late-bound caller can index the object
  // directly.
  static const auto table = com::DispatchTable::Build<C>("xTraceRecords")
      .Method("StartTableTrace", &C::StartTableTrace)
      .Method("StopTableTrace", &C::StopTableTrace)
      .Method("Item", &C::ItemMember, com::DISPID_VALUE)
      .Get("Count", &C::CountMember)
      .Method("Remove", &C::RemoveMember)
      .Method("RemoveAll", &C::RemoveAll)
      .NewEnum(&C::NewEnum)
      .Get("NewEnum", &C::NewEnum)
      .Get("CurrentRecord", &C::CurrentRecordMember)
      .Method("GetXml", &C::GetXml)
      .Done();
  return table;
}

}  // namespace tarvex
