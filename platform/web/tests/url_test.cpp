// URL classification, relative references, the own-origin rule and res: resources.
#include <gtest/gtest.h>

#include "web/resources.h"
#include "web/url.h"

namespace web {
namespace {

TEST(Url, ParseNamesSchemeAndParts) {
  // The table expects library and name for res: URLs and path for files. Other schemes leave the
  // three empty, so a part put in the wrong place shows as a mismatch.
  struct Case {
    const char* url;
    UrlScheme scheme;
    const char* library;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {"res://qvapui.dll/blank", UrlScheme::Resource, "qvapui.dll", "blank", ""},
      {"RES://QVAPUI.DLL/GIF/CLOSE", UrlScheme::Resource, "QVAPUI.DLL", "GIF/CLOSE", ""},
      {"file:///opt/benivo/ui/a%20b.htm", UrlScheme::File, "", "", "/opt/benivo/ui/a b.htm"},
      {"file://localhost/opt/x.htm", UrlScheme::File, "", "", "/opt/x.htm"},
      {"file:///c:/ui/page.htm", UrlScheme::File, "", "", "c:/ui/page.htm"},
      {"c:\\ui\\PAGE.HTM", UrlScheme::File, "", "", "c:/ui/PAGE.HTM"},
      {"/opt/benivo/x.htm", UrlScheme::File, "", "", "/opt/benivo/x.htm"},
      {"http://example.org/a", UrlScheme::Http, "", "", ""},
      {"https://example.org/a", UrlScheme::Https, "", "", ""},
      {"about:blank", UrlScheme::About, "", "", ""},
      {"quorvane://donors/view?id=5", UrlScheme::Application, "", "", ""},
      {"mailto:a@b.org", UrlScheme::Other, "", "", ""},
      {"page.htm", UrlScheme::None, "", "", ""},
  };
  for (const Case& c : cases) {
    // The rows share the same four checks, so the trace tells which URL a failure belongs to.
    SCOPED_TRACE(c.url);
    UrlParts p = ParseUrl(c.url);
    EXPECT_EQ(p.scheme, c.scheme);
    EXPECT_EQ(p.library, c.library);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.path, c.path);
  }
}

TEST(Url, CombineReadsReferencesAgainstTheBase) {
  struct Case {
    const char* base;
    const char* ref;
    const char* expected;
  };
  // A relative reference replaces the last segment of the base: toolbar gives way to gif/close. A
  // leading slash keeps the library, a full URL replaces the base, a bare host gains the missing
  // slash, and an empty reference returns the base as it is.
  const Case cases[] = {
      {"res://qvapui.dll/toolbar", "gif/close", "res://qvapui.dll/gif/close"},
      {"res://qvapui.dll/toolbar", "/GIF/CLOSE", "res://qvapui.dll/GIF/CLOSE"},
      {"file:///opt/benivo/ui/main.htm", "left.htm", "file:///opt/benivo/ui/left.htm"},
      {"file:///opt/benivo/ui/main.htm", "http://example.org/", "http://example.org/"},
      {"http://example.org", "a.htm", "http://example.org/a.htm"},
      {"file:///opt/a.htm", "", "file:///opt/a.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.ref);
    EXPECT_EQ(CombineUrl(c.base, c.ref), c.expected);
  }
}

TEST(Url, OwnOriginsAreResourcesAndTheInstallFolder) {
  OriginPolicy policy("/opt/benivo/");
  struct Case {
    const char* url;
    bool own;
  };
  const Case cases[] = {
      {"res://qvapui.dll/blank", true},
      {"res://donorsui.dll/HTML/list.htm", true},
      {"file:///opt/benivo/Cache/UI/main.htm", true},
      {"/opt/benivo/ui/x.htm", true},
      {"file:///opt/benivo/../etc/passwd", false},  // climbs out of the folder
      {"file:///opt/benivo/%2e%2e/etc/passwd", false},  // the same, escaped
      {"file:///opt/benivo-other/x.htm", false},    // a sibling sharing the prefix
      {"file:///opt/benivo", false},                // the folder itself is no page
      {"file:///tmp/x.htm", false},
      {"http://example.org/", false},
      {"https://opt/benivo/x.htm", false},
      {"about:blank", false},
      {"quorvane://donors", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(policy.IsOwnOrigin(c.url), c.own);
  }
}

TEST(Resources, NamesMatchWithoutRegardToCaseAndLibrariesGoAway) {
  ResourceRegistry registry;
  registry.Register("qvapui.dll", "TOOLBAR", "<p>tools</p>");
  registry.Register("qvapui.dll", "GIF/CLOSE", "GIF89a", "GIF");
  registry.Register("donorsui.dll", "HTML/list.htm", "<p>list</p>");

  // Asserted rather than expected, because the next line dereferences the result of such a lookup.
  ASSERT_TRUE(registry.FindUrl("res://qvapui.dll/toolbar"));
  EXPECT_EQ(registry.FindUrl("res://QVAPUI.DLL/Toolbar")->content, "<p>tools</p>");
  EXPECT_EQ(registry.Find("qvapui.dll", "gif/close")->type, "GIF");
  // The same library and name under file: find nothing, as FindUrl answers for res: URLs.
  EXPECT_FALSE(registry.FindUrl("file:///qvapui.dll/toolbar"));
  EXPECT_FALSE(registry.FindUrl("res://qvapui.dll/missing"));

  // The library is removed under a different spelling from the one registered. Both of its entries
  // go, while the one from donorsui.dll stays.
  registry.RemoveLibrary("QVAPUI.dll");
  EXPECT_FALSE(registry.FindUrl("res://qvapui.dll/toolbar"));
  EXPECT_FALSE(registry.FindUrl("res://qvapui.dll/GIF/CLOSE"));
  EXPECT_TRUE(registry.FindUrl("res://donorsui.dll/HTML/LIST.HTM"));
}

}  // namespace
}  // namespace web
