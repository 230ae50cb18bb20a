// The volunteers benchmarks' database: the donors benchmark's generated donors on one engine
// (a Jet file, or a PostgreSQL database of the shared test server) with the add-in's schema
// installed and the volunteers data added set-based in the engine's own dialect, opened through
// a document on a host double that answers for the add-in's managers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "../../../donors/bench/generator.h"
#include "com/variant.h"
#include "datastore/DocumentProvider.h"
#include "testing/fake.h"
#include "testing/pg_server.h"
#include "volunteers/JobManage.h"
#include "volunteers/VolunteerManage.h"

namespace volunteers::bench {

// How many rows of each kind the volunteers data holds.
struct Counts {
  int profiles = 50000, jobs = 10000, assignments = 200000, hours = 1000000;
};

class BenchDatabase {
 public:
  // `engine` "jet" or "pg"; the files go below `dir`.
  BenchDatabase(const std::string& engine, donors::bench::Size size, const std::filesystem::path& dir, Counts counts = {});
  ~BenchDatabase();
  BenchDatabase(const BenchDatabase&) = delete;
  BenchDatabase& operator=(const BenchDatabase&) = delete;

  std::string name;
  bool pg;
  Counts counts;
  std::string path, database;  // the Jet file; the PostgreSQL database
  std::unique_ptr<testing_support::PgClient> client;  // on PostgreSQL, a connection of its own
  com::ComPtr<testing_support::Fake> app, services;
  com::ComPtr<volunteers::JobManage> jobs = com::MakeObject<volunteers::JobManage>();
  com::ComPtr<volunteers::VolunteerManage> profiles = com::MakeObject<volunteers::VolunteerManage>();
  com::ComPtr<benivo::DocumentProvider> doc = com::MakeObject<benivo::DocumentProvider>();
  double generationMs = 0, fillingMs = 0;
};

// Reads every value of every row `sql` answers through the document; answers the rows.
std::size_t ReadAll(const com::Variant& doc, const std::string& sql);

}  // namespace volunteers::bench
