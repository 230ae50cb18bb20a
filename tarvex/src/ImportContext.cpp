#include "tarvex/ImportContext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ado/connection.h"
#include "ado/connection_values.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "imports/served_source.h"
#include "tarvex/DatabasePass.h"
#include "tarvex/Errors.h"
#include "tarvex/MapObjects.h"
#include "win/private_files.h"
#include "win/queue.h"
#include "win/system.h"
#include "win/ui.h"
#include "xml/document.h"

namespace tarvex {

namespace {

constexpr std::string_view kTraceFileName = "import-trace.txt";
constexpr std::string_view kRecordFileName = "import-records.xml";

com::Variant AsVariant(com::IDispatch* p) { return p ? com::Variant(p) : com::Variant::Nothing(); }

// The logs go to the user's own data folder: they can hold values of the source.
std::string PrivateLogFolder() { return win::PrivateDataFolder(); }
using win::WritePrivateFile;

// An import reads each source row once, in order, and writes each record's rows once; its keyed
// look-ups find the upper pages of an index in a small cache and the rest in the system's file
// cache. A file connection's default page cache (up to 64 MB each, taken as pages are read)
// would make the import's memory grow with its files instead of staying that of a record.
constexpr int kImportPageCacheKb = 1024;

std::string WithImportPageCache(const std::string& connectionString) {
  return ado::WithMaxBufferSize(connectionString, kImportPageCacheKb);
}

}  // namespace

ImportContext::ImportContext() = default;

ImportContext::~ImportContext() {
  sources_ = nullptr;
  CloseOutCn();
  CloseInCn();
}

com::Variant ImportContext::GetDefDOM() const { return AsVariant(defDom_.get()); }

void ImportContext::SetDefDOM(com::IDispatch* document) {
  auto* node = document ? xml::Node::FromDispatch(document) : nullptr;
  auto* doc = dynamic_cast<xml::Document*>(node);
  if (document && !doc) com::RaiseTypeMismatch();
  defDom_ = doc;
}

void ImportContext::SetEventHandler(com::IDispatch* handler) { eventHandler_ = AsVariant(handler); }
void ImportContext::SetCurrentNodeProperty(com::IDispatch* node) { currentNode_ = AsVariant(node); }
void ImportContext::SetParentNodeProperty(com::IDispatch* node) { parentNode_ = AsVariant(node); }

com::Variant ImportContext::ErrorLog() const { return com::Variant(ErrorLogText()); }
void ImportContext::SetError(const std::string& msg) { AppendErrorLog(-1, msg); }

std::int32_t ImportContext::LoadMapFile(const std::string& path) {
  try {
    if (defDom_) {
      AppendErrorLog(1, "The map file has already been loaded");
      return 1;
    }
    defDom_ = com::MakeObject<xml::Document>(3);
    defDom_->put_async(false);
    if (!defDom_->Load(path)) {
      const auto& error = defDom_->LastError();
      AppendErrorLog(error.errorCode, "Loading map file failed: " + error.reason);
      return error.errorCode;
    }
    return 0;
  } catch (...) {
    const com::ComError e = CaughtError();
    AppendErrorLog(e.number(), "LoadMapFile() exception: " + e.description());
    return e.number();
  }
}

xSources& ImportContext::Sources() {
  if (!sources_) sources_ = com::MakeObject<xSources>();
  return *sources_;
}
com::Variant ImportContext::GetSources() { return AsVariant(&Sources()); }
void ImportContext::SetSources(com::IDispatch* sources) {
  auto* collection = dynamic_cast<xSources*>(sources);
  if (sources && !collection) com::RaiseTypeMismatch();
  sources_ = collection;
}

TraceLog& ImportContext::Trace() {
  if (!traceLog_) traceLog_ = com::MakeObject<TraceLog>();
  return *traceLog_;
}
com::Variant ImportContext::GetTraceLog() { return AsVariant(&Trace()); }
void ImportContext::SetTraceLog(com::IDispatch* traceLog) {
  auto* log = dynamic_cast<TraceLog*>(traceLog);
  if (traceLog && !log) com::RaiseTypeMismatch();
  traceLog_ = log;
}

com::Collection& ImportContext::CustomHandlers() {
  if (!customHandlers_) customHandlers_ = com::MakeObject<com::Collection>();
  return *customHandlers_;
}
com::Variant ImportContext::GetOutputConnection() const {
  return com::Variant(static_cast<com::IDispatch*>(outCnOpen_ ? outCn_.get() : nullptr));
}

com::Variant ImportContext::GetCustomHandlers() { return AsVariant(&CustomHandlers()); }

void ImportContext::AddCustom() {
  try {
    auto* node = xml::Node::FromDispatch(com::DispatchOf(currentNode_));
    if (!node) com::RaiseObjectRequired();
    auto name = node->Attribute("name");
    if (!name) RaiseError("Custom handler's node must contain a Name attribute");
    auto progId = node->Attribute("progid");
    if (!progId) RaiseError("Custom handler's node must contain a Progid attribute, name=" + *name);
    com::ComPtr<com::IDispatch> handler;
    try {
      handler = com::ClassRegistry::Instance().CreateObject(*progId);
    } catch (...) {
      RaiseError("Custom handler could not be instantiated, name=" + *name + ", progid=" + *progId, CaughtError());
    }
    com::Variant element = currentNode_;
    try {
      com::Call(handler, "Init", com::Ref(element), static_cast<std::int16_t>(ImportMode));
    } catch (...) {
      RaiseError("Custom handler init function failed, name=" + *name, CaughtError());
    }
    currentNode_ = element;
    CustomHandlers().Add(com::Variant(handler), *name);
  } catch (...) {
    ErrorContext(CaughtError(), "AddCustom");
  }
}

void ImportContext::SetCurrentNode(const com::Variant& node) {
  parentNode_ = currentNode_;
  currentNode_ = node;
}

void ImportContext::SetParentNode(const com::Variant& node) {
  auto* n = xml::Node::FromDispatch(com::DispatchOf(node));
  if (!n) com::RaiseObjectRequired();
  currentNode_ = AsVariant(n->parentNode().get());
}

void ImportContext::RestoreCurrentNode() { currentNode_ = parentNode_; }

std::string ImportContext::ResolveContextVariable(const std::string& var) const {
  if (com::EqualsNoCase(var, "DSNOUT")) return OutDSN;
  if (com::EqualsNoCase(var, "DSNIN")) return InDSN;
  return var;
}

void ImportContext::SetProgress(std::int32_t& i, std::int32_t& iTotal, std::string& sSubject) {
  if (!eventHandler_.IsNothing() && eventHandler_.IsObject()) {
    com::Variant position(i), total(iTotal), subject(sSubject);
    com::Call(eventHandler_, "SetProgress", com::Ref(position), com::Ref(total), com::Ref(subject));
    i = position.ToInt32();
    iTotal = total.ToInt32();
    sSubject = subject.ToString();
  }
  if (progress_) {
    // The window shows its text as written, so the subject's "&" needs no doubling here.
    progress_->SetText(std::string(ImportMode >= importTransferData ? "Importing" : "Scanning") + " record " +
                       std::to_string(i) + " of " + std::to_string(iTotal) + "\r\n\r\n" + sSubject);
    // A total of 0 (an empty source) shows an empty bar rather than dividing by it.
    progress_->SetValue(iTotal > 0 ? static_cast<float>(i) / static_cast<float>(iTotal) * progressRange_ : 0.0f);
  }
  win::PumpMessages();
}

void ImportContext::OpenProgressWindow() {
  if (!ShowProgressWindow) return;
  win::ProgressWindowRequest request;
  request.title = "Importing";
  request.text = "Progress";
  request.font = "Tahoma";
  progress_ = win::OpenProgressWindow(request);
  progressRange_ = request.maximum - request.minimum;
}

void ImportContext::CloseProgressWindow() {
  win::PumpMessages();
  if (!progress_) return;
  progress_.reset();
  win::PumpMessages();
}

std::int32_t ImportContext::Execute() {
  try {
    Trace();
    OpenProgressWindow();
    OpenInCn();
    Trace().TraceTitle("Open source database: successful \r\n");
    OpenOutCn();
    Trace().TraceTitle("Open destination database: successful \r\n");
    // One import is one transaction: a run that fails leaves the document as it was, and the
    // rows are not flushed to disk one by one.
    outCn_->BeginTrans();
    std::int32_t result = 0;
    for (std::size_t i = 1; sources_ && i <= sources_->Count(); ++i) {
      auto* source = static_cast<xSource*>(sources_->Item(i).ToDispatch().get());
      Trace().TraceTitle("Import from source: " + source->Key + "\r\n");
      result = InDBType == dbOutlook ? RunContactPass(*this, *source) : RunDatabasePass(*this, *source);
    }
    // What the caller writes because of the run's rows (figures kept from them) joins the run's
    // transaction: an event handler with ImportWritten gets the output connection before the commit.
    if (ImportMode == importTransferData && eventHandler_.IsObject() && !eventHandler_.IsNothing() &&
        com::HasMember(eventHandler_, "ImportWritten"))
      com::Call(eventHandler_, "ImportWritten", GetOutputConnection());
    outCn_->CommitTrans();
    CloseAll();
    CloseProgressWindow();
    return result;
  } catch (...) {
    // Any failure closes both sides, which rolls the run's transaction back.
    const com::ComError e = CaughtError();
    CloseAll();
    CloseProgressWindow();
    ErrorContext(e, "Executing the import");
  }
}

void ImportContext::CloseAll() {
  CloseInCn();
  Trace().TraceTitle("Close source database: successful \r\n");
  CloseOutCn();
  Trace().TraceTitle("Close destination database: successful \r\n");
  Trace().Flush();
}

void ImportContext::OpenInCn() {
  try {
    if (inCnOpen_) return;
    if (InDBType == dbOutlook) {
      outlookApp_ = com::Variant(com::ClassRegistry::Instance().CreateObject("Outlook.Application"));
      mapiNamespace_ = com::Call(outlookApp_, "GetNamespace", std::string("MAPI"));
    } else {
      // A workbook, text folder or Access file is copied once and read through the Jet
      // dialect like a document file.
      if (imports::ServedSource::NeedsServing(InDSN)) served_ = std::make_unique<imports::ServedSource>(InDSN);
      if (!inCn_) inCn_ = com::MakeObject<ado::Connection>();
      inCn_->Open(WithImportPageCache(served_ ? served_->ConnectionString() : InDSN), std::string(), std::string(),
                  std::int32_t{-1});
    }
    inCnOpen_ = true;
  } catch (...) {
    ErrorContext(CaughtError(), "OpenInCn");
  }
}

void ImportContext::OpenOutCn() {
  try {
    if (outCnOpen_) return;
    if (!outCn_) outCn_ = com::MakeObject<ado::Connection>();
    // A map the program writes keeps the server's password protected.
    outCn_->Open(WithImportPageCache(ado::WithOpenablePassword(OutDSN)), std::string(), std::string(), std::int32_t{-1});
    outCnOpen_ = true;
  } catch (...) {
    ErrorContext(CaughtError(), "OpenOutCn");
  }
}

void ImportContext::CloseInCn() {
  // Closing never raises, whatever fails: it runs on the error path (before the output side is
  // closed and its transaction rolled back) and on release.
  try {
    if (inCnOpen_) {
      inCnOpen_ = false;
      if (!outlookApp_.IsEmpty()) {
        mapiNamespace_ = com::Variant();
        outlookApp_ = com::Variant();
        auto utils = com::ClassRegistry::Instance().CreateObject("DIZAZ.BVMAPIUtils");
        com::Call(utils, "Cleanup");
      } else if (inCn_) {
        inCn_->Close();
      }
    }
  } catch (...) {
  }
  inCn_ = nullptr;
  served_.reset();
}

void ImportContext::CloseOutCn() {
  try {
    if (outCnOpen_) {
      outCnOpen_ = false;
      // Closing with the run's transaction still open rolls it back.
      if (outCn_) outCn_->Close();
    }
  } catch (...) {
  }
  outCn_ = nullptr;
}

std::string ImportContext::TraceLogPath() const { return PrivateLogFolder() + "/" + std::string(kTraceFileName); }
std::string ImportContext::RecordLogPath() const { return PrivateLogFolder() + "/" + std::string(kRecordFileName); }

void ImportContext::DumpTraceLog() { WritePrivateFile(TraceLogPath(), Trace().Log()); }
void ImportContext::DumpRecordLog() { WritePrivateFile(RecordLogPath(), Trace().RecordLog()); }

const com::DispatchTable& ImportContext::Table() const {
  using C = ImportContext;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("ImportContext");
    COM_FIELD(b, C, "InDSN", InDSN);
    COM_FIELD(b, C, "OutDSN", OutDSN);
    b.Get("DefDOM", &C::GetDefDOM).PutRef("DefDOM", &C::SetDefDOM);
    COM_FIELD(b, C, "ImportMode", ImportMode);
    b.Get("EventHandler", &C::GetEventHandler).PutRef("EventHandler", &C::SetEventHandler);
    COM_FIELD(b, C, "ShowProgressWindow", ShowProgressWindow);
    COM_FIELD(b, C, "SourceCount", SourceCount);
    COM_FIELD(b, C, "CompactInterval", CompactInterval);
    b.Get("CurrentNode", &C::CurrentNode).PutRef("CurrentNode", &C::SetCurrentNodeProperty);
    b.Get("ParentNode", &C::ParentNode).PutRef("ParentNode", &C::SetParentNodeProperty);
    b.Get("ErrorLog", &C::ErrorLog);
    b.Put("Error", &C::SetError);
    b.Method("toFile", &C::toFile);
    b.Method("LoadMapFile", &C::LoadMapFile);
    b.Method("Execute", &C::Execute);
    b.Get("Sources", &C::GetSources).PutRef("Sources", &C::SetSources);
    b.Get("TraceLog", &C::GetTraceLog).PutRef("TraceLog", &C::SetTraceLog);
    COM_FIELD(b, C, "InDBType", InDBType);
    COM_FIELD(b, C, "ImportMax", ImportMax);
    COM_FIELD(b, C, "OutDBType", OutDBType);
    b.Property("Recursive", &C::Recursive, &C::SetRecursive);
    b.Method("SetStatus", &C::SetStatus);
    b.Method("AddCustom", &C::AddCustom);
    b.Method("SetCurrentNode", &C::SetCurrentNode);
    b.Method("SetParentNode", &C::SetParentNode);
    b.Method("RestoreCurrentNode", &C::RestoreCurrentNode);
    b.Method("ResolveContextVariable", &C::ResolveContextVariable);
    b.Get("CustomHandlers", &C::GetCustomHandlers);
    b.Method("SetProgress", &C::SetProgress);
    COM_FIELD(b, C, "Name", Name);
    b.Method("DumpTraceLog", &C::DumpTraceLog);
    b.Method("DumpRecordLog", &C::DumpRecordLog);
    b.Get("OutputConnection", &C::GetOutputConnection);
    b.Get("TraceLogPath", &C::TraceLogPath);
    b.Get("RecordLogPath", &C::RecordLogPath);
    return b.Done();
  }();
  return table;
}

}  // namespace tarvex
