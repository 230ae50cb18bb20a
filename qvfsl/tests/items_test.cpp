// Items, listings, item operations and the folder walks, with the system's errors as the
// callers see them.
#include <sys/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "fixture.h"
#include "Volumes.h"

namespace qvfsl::testing {
namespace {

// Runs `f` on a thread without the capabilities that pass over file permissions, so a
// permission test means the same as root and as any user.
template <class F>
void WithoutFileCapabilities(F&& f) {
  // Linux keeps capabilities per thread, so what is dropped here ends with this thread, and the
  // test's own thread can still set up and check files that `f` is barred from.
  std::thread t([&] {
    cap_t caps = cap_get_proc();
    // The first two pass over read, write and search checks, the third over checks for the file's
    // owner. Only the effective set is cleared, which is the one the kernel consults.
    const cap_value_t drop[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    cap_set_flag(caps, CAP_EFFECTIVE, 3, drop, CAP_CLEAR);
    cap_set_proc(caps);
    cap_free(caps);
    f();
  });
  // The join must come before the return, because the thread uses `f` by reference. An exception
  // that left `f` would end the whole process through std::terminate, so callers catch their
  // errors inside it.
  t.join();
}

using ItemsTest = LibraryTest;

TEST_F(ItemsTest, SystemErrorsThroughTheMembers) {
  Write("file.txt", "x");
  // The mode set on this folder below, 0555, lets it be listed and entered but takes no new entry.
  // The last row of the table depends on that, and on running without the capabilities.
  std::filesystem::create_directories(At("locked"));
  Write("dir/inner.txt", "y");
  ::chmod(At("locked").c_str(), 0555);
  // The rows run in order over one tree and each is expected to fail, so none prepares anything
  // for the next. A row that began to succeed could change what later rows find, for example by
  // replacing file.txt.
  struct Case {
    const char* what;
    std::function<void()> call;
    com::HRESULT expected;
  } cases[] = {
      {"missing parent", [&] { com::Call(fs_, "CopyFolderItem", At("file.txt"), At("no/such/copy.txt"), false); }, Win32(3)},
      {"missing file", [&] { com::Call(fs_, "DeleteFolderItem", At("none.txt")); }, Win32(2)},
      {"a file in the way", [&] { com::Call(com::Call(fs_, "GetFolderItem", At("file.txt/sub")), "CreateFolder"); }, Win32(183)},
      {"existing target of a rename", [&] { com::Call(fs_, "RenameFolderItem", At("dir/inner.txt"), At("file.txt")); }, Win32(183)},
      {"existing target of a checked copy", [&] { com::Call(fs_, "CopyFolderItem", At("dir/inner.txt"), At("file.txt"), true); }, Win32(80)},
      {"a folder is no file to delete", [&] { com::Call(fs_, "DeleteFolderItem", At("dir")); }, Win32(5)},
      {"a folder that is not empty", [&] { com::Call(com::Call(fs_, "GetFolderItem", At("dir")), "Delete"); }, Win32(145)},
      {"read-only folder", [&] { com::Call(fs_, "CopyFolderItem", At("file.txt"), At("locked/copy.txt"), false); }, Win32(5)},
  };
  // The loop catches ComError inside the thread, so a failing row is reported by its label and the
  // remaining rows still run.
  WithoutFileCapabilities([&] {
    for (const auto& c : cases) {
      try {
        c.call();
        ADD_FAILURE() << c.what << ": no error";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), c.expected) << c.what;
        EXPECT_FALSE(e.description().empty()) << c.what;
        // Some rows call the entry object and some an item, hence the two accepted sources. The
        // check does not tie a row to one of them.
        EXPECT_TRUE(e.source() == "FileSystemLib" || e.source() == "FolderItem") << c.what << ": " << e.source();
      }
    }
  });
  // The missing-file row above already proves that this call raises, so only the wording of the
  // description is compared here.
  try {
    com::Call(fs_, "DeleteFolderItem", At("none.txt"));
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "The system cannot find the file specified.");
  }
  // The refused rename and the refused checked copy both aimed at file.txt, so its content shows
  // that neither touched the target before failing.
  EXPECT_EQ(Read("file.txt"), "x");
}

TEST_F(ItemsTest, ExistsOfFilesAndFolders) {
  Write("a.txt", "abc");
  std::filesystem::create_directories(At("locked/inner"));
  EXPECT_TRUE(com::Call(fs_, "FileExists", At("a.txt")).ToBool());
  EXPECT_FALSE(com::Call(fs_, "FileExists", At("nothing/a.txt")).ToBool());
  EXPECT_TRUE(com::Call(fs_, "FolderExists", root_ + "\\locked").ToBool());
  EXPECT_FALSE(com::Call(fs_, "FolderExists", At("a.txt")).ToBool());
  // The second argument decides whether a folder counts as a file: with false the existing folder
  // answers True, with true the same folder answers False.
  EXPECT_TRUE(com::Call(fs_, "FileExists", At("locked"), false).ToBool());
  EXPECT_FALSE(com::Call(fs_, "FileExists", At("locked"), true).ToBool());
  ::chmod(At("locked").c_str(), 0);
  // An item below a folder that denies access answers with the folder's attributes.
  WithoutFileCapabilities([&] { EXPECT_TRUE(com::Call(fs_, "FolderExists", At("locked/inner")).ToBool()); });
  // No path at all is an invalid argument under the library's own source, by either member.
  for (const char* member : {"FileExists", "FolderExists"}) {
    try {
      com::Call(fs_, member, "");
      ADD_FAILURE() << member << " of no path raised nothing";
    } catch (const com::ComError& e) {
      // FromNumber(5) is the library's own argument error, a different HRESULT from Win32(5), the
      // system's denied access. The two must not be swapped in these tests.
      EXPECT_EQ(e.hr(), com::ComError::FromNumber(5).hr()) << member;
      EXPECT_EQ(e.source(), "QVFSL") << member;
    }
  }
}

TEST_F(ItemsTest, ItemAnswersFromItsRecordUntilRefreshed) {
  Write("a.txt", "12345");
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("a.txt"));
  EXPECT_TRUE(com::Get(item, "Exists").ToBool());
  EXPECT_EQ(com::Get(item, "Size").ToInt64(), 5);
  EXPECT_EQ(com::Get(item, "Name").ToString(), "a.txt");
  EXPECT_EQ(com::Get(com::Get(item, "Path"), "Extension").ToString(), ".txt");
  // The file goes behind the item's back. Exists still answers True from the record until Refresh
  // drops it, and only then does Size refuse.
  std::filesystem::remove(At("a.txt"));
  EXPECT_TRUE(com::Get(item, "Exists").ToBool());
  com::Call(item, "Refresh");
  EXPECT_FALSE(com::Get(item, "Exists").ToBool());
  EXPECT_EQ(ErrorOf([&] { com::Get(item, "Size"); }), com::ComError::FromNumber(5).hr());
  // No Refresh follows this write, yet Exists turns True: an answer of "not there" is not held the
  // way a found record is.
  Write("a.txt", "1");
  EXPECT_TRUE(com::Get(item, "Exists").ToBool());
  // Attribute 1 reaches the disk as the loss of the owner's write permission, which is checked in
  // the file system itself and not through the item.
  com::Put(item, "Attributes", 1);
  EXPECT_EQ(std::filesystem::status(At("a.txt")).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
  com::Call(item, "Refresh");
  EXPECT_EQ(com::Get(item, "Attributes").ToInt32() & 1, 1);
  // Putting 128 replaces the value and does not add to it. The check after it compares the whole
  // number, where the one before masks bit 1 only, so it also proves that the read-only bit is
  // gone.
  com::Put(item, "Attributes", 128);
  com::Call(item, "Refresh");
  EXPECT_EQ(com::Get(item, "Attributes").ToInt32(), 128);
  const com::Variant rootItem = com::Call(fs_, "GetFolderItem", "/");
  EXPECT_TRUE(com::Get(rootItem, "Exists").ToBool());
  EXPECT_TRUE(com::Get(rootItem, "PathIsRoot").ToBool());
  EXPECT_EQ(ErrorOf([&] { com::Get(rootItem, "Parent"); }), com::ComError::FromNumber(5).hr());
  // A root answers from a record that no search filled.
  EXPECT_FALSE(com::Get(rootItem, "IsFolder").ToBool());
  EXPECT_EQ(com::Get(rootItem, "Size").ToDouble(), 0);
  EXPECT_EQ(com::Get(rootItem, "Attributes").ToInt32(), 0);
  EXPECT_EQ(com::Get(rootItem, "Name").ToString(), "");
  // The root can be listed although IsFolder has just answered False for it, so a listing must not
  // depend on that answer.
  EXPECT_TRUE(com::Call(rootItem, "EnumFolder").IsObject());
}

// An item for a path that does not exist binds and answers what needs no record; what needs
// the record refuses with 5, and deleting it fails with the system's not-found errors.
TEST_F(ItemsTest, AMissingItemBindsAndRefusesWhatNeedsItsRecord) {
  // The folder d has to exist: deleting a missing file in a present folder gives 2, while the path
  // through the missing folder gone gives 3.
  std::filesystem::create_directories(At("d"));
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("d/None.txt"));
  EXPECT_FALSE(com::Get(item, "Exists").ToBool());
  EXPECT_EQ(com::Get(item, "Name").ToString(), "None.txt");
  EXPECT_FALSE(com::Get(item, "IsFolder").ToBool());
  EXPECT_EQ(ErrorOf([&] { com::Get(item, "Size"); }), com::ComError::FromNumber(5).hr());
  EXPECT_EQ(ErrorOf([&] { com::Call(item, "Delete"); }), Win32(2));
  EXPECT_EQ(ErrorOf([&] { com::Call(com::Call(fs_, "GetFolderItem", At("gone/x.txt")), "Delete"); }), Win32(3));

  // With the cache off every question reads the item again.
  Write("c.txt", "c");
  const com::Variant uncached = com::Call(fs_, "GetFolderItem", At("c.txt"));
  com::Put(uncached, "Cached", false);
  EXPECT_TRUE(com::Get(uncached, "Exists").ToBool());
  std::filesystem::remove(At("c.txt"));
  EXPECT_FALSE(com::Get(uncached, "Exists").ToBool());

  // An empty folder is removed by CascadeDelete unless only its contents go.
  std::filesystem::create_directories(At("empty"));
  // The calls in this file show what follows the first argument: whether errors are ignored,
  // whether only the contents go, and whether subfolders are included. Here the third is true, so
  // the folder itself stays.
  com::Call(com::Call(fs_, "GetFolderItem", At("empty")), "CascadeDelete", "", false, true);
  EXPECT_TRUE(std::filesystem::exists(At("empty")));
  com::Call(com::Call(fs_, "GetFolderItem", At("empty")), "CascadeDelete");
  EXPECT_FALSE(std::filesystem::exists(At("empty")));
}

// A refusal the library raises without a source of its own carries the library's, whichever
// object refused; a stream given a buffer of no kind it reads names itself.
TEST_F(ItemsTest, RefusalsWithoutASourceOfTheirOwnCarryTheLibrarys) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  const com::Variant missing = com::Call(fs_, "GetFolderItem", At("none.txt"));
  const com::Variant file = com::Call(fs_, "GetFolderItem", At("a.txt"));
  const com::Variant path = com::Call(fs_, "GetPathObject", At("a.txt"));
  const com::Variant stream = com::Call(fs_, "OpenStream", At("a.txt"));
  // The file object is taken out of its stream first and closed on its own, which leaves a closed
  // file to attach in the table below.
  const com::Variant closed = com::Get(com::Call(fs_, "OpenStream", At("b.txt")), "OpenFile");
  com::Call(closed, "CloseFile");
  // Made directly and given no root, so asking for its label is refused with 91 before any volume
  // is involved.
  const com::Variant volume(com::MakeObject<Volume>());
  // A double is no buffer. It is a named variable because the row passes a reference to it, which
  // must stay valid until the loop has run.
  com::Variant number(2.5);
  const struct {
    const char* what;
    int number;
    std::string source;
    std::function<void()> call;
  } cases[] = {
      {"the size of a missing item", 5, "QVFSL", [&] { com::Get(missing, "Size"); }},
      {"a listing of a file", 5, "QVFSL", [&] { com::Call(file, "EnumFolder"); }},
      {"a text stream both read and written", 5, "QVFSL", [&] { com::Call(file, "OpenTextStream", 3); }},
      {"a wide-call setting there is none of", 5, "QVFSL", [&] { com::Put(fs_, "WideCallSupport", 3); }},
      {"no path", 5, "QVFSL", [&] { com::Call(fs_, "GetPathObject", ""); }},
      {"a segment past the last", 9, "QVFSL", [&] { com::Get(path, "Segments", 99); }},
      {"a join of nothing", 9, "QVFSL", [&] { com::Call(path, "ConcatPath"); }},
      {"the name of an address without segments", 13, "QVFSL",
       [&] { com::Get(com::Call(fs_, "GetPathObject", "ftp://"), "Name"); }},
      {"a seek from no origin", 380, "QVFSL", [&] { com::Call(stream, "SeekPosition", 0, 3); }},
      {"a stream attached to a closed file", -1, "QVFSL", [&] { com::Call(stream, "Attach", closed); }},
      {"a volume with no root", 91, "QVFSL", [&] { com::Get(volume, "VolumeLabel"); }},
      {"a buffer of no kind a stream reads", 5, "FileStream", [&] { com::Call(stream, "ReadStream", com::Ref(number)); }},
  };
  // Both number and source are compared, since several rows share the number 5 and differ only in
  // who raised it: the last row names FileStream, the others QVFSL.
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
      EXPECT_EQ(e.source(), c.source) << c.what;
    }
  }
}

// OpenStream with every argument 0 creates a new file for reading and writing, and refuses an
// existing one; with no arguments it opens an existing file for reading.
TEST_F(ItemsTest, OpenStreamsZerosAndDefaults) {
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("new.bin"));
  com::Variant stream = com::Call(item, "OpenStream", 0, 0, 0, 0);
  const com::Variant created = com::Get(stream, "OpenFile");
  EXPECT_EQ(com::Get(created, "Mode").ToInt32(), 1);
  // Access comes back as a signed 32-bit value, and 0xC0000000 has the top bit set, so it would be
  // negative. The cast makes the comparison one of bits: 0x80000000 for reading plus 0x40000000
  // for writing.
  EXPECT_EQ(static_cast<std::uint32_t>(com::Get(created, "Access").ToInt32()), 0xC0000000u);
  EXPECT_EQ(com::Get(created, "Sharing").ToInt32(), 1);
  // The stream is closed before the second attempt, so the error 80 that follows comes from the
  // file being there and not from its being held open.
  com::Call(stream, "CloseStream");
  EXPECT_TRUE(std::filesystem::exists(At("new.bin")));
  EXPECT_EQ(ErrorOf([&] { com::Call(item, "OpenStream", 0, 0, 0, 0); }), Win32(80));
  // Leaving the arguments out is not the same as passing zeros: the same item that has just
  // refused with 80 now opens the existing file, with mode 3 and the read bit alone.
  stream = com::Call(item, "OpenStream");
  const com::Variant read = com::Get(stream, "OpenFile");
  EXPECT_EQ(com::Get(read, "Mode").ToInt32(), 3);
  EXPECT_EQ(static_cast<std::uint32_t>(com::Get(read, "Access").ToInt32()), 0x80000000u);
  com::Call(stream, "CloseStream");
}

TEST_F(ItemsTest, CreateFolderMakesTheMissingParents) {
  // Neither a nor a/b exists yet, and the path is written with backslashes, so the call has to
  // translate the separators and create three levels.
  const com::Variant item = com::Call(fs_, "GetFolderItem", root_ + "\\a\\b\\c");
  com::Call(item, "CreateFolder");
  EXPECT_TRUE(std::filesystem::is_directory(At("a/b/c")));
  // The item was bound before the folder existed and answers correctly without a Refresh.
  EXPECT_TRUE(com::Get(item, "IsFolder").ToBool());
  // A second call on the existing folder must raise nothing; an exception here would fail the
  // test.
  com::Call(item, "CreateFolder");
}

TEST_F(ItemsTest, ListingsWithPatterns) {
  Write("list/a.txt", "1");
  Write("list/B.TXT", "22");
  Write("list/c.log", "333");
  std::filesystem::create_directories(At("list/sub"));
  std::filesystem::create_directories(At("empty"));
  // A listing stands on its first entry as soon as it opens, so the loop reads before it steps;
  // stepping first would lose that entry. Names go into a set because the order of entries is not
  // checked.
  auto names = [&](const char* filter) {
    std::set<std::string> out;
    const com::Variant listing = com::Call(fs_, "EnumFolder", At("list"), filter);
    while (com::Get(listing, "IsOpen").ToBool()) {
      out.insert(com::Get(listing, "Name").ToString());
      // IsFolder must agree with bit 16 of the attributes for each entry, which sub tests one way
      // and the files the other.
      EXPECT_EQ(com::Get(listing, "IsFolder").ToBool(), (com::Get(listing, "Attributes").ToInt32() & 16) != 0);
      com::Call(listing, "GetNextItem");
    }
    return out;
  };
  EXPECT_EQ(names(""), (std::set<std::string>{"a.txt", "B.TXT", "c.log", "sub"}));
  // Patterns ignore case, so B.TXT is matched too. In the next check the leading backslash is
  // dropped and the question mark stands for the single character c.
  EXPECT_EQ(names("*.txt"), (std::set<std::string>{"a.txt", "B.TXT"}));
  EXPECT_EQ(names("\\?.log"), (std::set<std::string>{"c.log"}));
  // A pattern that matches nothing raises 2, whereas an empty folder without a pattern gives a
  // listing that is closed from the start. Callers have to handle both.
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "EnumFolder", At("list"), "*.xyz"); }), Win32(2));
  EXPECT_FALSE(com::Get(com::Call(fs_, "EnumFolder", At("empty")), "IsOpen").ToBool());
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "EnumFolder", At("list/a.txt")); }), com::ComError::FromNumber(5).hr());

  // Only a.txt matches, so the first step already ends the search. The item is taken before that
  // step, because afterwards it is refused.
  const com::Variant listing = com::Call(fs_, "EnumFolder", At("list"), "a.*");
  const com::Variant first = com::Call(listing, "GetFolderItem");
  EXPECT_EQ(com::Get(first, "Size").ToInt64(), 1);
  EXPECT_EQ(com::Get(com::Get(first, "Path"), "FullPath").ToString(), At("list/a.txt"));
  EXPECT_TRUE(com::Get(listing, "Folder").IsNothing());
  EXPECT_TRUE(com::Call(listing, "CloneFolderItem").IsNothing());
  // The step past the last entry answers False without an error, and the listing still gives the
  // last entry's name.
  EXPECT_FALSE(com::Call(listing, "GetNextItem").ToBool());
  EXPECT_EQ(com::Get(listing, "Name").ToString(), "a.txt");
  // The search is over: a further step fails on its closed handle.
  EXPECT_EQ(ErrorOf([&] { com::Call(listing, "GetNextItem"); }), Win32(6));
  // Taking an item after the end is refused by the enumerator itself with 425, unlike the further
  // step above, which passes on the system's error 6.
  try {
    com::Call(listing, "GetFolderItem");
    ADD_FAILURE();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 425);
    EXPECT_EQ(e.source(), "FolderEnumerator");
    EXPECT_EQ(e.description(), "Invalid object use");
  }
}

TEST_F(ItemsTest, CascadeDeleteRemovesALinkButNotWhatItPointsTo) {
  Write("outside/keep.txt", "keep");
  Write("tree/a.txt", "a");
  Write("tree/sub/b.txt", "b");
  // One link names a folder and one a file. A walk that went through the folder link would delete
  // keep.txt, so the links have to be removed as entries and never entered.
  std::filesystem::create_directory_symlink(At("outside"), At("tree/sub/link"));
  std::filesystem::create_symlink(At("outside/keep.txt"), At("tree/file-link"));
  com::Call(com::Call(fs_, "GetFolderItem", At("tree")), "CascadeDelete");
  EXPECT_FALSE(std::filesystem::exists(At("tree")));
  EXPECT_EQ(Read("outside/keep.txt"), "keep");

  Write("tree2/a.txt", "a");
  Write("tree2/sub/b.txt", "b");
  com::Call(com::Call(fs_, "GetFolderItem", At("tree2")), "CascadeDelete", "", false, true);
  EXPECT_TRUE(std::filesystem::is_empty(At("tree2")));
  // The last argument, false, leaves subfolders alone. The walk then cannot empty tree3, and
  // removing it fails with 145.
  Write("tree3/sub/b.txt", "b");
  EXPECT_EQ(ErrorOf([&] { com::Call(com::Call(fs_, "GetFolderItem", At("tree3")), "CascadeDelete", "", false, false, false); }),
            Win32(145));
  // Ignoring errors, the files go, the subfolders stay, and so does the folder that holds them.
  Write("tree3/c.txt", "c");
  com::Call(com::Call(fs_, "GetFolderItem", At("tree3")), "CascadeDelete", "", true, false, false);
  EXPECT_FALSE(std::filesystem::exists(At("tree3/c.txt")));
  EXPECT_EQ(Read("tree3/sub/b.txt"), "b");
}

TEST_F(ItemsTest, CopyFolderCopiesTheTreeWithTimesAndLinksAsLinks) {
  Write("src/a.txt", std::string(200000, 'a'));
  Write("src/sub/b.txt", "b");
  Write("outside/o.txt", "o");
  std::filesystem::create_directory_symlink(At("outside"), At("src/link"));
  Write("dst/a.txt", "old");
  ::chmod(At("dst/a.txt").c_str(), 0444);
  // With false, files already in the target are kept and missing ones are added: a.txt stays "old"
  // while sub/b.txt arrives. In CopyFolderItem the flag works the other way round, where false
  // replaces the target.
  com::Call(fs_, "CopyFolder", At("src"), At("dst"), false);
  EXPECT_EQ(Read("dst/a.txt"), "old");
  EXPECT_EQ(Read("dst/sub/b.txt"), "b");
  EXPECT_TRUE(std::filesystem::is_symlink(At("dst/link")));
  EXPECT_EQ(std::filesystem::read_symlink(At("dst/link")), At("outside"));
  // Without the third argument existing files are replaced, here even one whose mode is 0444.
  com::Call(fs_, "CopyFolder", At("src"), At("dst"));
  EXPECT_EQ(Read("dst/a.txt"), std::string(200000, 'a'));
  // File times carry 100-nanosecond intervals.
  const auto apart = std::filesystem::last_write_time(At("dst/sub/b.txt")) - std::filesystem::last_write_time(At("src/sub/b.txt"));
  // A time cut to whole 100-nanosecond steps may differ by up to 99 ns: a source ending in 567 ns
  // is kept as 500, which is 67 apart.
  EXPECT_LT(std::chrono::abs(apart), std::chrono::nanoseconds(100));
}

TEST_F(ItemsTest, CopyFolderCopiesWhatItCanThenRaisesTheFirstFailure) {
  Write("src/a.txt", "a");
  Write("src/secret.txt", "s");
  Write("src/z.txt", "z");
  ::chmod(At("src/secret.txt").c_str(), 0);
  WithoutFileCapabilities([&] {
    // ErrorOf runs inside the thread and hands the error back as a value, so no exception leaves
    // the thread.
    EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "CopyFolder", At("src"), At("dst")); }), Win32(5));
  });
  EXPECT_EQ(Read("dst/a.txt"), "a");
  EXPECT_EQ(Read("dst/z.txt"), "z");
  // The failed file must not leave an empty or partial target behind.
  EXPECT_FALSE(std::filesystem::exists(At("dst/secret.txt")));
}

TEST_F(ItemsTest, MoveAndRename) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  // The last argument, 1, lets the move replace b.txt, which then holds "a".
  com::Call(fs_, "MoveFolderItem", At("a.txt"), At("b.txt"), 1);
  EXPECT_EQ(Read("b.txt"), "a");
  const com::Variant item = com::Call(fs_, "GetFolderItem", At("b.txt"));
  // Putting Name renames the file on disk within its folder, and the item follows it to the new
  // name, as Exists shows.
  com::Put(item, "Name", "c.txt");
  EXPECT_EQ(Read("c.txt"), "a");
  EXPECT_TRUE(com::Get(item, "Exists").ToBool());
  com::Call(fs_, "CopyFolderItem", At("c.txt"), At("d.txt"), true);
  EXPECT_EQ(Read("d.txt"), "a");
  // The copy says whether an existing target stops it: there is no default.
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "CopyFolderItem", At("c.txt"), At("e.txt")); }),
            com::ComError::FromNumber(449).hr());
  // The call without the flag is refused before a target is created.
  EXPECT_FALSE(std::filesystem::exists(At("e.txt")));
  Write("d.txt", "old");
  com::Call(fs_, "CopyFolderItem", At("c.txt"), At("d.txt"), false);
  EXPECT_EQ(Read("d.txt"), "a");
}

}  // namespace
}  // namespace qvfsl::testing
