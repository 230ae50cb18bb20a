// A 50 MB patch set of five files from a local responder, installed by the update service
// (1048-byte pieces, each reported to a progress object, every file's SHA-256 checked, each
// replaced beside its target), against the baseline of fetching the same files with libcurl
// and renaming them into place by hand.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "../tests/UpdateHost.h"
#include "com/dispatch.h"
#include "crypto/hash.h"
#include "net/transfer.h"
#include "qvbase/UpdateServices.h"

namespace {

// The shell and the progress page as cheap as a host's: the test fake records every call.
class QuietShell : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<QuietShell>("Shell").Method("DoEvents", &QuietShell::DoEvents).Done();
    return table;
  }
  void DoEvents() {}
};
class QuietProgress : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<QuietProgress>("Progress")
        .Method("UpdateBytesDownloaded", &QuietProgress::Count)
        .Method("SetTotalDownloadBytes", &QuietProgress::Total)
        .Done();
    return table;
  }
  bool Count(double n) { bytes += n; return true; }
  bool Total(double) { return true; }
  double bytes = 0;
};

constexpr int kFiles = 5;
constexpr std::size_t kFileBytes = 10 * 1024 * 1024;

struct Bench {
  qvbase_test::UpdateHost host;
  std::string patch;
  std::unique_ptr<qvbase_test::Responder> responder;
  Bench() {
    std::string sets;
    for (int i = 0; i < kFiles; ++i) {
      const std::string data(kFileBytes, static_cast<char>('a' + i));
      const std::string name = "f" + std::to_string(i) + ".bin";
      qvbase_test::WriteFile(host.served / name, data);
      sets += "<entry remote='" + name + "' local='" + name + "' bytes='" + std::to_string(data.size()) + "' sha256='" +
              crypto::LowerHex(crypto::Sha256(data)) + "'/>";
    }
    responder = std::make_unique<qvbase_test::Responder>(host.served.string());
    patch = "<manifest><updates><patch><set id='p' base='" + responder->Url("").substr(0, responder->Url("").size() - 1) +
            "'>" + sets + "</set></patch></updates></manifest>";
  }
};

Bench& Shared() {
  static Bench bench;
  return bench;
}

void BM_UpdateServiceInstallsFiftyMegabytes(benchmark::State& state) {
  Bench& b = Shared();
  auto services = com::MakeObject<qvbase::UpdateServices>();
  com::Variant app = b.host.App(), context;
  services->OnInitialize(app, context);
  b.host.app->Set("Shell", com::Variant(static_cast<com::IDispatch*>(com::MakeObject<QuietShell>().get())));
  auto progress = com::MakeObject<QuietProgress>();
  for (auto _ : state) {
    bool changed = false;
    std::string err;
    if (services->UpdatePatches(b.patch, changed, err, com::Variant(static_cast<com::IDispatch*>(progress.get()))) != 0)
      state.SkipWithError(err.c_str());
    b.host.app->Log().clear();
    std::filesystem::remove(b.host.classDir / "update-log.xml");
  }
}
BENCHMARK(BM_UpdateServiceInstallsFiftyMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineCurlAndRename(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bin";
      const auto temp = b.host.root.path() / ("dl-" + name);
      net::DownloadToFile(b.responder->Url(name), temp, {});
      std::filesystem::rename(temp, b.host.appDir / name);
    }
  }
}
BENCHMARK(BM_BaselineCurlAndRename)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with each file synced before its rename, as the installation does.
void BM_BaselineCurlSyncAndRename(benchmark::State& state) {
  Bench& b = Shared();
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bin";
      const auto temp = b.host.root.path() / ("dl-" + name);
      net::DownloadToFile(b.responder->Url(name), temp, {});
      const int fd = ::open(temp.c_str(), O_RDWR);
      ::fsync(fd);
      ::close(fd);
      std::filesystem::rename(temp, b.host.appDir / name);
    }
  }
}
BENCHMARK(BM_BaselineCurlSyncAndRename)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
