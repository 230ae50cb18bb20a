// The help module: help paths into the help pane's content, and the stop words.
#include "qvhlpmod/HelpModule.h"

#include "com/guarded.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "qvhlpmod/HelpLibrary.h"

namespace qvhlpmod {
namespace {

constexpr const char* kPaneElement = "HelpContents";

// The document name of a key "<module>/<document>" (a key without a module is the name).
std::string DocumentOf(const std::string& key) {
  const auto slash = key.find_last_of("/\\");
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

std::string ItemOf(const com::Variant& query, const std::string& name) {
  try {
    com::Variant items = com::Call(query, "Item", name);
    if (com::Get(items, "Count").ToInt32() < 1) return {};
    return com::Call(items, "Item", std::int32_t{1}).ToDisplayString();
  } catch (const com::ComError&) {
    return {};  // no such item
  }
}

constexpr com::CLSID Clsid(std::uint8_t n) {
  com::CLSID id = com::MakeGuid("8D41A6E2-5C07-4B9F-B3E1-6F2A90C47D00");
  id.data4[7] = n;
  return id;
}

}  // namespace

const com::DispatchTable& HelpServices::Table() const {
  static const auto table = com::DispatchTable::Build<HelpServices>("HelpServices")
      .Method("IsStopWord", &HelpServices::IsStopWord)
      .Done();
  return table;
}

bool HelpServices::IsStopWord(const std::string& word) const { return qvhlpmod::IsStopWord(word); }

const com::DispatchTable& HelpModuleStub::Table() const {
  static const auto table = com::DispatchTable::Build<HelpModuleStub>("HelpModuleStub").Done();
  return table;
}

com::HRESULT HelpModuleStub::Initialize(com::IDispatch* application, com::IDispatch*) {
  app_ = com::Variant(application);
  return com::S_OK;
}

com::HRESULT HelpModuleStub::Terminate() {
  app_ = com::Variant();
  return com::S_OK;
}

com::HRESULT HelpModuleStub::Services(com::ComPtr<com::IDispatch>& services) {
  if (!services_) services_ = com::MakeObject<HelpServices>();
  services = com::ComPtr<com::IDispatch>(services_.get());
  return com::S_OK;
}

std::vector<std::string> HelpModuleStub::Folders() const {
  // The help folder, and the one add-ins copy their help files into (named in lower case).
  const std::string app = com::Get(app_, "AppDir").ToDisplayString();
  return {app + "\\Help", app + "\\help"};
}

std::string HelpModuleStub::ContentFor(const HelpLibrary& library, const std::string& path,
                                       const std::function<std::string(const std::string&)>& item) {
  const std::string command = com::ToLower(path);
  if (command == "/contents") return ContentsHtml(library);
  if (command == "/search") return SearchHtml(library, item("query"));
  std::string wanted;
  std::string missing = "This help topic is not installed.";
  if (command == "/open-document") {
    const std::string key = item("key");
    wanted = key.empty() ? item("id") : DocumentOf(key);
  } else if (command == "/context") {
    std::string task = item("task");
    while (!task.empty() && (task[0] == '/' || task[0] == '\\')) task.erase(0, 1);
    wanted = task;
    missing = "There is no help for this page yet.";
  } else {
    wanted = DocumentOf(path);  // "/<module>/<document>"
  }
  if (const HelpTopic* topic = wanted.empty() ? nullptr : library.Find(wanted)) return TopicHtml(*topic);
  return NoTopicHtml(missing);
}

com::HRESULT HelpModuleStub::Navigate(const std::string& url, bool& saveTask) {
  saveTask = true;
  return com::Guarded([&] {
    com::Variant help = com::Get(com::Get(app_, "Shell"), "Help");
    com::Variant query;
    try {
      query = com::Get(help, "QueryString");
    } catch (const com::ComError&) {
      // A help task without a query string: every item reads empty.
    }
    const HelpLibrary library(com::Get(com::Get(app_, "Utils"), "FileSystem"), Folders());
    const std::string html =
        ContentFor(library, url, [&](const std::string& name) { return query.IsObject() ? ItemOf(query, name) : ""; });
    const auto trace = [&](const std::string& line) {
      try {
        com::Call(com::Get(app_, "Shell"), "Trace", std::string("HELP"), line);
      } catch (const com::ComError&) {
        // A trace line that cannot be written changes nothing the user sees.
      }
    };
    try {
      com::Call(com::Get(help, "Script"), "SetUserContents", std::string(kPaneElement), html);
    } catch (const com::ComError& e) {
      trace("Help not shown: " + url + ": " + e.description());
      throw;
    }
    trace("Help shown: " + url);
  });
}

void RegisterHelpModuleClasses(com::ClassRegistry& registry) {
  quorvane::RegisterContractClass<HelpModuleStub>(registry, "QVHELP_1_12.HelpModuleStub", Clsid(1));
}

}  // namespace qvhlpmod
