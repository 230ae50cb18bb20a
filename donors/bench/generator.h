// The donors benchmark's data generator: a donor database of a given size (donors, gifts,
// groups and memberships of groups) written straight into the engine under a document — an
// SQLite file behind the Jet provider, or a PostgreSQL database behind the SQL Server provider.
// Last names are three letters and "son" (17,576 of them), so a three-letter prefix finds
// about one donor in 17,576; one donor in fifty is deleted; gifts are spread over all donors.
// On PostgreSQL every third gift is a pledge of three instalments and every other gift has one
// payment (5,000,000 payments for 3,000,000 gifts), and two gifts in fifteen give a soft credit.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {
class PgClient;
}

namespace donors::bench {

struct Size {
  std::int64_t donors = 1000000;
  std::int64_t gifts = 3000000;
};

// Into the Jet file at `path` (made from the schema description beforehand).
void GenerateJet(const std::string& path, Size size);
// Into the PostgreSQL database `database` of the test server (made by the store's creation).
void GeneratePg(const std::string& database, Size size);

// Sets the donors' figure triggers aside on the session of `client` (true) or back (false). A
// session that follows them rewrites, at its commit, the figures of every donor its statements
// touched, one run of donors at a time: a benchmark's statement over the generated gifts or
// payments (tens of thousands of donors) then takes longer than the benchmark. A benchmark that
// loads rows of its own with them aside runs the refresh after, if it reads the figures.
void SetFiguresAside(testing_support::PgClient& client, bool aside);

}  // namespace donors::bench
