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

namespace donors::bench {

struct Size {
  std::int64_t donors = 1000000;
  std::int64_t gifts = 3000000;
};

// Into the Jet file at `path` (made from the schema description beforehand).
void GenerateJet(const std::string& path, Size size);
// Into the PostgreSQL database `database` of the test server (made by the store's creation).
void GeneratePg(const std::string& database, Size size);

}  // namespace donors::bench
