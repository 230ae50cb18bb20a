// A help host without the program for the module's tests: an application folder of its own
// (with its help folder), the real file-system library and help search service made by their
// ProgIDs, and a help pane, session and trace that keep what they were given.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Server.h"
#include "com/late.h"
#include "com/registry.h"
#include "qvfsl/qvfsl.h"
#include "qvhlpmod/HelpHost.h"
#include "qvhlpmod/HelpModule.h"

namespace qvhlpmod::testing {

namespace fs = std::filesystem;

inline void RegisterClasses() {
  static const bool registered = [] {
    qvfsl::RegisterFileSystemClasses(com::ClassRegistry::Instance());
    qvhelp::RegisterHelpClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)registered;
}

// One help record as the help files hold them.
inline std::string HelpRecord(const std::string& module, const std::string& task, const std::string& file,
                              const std::string& keywords, const std::string& title, const std::string& content) {
  return "<html><div style=\"display:none\"><module>" + module + "</module><task>XXX" + task + "XXX</task><filename>YYY" +
         file + ".qvpYYY</filename><keywords>" + keywords + "</keywords><title>" + title + "</title></div><content>" +
         content + "</content></html>\n";
}

class FakeHost : public HelpHost {
 public:
  FakeHost() {
    RegisterClasses();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    root = fs::temp_directory_path() /
           ("qvhlpmod-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(root);
    fs::create_directories(root / "app" / "Help");
    fs::create_directories(root / "machine");
  }
  ~FakeHost() override { fs::remove_all(root); }

  fs::path HelpDir() const { return root / "app" / "Help"; }
  // A help file installed as the program's build and installer install one: the index's marker
  // goes with it, so the next help page builds the index again.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(HelpDir() / name, std::ios::binary) << text;
    fs::remove(HelpDir() / "INDEXED");
  }
  std::string Shown() const { return shown.empty() ? std::string() : shown.back(); }

  std::string AppDir() override { return (root / "app").string(); }
  std::string ClassDir() override { return (root / "machine").string(); }
  com::Variant FileSystem() override { return com::Variant(com::ClassRegistry::Instance().CreateObject("QVFSL.FileSystemLib")); }
  com::Variant CreateObject(const std::string& progId) override {
    ++created[progId];
    return com::Variant(com::ClassRegistry::Instance().CreateObject(progId));
  }
  std::string QueryItem(const std::string& name) override {
    const auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
  }
  void ShowHtml(const std::string& html) override { shown.push_back(html); }
  std::string PaneHtml() override { return Shown(); }
  std::string SessionValue(const std::string& name) override { return session[name]; }
  void SetSessionValue(const std::string& name, const std::string& value) override { session[name] = value; }
  void AllowRedrawing(bool allow) override { redrawing.push_back(allow); }
  // As the program's: the database's files and the marker of the installed folder.
  void ForceReindex() override {
    ++reindexes;
    for (const auto& entry : fs::directory_iterator(HelpDir())) {
      const std::string name = entry.path().filename().string();
      std::error_code ec;  // what cannot be deleted stays, as in the program
      if (name.rfind("qvp.", 0) == 0 || name == "INDEXED") fs::remove(entry.path(), ec);
    }
  }
  void Execute(const std::string& url) override {
    executed.push_back(url);
    if (url == "*contexthelp") context = contextAnswer;
  }
  std::string HelpContext() override { return context; }
  void SetHelpContext(const std::string& html) override { context = html; }
  void DoEvents() override { ++events; }
  void Trace(const std::string& line) override { traces.push_back(line); }

  fs::path root;
  std::map<std::string, std::string> query, session;
  std::map<std::string, int> created;
  std::vector<std::string> shown, traces, executed;
  std::vector<bool> redrawing;
  std::string context, contextAnswer;
  int reindexes = 0, events = 0;
};

// The module over a fake host: the page a route shows for its query values.
class HelpModuleTest : public ::testing::Test {
 protected:
  std::string Page(const std::string& path, std::map<std::string, std::string> query = {}) {
    host->query = std::move(query);
    host->shown.clear();
    module->Route(path);
    return host->Shown();
  }
  std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
  com::ComPtr<HelpModuleStub> module = com::MakeObject<HelpModuleStub>();
};

// The titles of a search page's hits, in their order.
inline std::vector<std::string> HitTitles(const std::string& page) {
  std::vector<std::string> titles;
  for (std::size_t at = page.find("style=\"margin-bottom:30\">"); at != std::string::npos;
       at = page.find("style=\"margin-bottom:30\">", at + 1)) {
    const std::size_t start = at + 25;
    titles.push_back(page.substr(start, page.find("</a>", start) - start));
  }
  return titles;
}

}  // namespace qvhlpmod::testing
