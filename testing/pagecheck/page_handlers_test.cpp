// Every page's inline handlers call the page's own functions: none calls a name its element, its
// form or the document answers first (see README.md).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Methods an element or the document has of its own, which an inline handler's bare call
// reaches before a page function of that name; and those a form and its fields have, reached
// from inside a form.
const std::set<std::string> kElementMethods = {
    "remove",  "click",  "focus",   "blur",     "close",   "open",     "write",    "writeln",
    "clear",   "append", "prepend", "before",   "after",   "replaceWith", "scroll", "scrollTo",
    "scrollBy", "animate", "closest", "matches", "normalize", "contains", "evaluate", "hasFocus",
    "elementFromPoint", "replaceChildren"};
// Looked up only for a handler whose tag lies within a form's span, so `reset()` on a button
// outside any form is no fault, while the same call inside one is.
const std::set<std::string> kFormMethods = {"submit", "reset", "requestSubmit", "checkValidity",
                                            "reportValidity", "select", "showPicker", "setRangeText"};

// A file that cannot be opened reads as empty text, which yields no faults.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The faults of one page's text, "handler → name" each.
std::vector<std::string> Faults(const std::string& page) {
  static const std::regex tag(R"(<(\w+)\b[^>]*>)");
  static const std::regex handler(R"re(\bon\w+\s*=\s*"([^"]*)")re");
  // The character before the name may not be a dot, a word character or `$`, so method calls on
  // another object are passed over: `byId('x').focus(); app().Shell.Close()` gives `byId` and
  // `app`, but neither `focus` nor `Close`. Group 2 is the name.
  static const std::regex call(R"((^|[^.\w$])([A-Za-z_$][\w$]*)\s*\()");
  // The closing quote must follow the identifier directly, so an id such as "first-name", which no
  // bare call could spell, is not collected.
  static const std::regex control(R"re(\b(?:id|name)\s*=\s*"([A-Za-z_$][\w$]*)")re");
  static const std::regex formOpen(R"(<form\b)", std::regex::icase), formClose(R"(</form\s*>)", std::regex::icase);
  std::vector<std::string> faults;
  // The names of each form's controls, by the form's span in the text.
  struct Form {
    // Offsets into the page, `end` exclusive: it is where the closing tag starts.
    std::size_t begin, end;
    std::set<std::string> names;
  };
  std::vector<Form> forms;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), formOpen); it != std::sregex_iterator(); ++it) {
    const std::size_t begin = std::size_t(it->position());
    std::smatch close;
    std::string::const_iterator from = page.begin() + std::ptrdiff_t(begin);
    // The match position counts from `from`, not from the start of the page, hence the added
    // `begin`. A form that is never closed runs to the end of the page.
    const std::size_t end = std::regex_search(from, page.end(), close, formClose)
                                ? begin + std::size_t(close.position()) : page.size();
    Form f{begin, end, {}};
    const std::string body = page.substr(begin, end - begin);
    for (auto c = std::sregex_iterator(body.begin(), body.end(), control); c != std::sregex_iterator(); ++c)
      f.names.insert((*c)[1]);
    forms.push_back(std::move(f));
  }
  for (auto t = std::sregex_iterator(page.begin(), page.end(), tag); t != std::sregex_iterator(); ++t) {
    const std::string element = (*t)[0];
    const std::size_t at = std::size_t(t->position());
    // A form's own tag starts exactly at `begin`, so its `onsubmit` is checked against its own
    // controls too. The pointer goes into `forms`, which must not grow from here on.
    const Form* form = nullptr;
    for (const Form& f : forms)
      if (at >= f.begin && at < f.end) form = &f;
    for (auto h = std::sregex_iterator(element.begin(), element.end(), handler); h != std::sregex_iterator(); ++h) {
      const std::string code = (*h)[1];
      for (auto c = std::sregex_iterator(code.begin(), code.end(), call); c != std::sregex_iterator(); ++c) {
        const std::string name = (*c)[2];
        // The first set applies everywhere; the other two need an enclosing form. With `search()`
        // and an input of id "search", the button is a fault inside the form and none after its
        // closing tag.
        if (kElementMethods.count(name) || (form && (kFormMethods.count(name) || form->names.count(name))))
          faults.push_back(code + " → " + name);
      }
    }
  }
  return faults;
}

TEST(PageHandlers, TheCheckFindsTheCallsTheElementOrItsFormAnswers) {
  struct Case {
    const char* page;
    std::vector<std::string> faults;
  } cases[] = {
      {R"p(<form onsubmit="try { next(); } finally { return false; }"><button id="next">Next</button></form>)p",
       {"try { next(); } finally { return false; } → next"}},
      {R"p(<button id="delete" onclick="remove()">Delete</button>)p", {"remove() → remove"}},
      {R"p(<form><input id="search"><button onclick="search()">Find</button></form>)p", {"search() → search"}},
      {R"p(<form><input id="search"></form><button onclick="search()">Find</button>)p", {}},
      {R"p(<form onsubmit="onNext(); return false;"><button id="next">Next</button></form>)p", {}},
      {R"p(<button onclick="byId('x').focus(); app().Shell.Close()">Go</button>)p", {}},
      {R"p(<button id="reset" onclick="reset()">Reset</button>)p", {}},
      {R"p(<form><button id="clear" onclick="reset()">Clear</button></form>)p", {"reset() → reset"}},
  };
  // The whole list is compared, so an extra fault or a different order fails as well as a missing
  // one.
  for (const Case& c : cases) EXPECT_EQ(Faults(c.page), c.faults) << c.page;
}

TEST(PageHandlers, NoPageCallsANameItsElementOrFormAnswersFirst) {
  const fs::path root = BV_SOURCE_DIR;
  std::vector<std::string> found;
  std::size_t pages = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    if (it->is_directory() && (name.starts_with("build") || name == ".git" || name == "node_modules")) {
      // Must come before the loop's increment, which would otherwise step into the folder.
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || (path.extension() != ".htm" && path.extension() != ".html")) continue;
    ++pages;
    for (const std::string& f : Faults(Read(path)))
      found.push_back(fs::relative(path, root).string() + ": " + f);
  }
  // Without this, a wrong root or a filter that matches nothing would pass with no page checked.
  EXPECT_GT(pages, 100u);
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
