// Proxy choice from the WinINet-style lists the host's settings produce.
#include <gtest/gtest.h>

#include "net/proxy.h"

namespace {

// Runs ProxyFor over a table of proxy list, bypass list, URL and expected proxy, where an empty
// expectation means the URL goes direct. Each row builds fresh options, so rows do not affect one
// another. A separate test covers access types that ignore the list.
struct ProxyCase {
  const char* proxy;
  const char* bypass;
  const char* url;
  const char* expected;
};

class ProxyTable : public testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyTable, ChoosesByScheme) {
  const ProxyCase& c = GetParam();
  net::TransferOptions o;
  // Without this access type ProxyFor returns before it reads either list.
  o.access = net::AccessType::Proxy;
  o.proxy = c.proxy;
  o.bypass = c.bypass;
  EXPECT_EQ(net::ProxyFor(c.url, o), c.expected) << c.url;
}

// The last row shows that a bypass pattern must cover the whole host: the text after ".org" leaves
// it unmatched.
INSTANTIATE_TEST_SUITE_P(
    Lists, ProxyTable,
    testing::Values(
        ProxyCase{"http=http://proxy:8080", "", "http://www.example.org/a", "http://proxy:8080"},
        // Only an http entry: https goes direct.
        ProxyCase{"http=http://proxy:8080", "", "https://www.example.org/a", ""},
        ProxyCase{"proxy:3128", "", "https://www.example.org/", "proxy:3128"},
        ProxyCase{"proxy:3128 https=secure:443", "", "https://x.org/", "secure:443"},
        ProxyCase{"http=p1:1;ftp=p2:2", "", "ftp://files.org/a", "p2:2"},
        ProxyCase{"proxy:3128", "<local>", "http://intranet/", ""},
        ProxyCase{"proxy:3128", "<local>", "http://www.example.org/", "proxy:3128"},
        ProxyCase{"proxy:3128", "*.Example.ORG;10.*", "http://www.example.org/", ""},
        ProxyCase{"proxy:3128", "*.example.org;10.*", "http://10.1.2.3/", ""},
        ProxyCase{"proxy:3128", "*.example.org", "http://example.org.evil.net/", "proxy:3128"}));

TEST(ProxyFor, OnlyANamedProxyAccessUsesTheList) {
  net::TransferOptions o;
  o.proxy = "proxy:3128";
  for (auto access : {net::AccessType::Preconfig, net::AccessType::Direct}) {
    o.access = access;
    EXPECT_EQ(net::ProxyFor("http://www.example.org/", o), "");
  }
}

}  // namespace
