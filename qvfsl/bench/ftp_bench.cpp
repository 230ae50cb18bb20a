// A large file through the FTP file stream against the transfer library's own FTP download of
// it, both from a local pyftpdlib server into a local file. Size in MB from the argument
// (default 100); prints each time and the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FileSystemLib.h"
#include "FtpConnection.h"
#include "FtpFileStream.h"
#include "FtpFolderItem.h"
#include "com/late.h"
#include "com/safearray.h"
#include "ftp_server.h"
#include "net/transfer.h"

namespace {

// Times two ways of fetching one generated file from a local FTP server and compares them. main
// writes the file, starts the server, then has Best run the transfer library's download and the
// FtpFileStream loop three times each, keeping the fastest. Both results go into one temporary
// folder, where their sizes are compared; a difference makes the exit code 1.
template <class F>
double Best(F&& f, int runs = 3) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const long mb = argc > 1 ? std::atol(argv[1]) : 100;
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the path is
  // read from the same string afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "qvfsl-ftp-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::filesystem::path dir = pattern;
  std::filesystem::create_directories(dir / "home");
  {
    std::ofstream out(dir / "home" / "big.bin", std::ios::binary);
    std::string block(1 << 20, '\0');
    // Gives a fixed but varied pattern, the same on every run: i = 1 gives the byte 0x9E and i = 2
    // gives 0x3C. The 1 MiB block is then written mb times.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 24);
    for (long i = 0; i < mb; ++i) out << block;
  }
  qvfsl::testing::FtpServer server((dir / "home").string(), (dir / "commands.log").string());
  // Port 0 means that the server did not start, and there is nothing to measure.
  if (!server.Port()) {
    std::fprintf(stderr, "python3-pyftpdlib is not installed\n");
    return 1;
  }
  const std::string port = std::to_string(server.Port());
  const std::filesystem::path viaCurl = dir / "curl.bin", viaStream = dir / "stream.bin";

  net::TransferOptions options;
  options.user = "ada";
  options.password = "secret";
  const double curl = Best([&] { net::DownloadToFile("ftp://127.0.0.1:" + port + "/big.bin", viaCurl, options); });

  auto fs = com::MakeObject<qvfsl::FileSystemLib>();
  // The FtpConnect call is made once, outside the timing; each timed run looks up the item, opens
  // it, reads it and closes it.
  auto connection = fs->FtpConnect("127.0.0.1", com::Variant("ada"), com::Variant("secret"), com::Variant(false),
                                   com::Variant(false), com::Variant(0), com::Variant(server.Port()),
                                   com::Variant::Missing(), com::Variant(true), com::Variant(false));
  const double stream = Best([&] {
    auto item = com::Call(connection, "GetFolderItem", "/big.bin");
    // The late-bound call returns a plain object, and the cast reaches the C++ class that has
    // OpenStream. The pointer owns nothing, so item must stay alive while it is used.
    auto* typed = dynamic_cast<qvfsl::FtpFolderItem*>(item.RawDispatch());
    auto file = typed->OpenStream(std::nullopt, false, false);
    std::ofstream out(viaStream, std::ios::binary);
    std::vector<std::uint8_t> buffer(1 << 20);
    std::size_t n;
    while ((n = file->Read(buffer.data(), buffer.size())) > 0) out.write(reinterpret_cast<char*>(buffer.data()), n);
    file->CloseStream();
  });
  // Compares lengths, not contents.
  const bool same = std::filesystem::file_size(viaCurl) == std::filesystem::file_size(viaStream);
  // A ratio above 1 means the stream was slower: 1.2 s against 1.0 s prints 1.20.
  std::printf("FtpFileStream %ld MB: %.3f s, libcurl: %.3f s, ratio %.2f%s\n", mb, stream, curl, stream / curl,
              same ? "" : " (sizes differ!)");
  std::error_code ec;
  // With an error code the removal does not throw, so a failed clean-up leaves the exit code to
  // the size check.
  std::filesystem::remove_all(dir, ec);
  return same ? 0 : 1;
}
