// URL splitting: the cracker's answers for application, web, file and opaque addresses,
// and the texts it refuses (which callers treat as relative to another task).
#include <gtest/gtest.h>

#include "net/url.h"

namespace {

// One address and the parts expected from it. The scheme keeps the case it was written in
// ("HTTPS"), while `id` is the same for either case.
struct CrackCase {
  const char* url;
  const char* scheme;
  net::Scheme id;
  const char* host;
  // The port in the text, or else the scheme's default: 80 for http, 21 for ftp, and 0 for schemes
  // without one, such as res or file.
  int port;
  const char* user;
  const char* password;
  const char* path;
  // Starts with the '?' or '#' itself, so path and extra joined give back the text after the host.
  // A javascript: address is not split this way: "go('a?b')" stays whole in the path.
  const char* extra;
};

class CrackUrlTable : public testing::TestWithParam<CrackCase> {};

TEST_P(CrackUrlTable, SplitsIntoTheParts) {
  const CrackCase& c = GetParam();
  auto parts = net::CrackUrl(c.url);
  // Stops the row when cracking fails, since the checks below dereference `parts`.
  ASSERT_TRUE(parts) << c.url;
  EXPECT_EQ(parts->scheme, c.scheme);
  EXPECT_EQ(parts->schemeId, c.id);
  EXPECT_EQ(parts->host, c.host);
  EXPECT_EQ(parts->port, c.port);
  EXPECT_EQ(parts->user, c.user);
  EXPECT_EQ(parts->password, c.password);
  EXPECT_EQ(parts->path, c.path);
  EXPECT_EQ(parts->extra, c.extra);
}

using S = net::Scheme;
// Some rows pin down one rule each. "joe:s3cr:t@" splits at its first colon, giving user "joe" and
// password "s3cr:t". "[::1]:8080" keeps the brackets in the host and takes the port after them. A
// backslash can begin the path, and "%20" is left undecoded.
INSTANTIATE_TEST_SUITE_P(
    Urls, CrackUrlTable,
    testing::Values(
        CrackCase{"quorvane://donor/details-donor?id=5", "quorvane", S::Unknown, "donor", 0, "", "",
                  "/details-donor", "?id=5"},
        CrackCase{"quorvane://HELP/topic", "quorvane", S::Unknown, "HELP", 0, "", "", "/topic", ""},
        CrackCase{"http://www.example.org", "http", S::Http, "www.example.org", 80, "", "", "", ""},
        CrackCase{"HTTPS://a.b:8443/x/y.htm#top", "HTTPS", S::Https, "a.b", 8443, "", "", "/x/y.htm",
                  "#top"},
        CrackCase{"ftp://joe:s3cr:t@files.example.org/pub/a.zip", "ftp", S::Ftp, "files.example.org",
                  21, "joe", "s3cr:t", "/pub/a.zip", ""},
        CrackCase{"http://[::1]:8080/p?q=%20a", "http", S::Http, "[::1]", 8080, "", "", "/p",
                  "?q=%20a"},
        CrackCase{"res://qvapui.dll/main.htm", "res", S::Res, "qvapui.dll", 0, "", "", "/main.htm", ""},
        CrackCase{"file:///home/u/a%20b.xml", "file", S::File, "", 0, "", "", "/home/u/a%20b.xml", ""},
        CrackCase{"quorvane://donor\\page", "quorvane", S::Unknown, "donor", 0, "", "", "\\page", ""},
        CrackCase{"mailto:someone@example.org?subject=Hi", "mailto", S::Mailto, "", 0, "", "",
                  "someone@example.org", "?subject=Hi"},
        CrackCase{"javascript:go('a?b')", "javascript", S::JavaScript, "", 0, "", "", "go('a?b')", ""}));

// A drive letter such as "C:" is not taken for a scheme, 99999 exceeds the highest port, 65535,
// and "8o" ends in a letter. An empty host is refused for http though file: allows it.
TEST(CrackUrl, RefusesWhatIsNotAnAbsoluteUrl) {
  for (const char* text : {"", "details.htm", "folder/page.htm", "/abs/path", ":nothing",
                           "C:\\Data\\file.xml", "c:/data/file.xml", "http://host:99999/",
                           "http://host:8o/", "http:///nohost", "http:relative", "1http://x/",
                           "http://[::1/"}) {
    EXPECT_FALSE(net::CrackUrl(text)) << text;
  }
}

// Works byte by byte: the two UTF-8 bytes C3 A9 become "%C3%A9". A slash becomes "%2F", so this
// suits a single component or query value; a whole URL would lose its separators.
TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(net::PercentEncode("a-Z_0.~"), "a-Z_0.~");
  EXPECT_EQ(net::PercentEncode("x&y=1 #"), "x%26y%3D1%20%23");
  EXPECT_EQ(net::PercentEncode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(net::PercentEncode(""), "");
  EXPECT_EQ(net::PercentEncode("a b&c=d/\xC3\xA9"), "a%20b%26c%3Dd%2F%C3%A9");
}

}  // namespace
