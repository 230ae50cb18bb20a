// File streams and text streams.
#include "Common.h"
#include "FtpFileStream.h"
#include "fixture.h"

#include <filesystem>
#include <functional>

#include "com/safearray.h"
#include "com/strings.h"
#include "win/errors.h"
#include "win/types.h"

namespace qvfsl::testing {
namespace {

using StreamsTest = LibraryTest;

constexpr int ForReading = 1, ForWriting = 2, ForAppending = 8;

TEST_F(StreamsTest, TextStreamModesOverALongerFile) {
  Write("t.txt", "a much longer first line\r\nsecond line\r\n");
  com::Variant text = com::Call(fs_, "OpenTextStream", At("t.txt"), ForWriting);
  com::Call(text, "WriteLine", "new");
  com::Call(text, "CloseStream");
  EXPECT_EQ(Read("t.txt"), "new\r\n");
  text = com::Call(fs_, "OpenTextStream", At("t.txt"), ForAppending);
  com::Call(text, "WriteLine", "more");
  com::Call(text, "WriteBlankLines", 2);
  com::Call(text, "CloseStream");
  EXPECT_EQ(Read("t.txt"), "new\r\nmore\r\n\r\n\r\n");
  text = com::Call(fs_, "OpenTextStream", At("created.txt"), ForAppending);
  com::Call(text, "WriteLine", "x");
  com::Call(text, "CloseStream");
  EXPECT_EQ(Read("created.txt"), "x\r\n");
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "OpenTextStream", At("t.txt"), ForReading | ForWriting); }),
            com::ComError::FromNumber(5).hr());
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "OpenTextStream", At("missing.txt"), ForReading); }), Win32(2));
}

TEST_F(StreamsTest, ReadLineTakesEveryLineEndAcrossChunks) {
  const std::string longLine(5000, 'x');
  std::string content = "one\rtwo\nthree\r\n" + longLine + "\r\n\r\nlast";
  // A CR LF pair straddling the first read-ahead chunk's end.
  const std::string pad(65536 - content.size() - 1, 'p');
  content += "\n" + pad + "\r\nafter";
  Write("lines.txt", content);
  const com::Variant text = com::Call(fs_, "OpenTextStream", At("lines.txt"));
  std::vector<std::string> lines;
  while (!com::Get(text, "AtEndOfStream").ToBool()) lines.push_back(com::Call(text, "ReadLine").ToString());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "one");
  EXPECT_EQ(lines[1], "two");
  EXPECT_EQ(lines[2], "three");
  EXPECT_EQ(lines[3], longLine);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "last");
  EXPECT_EQ(lines[6], pad);
  EXPECT_EQ(lines[7], "after");
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "");
}

TEST_F(StreamsTest, ColumnAndSeeksAgreeWithTheLinesRead) {
  Write("c.txt", "ab\r\ncd\r\nef");
  const com::Variant text = com::Call(fs_, "OpenTextStream", At("c.txt"));
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "ab");
  EXPECT_EQ(com::Get(text, "Column").ToInt32(), 4);
  EXPECT_EQ(com::Call(text, "ReadStream", 2).ToString(), "cd");
  EXPECT_TRUE(com::Get(text, "AtEndOfLine").ToBool());
  com::Call(text, "SeekColumn", 1);
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "ab");
  EXPECT_EQ(com::Call(text, "ReadToEnd").ToString(), "cd\r\nef");
  EXPECT_TRUE(com::Get(text, "AtEndOfStream").ToBool());
}

TEST_F(StreamsTest, Utf16TextIsFoundByItsByteOrderMark) {
  const std::string utf16 = "\xFF\xFE" + com::Utf8ToUtf16LeBytes("Grüße\r\nzwei\nend");
  Write("u.txt", utf16);
  com::Variant text = com::Call(fs_, "OpenTextStream", At("u.txt"));
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "Grüße");
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "zwei");
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "end");
  EXPECT_TRUE(com::Get(text, "AtEndOfStream").ToBool());
  text = com::Call(fs_, "OpenTextStream", At("u.txt"));
  EXPECT_EQ(com::Call(text, "ReadToEnd").ToString(), "Grüße\r\nzwei\nend");
  // A CR or LF byte that is half of another character (U+010A, U+0D41) does not cut the line.
  Write("halves.txt", "\xFF\xFE" + com::Utf8ToUtf16LeBytes("\u010A\u0D41\r\nnext"));
  text = com::Call(fs_, "OpenTextStream", At("halves.txt"));
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "\u010A\u0D41");
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), "next");
  // Reading to the end does not mark the stream as UTF-16: a line read that does not start at
  // the byte-order mark then takes the bytes as they are.
  Write("ab.txt", "\xFF\xFE" + com::Utf8ToUtf16LeBytes("ab\r\n"));
  text = com::Call(fs_, "OpenTextStream", At("ab.txt"));
  EXPECT_EQ(com::Call(text, "ReadToEnd").ToString(), "ab\r\n");
  com::Call(text, "SeekColumn", 3);
  EXPECT_EQ(com::Call(text, "ReadLine").ToString(), std::string("a\0b\0", 4));
  Write("short.txt", "\xFF\xFE");
  EXPECT_EQ(com::Call(com::Call(fs_, "OpenTextStream", At("short.txt")), "ReadLine").ToString(), "\xFF\xFE");
}

// The line end a text stream writes is its own; reads of nothing and moves out of range leave
// the position where it was.
TEST_F(StreamsTest, LineEndsWrittenAndReadsThatMoveNothing) {
  com::Variant text = com::Call(fs_, "OpenTextStream", At("n.txt"), ForWriting);
  EXPECT_EQ(ErrorOf([&] { com::Put(text, "NewLine", ""); }), com::ComError::FromNumber(380).hr());
  EXPECT_EQ(com::Get(text, "NewLine").ToString(), "\r\n");
  com::Put(text, "NewLine", "\n");
  com::Call(text, "WriteLine", "x");
  com::Call(text, "WriteBlankLines", 3);
  com::Call(text, "WriteBlankLines", 0);
  com::Call(text, "CloseStream");
  EXPECT_EQ(Read("n.txt"), "x\n\n\n\n");

  Write("m.txt", "0123456789ab");
  text = com::Call(fs_, "OpenTextStream", At("m.txt"));
  EXPECT_EQ(com::Call(text, "ReadStream", 10).ToString(), "0123456789");
  EXPECT_EQ(com::Get(text, "Column").ToInt32(), 10);
  const std::function<void()> nothing[] = {
      [&] { EXPECT_EQ(com::Call(text, "ReadStream").ToString(), ""); },
      [&] { EXPECT_EQ(com::Call(text, "ReadStream", 0).ToString(), ""); },
      [&] { EXPECT_EQ(com::Call(text, "ReadStream", -1).ToString(), ""); },
      [&] { com::Call(text, "SeekColumn", 0); },
      [&] { com::Call(text, "SeekColumn", 12); },
      [&] { EXPECT_FALSE(com::Get(text, "AtEndOfLine").ToBool()); },
  };
  for (std::size_t i = 0; i < std::size(nothing); ++i) {
    nothing[i]();
    EXPECT_EQ(com::Get(text, "Column").ToInt32(), 10) << i;
  }
  com::Call(text, "SeekColumn", 11);
  EXPECT_EQ(com::Get(text, "Column").ToInt32(), 10);
  com::Call(text, "ReadToEnd");
  // At the end of the stream no byte is read.
  EXPECT_FALSE(com::Get(text, "AtEndOfLine").ToBool());
  EXPECT_EQ(com::Get(text, "Column").ToInt32(), 12);
  com::Call(text, "SeekColumn", 1);
  EXPECT_EQ(com::Get(text, "Column").ToInt32(), 0);
}

// The rest of a file that no text can hold is refused (sparse files: no blocks are written), as
// is an empty line end; the refusals carry the library's source.
TEST_F(StreamsTest, ATextStreamRefusesWhatNoTextCanHold) {
  Write("n.txt", "x");
  const com::Variant writing = com::Call(fs_, "OpenTextStream", At("n.txt"), ForWriting);
  const struct {
    std::uint64_t size;
    int number;
  } sizes[] = {{2147483648ull, 6}, {4294967295ull, 6}, {4294967296ull, 5}};
  std::vector<std::pair<int, std::function<void()>>> cases = {{380, [&] { com::Put(writing, "NewLine", ""); }}};
  for (const auto& size : sizes) {
    const std::string name = "big" + std::to_string(size.size) + ".bin";
    Write(name, "");
    std::filesystem::resize_file(At(name), size.size);
    cases.push_back({size.number, [this, name] { com::Call(com::Call(fs_, "OpenTextStream", At(name)), "ReadToEnd"); }});
  }
  for (const auto& [number, call] : cases) {
    try {
      call();
      ADD_FAILURE() << number << ": no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), number);
      EXPECT_EQ(e.source(), "QVFSL") << number;
    }
  }
}

// A failed line read names the text stream; a failed write passes the file stream's error on.
TEST_F(StreamsTest, OnlyALineReadNamesTheTextStreamInItsErrors) {
  Write("r.txt", "line\r\n");
  const com::Variant reading = com::Call(fs_, "OpenTextStream", At("r.txt"), ForReading);
  const com::Variant closed = com::Call(fs_, "OpenTextStream", At("r.txt"), ForReading);
  com::Call(closed, "CloseStream");
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* source;
  };
  const Case cases[] = {
      {"ReadLine", [&] { com::Call(closed, "ReadLine"); }, "ITextStream"},
      {"WriteLine", [&] { com::Call(reading, "WriteLine", "x"); }, "FileStream"},
      {"WriteBlankLines", [&] { com::Call(reading, "WriteBlankLines", 2); }, "FileStream"},
      // An error raised inside the text stream with no source of its own names the text-stream
      // interface.
      {"a column past any number", [&] { com::Call(reading, "SeekColumn", com::Variant(~0ull)); }, "ITextStream"},
  };
  for (const auto& c : cases) {
    std::string source = "(nothing raised)";
    try {
      c.call();
    } catch (const com::ComError& e) {
      source = e.source();
    }
    EXPECT_EQ(source, c.source) << c.what;
  }
  EXPECT_EQ(Read("r.txt"), "line\r\n");
}

TEST_F(StreamsTest, ReadStreamFillsTheCallersBuffer) {
  Write("b.bin", "hello world");
  const com::Variant stream = com::Call(fs_, "OpenStream", At("b.bin"));
  com::Variant bytes(com::SafeArray::FromBytes(std::vector<std::uint8_t>(5)));
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(bytes), 0, -1).ToInt32(), 5);
  EXPECT_EQ(std::string(bytes.RawArray()->bytes().begin(), bytes.RawArray()->bytes().end()), "hello");
  com::Variant text(std::string(6, ' '));
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(text)).ToInt32(), 6);
  EXPECT_EQ(text.ToString(), " world");
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(text)).ToInt32(), 0);
  EXPECT_EQ(com::Get(stream, "Position").ToInt32(), 11);
  // Offset + Count must fit the buffer; -1 counts the whole buffer.
  for (const auto& [offset, count] : {std::pair{3, 5}, std::pair{1, -1}})
    EXPECT_EQ(ErrorOf([&] { com::Call(stream, "ReadStream", com::Ref(bytes), offset, count); }),
              com::ComError::FromNumber(5).hr()) << offset << " " << count;
  // An empty text reads nothing, whatever the Count.
  com::Call(stream, "SeekPosition", 0, 0);
  com::Variant none{std::string()};
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(none), 0, 4).ToInt32(), 0);
  EXPECT_EQ(com::Get(stream, "Position").ToInt32(), 0);
  // Elements before Offset keep what they held.
  com::Variant ten(com::SafeArray::FromBytes(std::vector<std::uint8_t>(10, '.')));
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(ten), 4, 6).ToInt32(), 6);
  EXPECT_EQ(std::string(ten.RawArray()->bytes().begin(), ten.RawArray()->bytes().end()), "....hello ");
  com::Variant number(42);
  EXPECT_EQ(ErrorOf([&] { com::Call(stream, "ReadStream", com::Ref(number)); }), com::ComError::FromNumber(5).hr());
  EXPECT_EQ(com::Get(com::Get(stream, "OpenFile"), "GetIoBufferSizeHint").ToInt32(), 65536);
}

TEST_F(StreamsTest, WritingSeekingAndLength) {
  const com::Variant stream = com::Call(fs_, "OpenStream", At("w.bin"), 1, static_cast<std::int32_t>(0xC0000000u), 1, 0);
  com::Variant text("abcdef");
  // A Count of -1 is the whole text, so with an Offset it no longer fits.
  EXPECT_EQ(ErrorOf([&] { com::Call(stream, "WriteStream", com::Ref(text), 2, -1); }), com::ComError::FromNumber(5).hr());
  EXPECT_EQ(com::Call(stream, "WriteStream", com::Ref(text), 2, 4).ToInt32(), 4);
  com::Call(stream, "SeekPosition", 1, 0);
  com::Variant x("X");
  com::Call(stream, "WriteStream", com::Ref(x));
  EXPECT_EQ(Read("w.bin"), "cXef");
  com::Variant empty{std::string()};
  EXPECT_EQ(com::Call(stream, "WriteStream", com::Ref(empty)).ToInt32(), 0);
  com::Call(stream, "SetLength", 2);
  EXPECT_EQ(com::Get(stream, "Length").ToInt32(), 2);
  EXPECT_EQ(com::Get(stream, "Position").ToInt32(), 2);  // the pointer stays at the new end
  com::Call(stream, "SetLength", 0);
  EXPECT_EQ(com::Get(stream, "Length").ToInt32(), 0);
  EXPECT_EQ(com::Get(stream, "Position").ToInt32(), 0);
  EXPECT_EQ(ErrorOf([&] { com::Call(stream, "SeekPosition", 0, 3); }), com::ComError::FromNumber(380).hr());
  const com::Variant file = com::Get(stream, "OpenFile");
  com::Call(file, "CloseFile");
  EXPECT_EQ(com::Get(file, "Handle").ToInt32(), 0);
  EXPECT_EQ(ErrorOf([&] { com::Get(file, "LastWriteTime"); }), com::ComError::FromNumber(5).hr());
  com::Call(file, "CloseFile");
  EXPECT_EQ(ErrorOf([&] { com::Call(fs_, "OpenStream", At("w.bin"), 0, 0, 0, 0); }), Win32(80));
}

// The pointer moves back from where it is for a negative distance and past 4 GiB for a Decimal
// one, which Position then reports as a Decimal; a stream opened without the seek flags cannot
// say it seeks but still does, and a second close raises nothing.
TEST_F(StreamsTest, SeekingBackwardsAndPastFourGiB) {
  Write("s.bin", "abcdef");
  const com::Variant stream = com::Call(fs_, "OpenStream", At("s.bin"), 3, static_cast<std::int32_t>(0xC0000000u), 1, 0);
  EXPECT_FALSE(com::Get(stream, "CanSeek").ToBool());
  com::Call(stream, "SeekPosition", 4, BeginOfFile);
  com::Call(stream, "SeekPosition", -1, FileCurrentPosition);
  const com::Variant position = com::Get(stream, "Position");
  EXPECT_EQ(position.vt(), com::VT_I4);
  EXPECT_EQ(position.ToInt32(), 3);
  com::Call(stream, "SeekPosition", com::Variant(com::Decimal{0x100000000ull, 0, 0, false}), BeginOfFile);
  const com::Variant far = com::Get(stream, "Position");
  EXPECT_EQ(far.vt(), com::VT_DECIMAL);
  EXPECT_EQ(far.ToDecimal(), (com::Decimal{4294967296ull, 0, 0, false}));
  com::Call(stream, "CloseStream");
  com::Call(stream, "CloseStream");
}

// A buffer that is neither an address, a text nor a byte array is refused with the stream's name.
TEST_F(StreamsTest, ABufferOfAnotherTypeIsRefusedByTheStream) {
  Write("t.bin", "abc");
  const com::Variant stream = com::Call(fs_, "OpenStream", At("t.bin"), 3, static_cast<std::int32_t>(0xC0000000u), 1, 0);
  for (com::Variant buffer : {com::Variant(1.5), com::Variant(com::Get(stream, "OpenFile"))}) {
    for (const char* member : {"ReadStream", "WriteStream"}) {
      try {
        com::Call(stream, member, com::Ref(buffer));
        ADD_FAILURE() << member << " took the buffer";
      } catch (const com::ComError& e) {
        EXPECT_EQ(e.hr(), com::ComError::FromNumber(5).hr()) << member;
        EXPECT_EQ(e.source(), "FileStream") << member;
      }
    }
  }
}

// An address buffer with Count 0 moves nothing and answers 0, whatever the address; a negative
// Count is refused.
TEST_F(StreamsTest, AnAddressBufferWithCountZeroMovesNothing) {
  const com::Variant stream = com::Call(fs_, "OpenStream", At("a.bin"), 1, static_cast<std::int32_t>(0xC0000000u), 1, 0);
  std::uint8_t bytes[3] = {'a', 'b', 'c'};
  for (const long long address : {0LL, static_cast<long long>(reinterpret_cast<std::uintptr_t>(bytes))}) {
    com::Variant buffer(address);
    EXPECT_EQ(com::Call(stream, "WriteStream", com::Ref(buffer), 0, 0).ToInt32(), 0);
    EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(buffer), 0, 0).ToInt32(), 0);
    EXPECT_EQ(ErrorOf([&] { com::Call(stream, "WriteStream", com::Ref(buffer), 0, -1); }), com::ComError::FromNumber(5).hr());
  }
  EXPECT_EQ(com::Get(stream, "Length").ToInt32(), 0);
}

// Releasing the stream closes its file, also while a client still holds the open file.
TEST_F(StreamsTest, ReleasingTheStreamClosesItsFile) {
  Write("r.bin", "abc");
  com::Variant stream = com::Call(fs_, "OpenStream", At("r.bin"));
  const com::Variant file = com::Get(stream, "OpenFile");
  EXPECT_NE(com::Get(file, "Handle").ToInt32(), 0);
  stream = com::Variant();
  EXPECT_EQ(com::Get(file, "Handle").ToInt32(), 0);
}

// What an open file was opened with stays readable after its close; its size is a Long up to
// 2^31 - 1 bytes and a Decimal above.
TEST_F(StreamsTest, AnOpenFilesSettingsOutliveItsCloseAndItsSizeWidens) {
  Write("small.bin", std::string(100, 's'));
  // The stream is held: its release would close the file.
  const com::Variant smallStream = com::Call(fs_, "OpenStream", At("small.bin"));
  const com::Variant file = com::Get(smallStream, "OpenFile");
  const com::Variant size = com::Get(file, "Size");
  EXPECT_EQ(size.vt(), com::VT_I4);
  EXPECT_EQ(size.ToInt32(), 100);
  EXPECT_EQ(com::Call(file, "GetIoBufferSizeHint").ToInt32(), 65536);
  EXPECT_GT(com::Get(file, "Handle").ToInt32(), 0);
  com::Call(file, "CloseFile");
  EXPECT_EQ(com::Get(file, "Handle").ToInt32(), 0);
  com::Call(file, "CloseFile");  // a second close does nothing
  EXPECT_EQ(com::Get(file, "Handle").ToInt32(), 0);
  EXPECT_EQ(com::Call(file, "GetIoBufferSizeHint").ToInt32(), 65536);
  EXPECT_EQ(com::Get(file, "Sharing").ToInt32(), 1);  // the default sharing, ShareRead
  EXPECT_EQ(com::Get(file, "Mode").ToInt32(), 3);
  EXPECT_EQ(static_cast<std::uint32_t>(com::Get(file, "Access").ToInt32()), 0x80000000u);
  EXPECT_EQ(com::Get(com::Get(file, "FolderItem"), "Name").ToString(), "small.bin");  // the local owner
  for (const char* member : {"Size", "Name", "LastWriteTime", "PreciseCreationTime"}) {
    try {
      com::Get(file, member);
      ADD_FAILURE() << member << " answered on a closed file";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), com::ComError::FromNumber(5).hr()) << member;
      EXPECT_EQ(e.source(), "QVFSL") << member;
    }
  }

  Write("large.bin", "");
  std::filesystem::resize_file(At("large.bin"), 3000000000ull);  // sparse: no blocks written
  const com::Variant large = com::Get(com::Get(com::Call(fs_, "OpenStream", At("large.bin")), "OpenFile"), "Size");
  EXPECT_EQ(large.vt(), com::VT_DECIMAL);
  EXPECT_EQ(large.ToDecimal(), (com::Decimal{3000000000ull, 0, 0, false}));
}

TEST_F(StreamsTest, DeleteOnCloseRemovesTheFileWithItsLastClose) {
  Write("temp.bin", "t");
  const com::Variant stream = com::Call(fs_, "OpenStream", At("temp.bin"), 3, static_cast<std::int32_t>(0x80000000u), 1,
                                        static_cast<std::int32_t>(0x4000000));
  EXPECT_TRUE(std::filesystem::exists(At("temp.bin")));
  com::Call(stream, "CloseStream");
  EXPECT_FALSE(std::filesystem::exists(At("temp.bin")));
}

TEST_F(StreamsTest, FileTimesAndCreationTimeCannotBeSet) {
  Write("a.txt", "a");
  Write("b.txt", "b");
  const com::Variant streamA = com::Call(fs_, "OpenStream", At("a.txt"));
  const com::Variant streamB = com::Call(fs_, "OpenStream", At("b.txt"), 3, static_cast<std::int32_t>(0xC0000000u));
  const com::Variant a = com::Get(streamA, "OpenFile"), b = com::Get(streamB, "OpenFile");
  com::Call(a, "SetLastWriteTime", com::Variant(com::Decimal{132000000001234567ull, 0, 0, false}));
  com::Call(b, "SetLastWriteTime", com::Get(a, "PreciseLastWriteTime"));
  EXPECT_EQ(com::Get(b, "PreciseLastWriteTime").ToDecimal(), (com::Decimal{132000000001234567ull, 0, 0, false}));
  // A Date sets whole seconds: 2020-03-01 12:00:30 UTC.
  const com::Date noon = com::Variant("2020-03-01 12:00:30").ToDate();
  com::Call(b, "SetLastWriteTime", com::Variant(noon));
  EXPECT_EQ(com::Get(b, "PreciseLastWriteTime").ToDecimal(), (com::Decimal{132275376300000000ull, 0, 0, false}));
  EXPECT_EQ(com::Get(b, "LastWriteTime").ToDate().days, noon.days);
  EXPECT_FALSE(com::Call(b, "IsSupported", 18).ToBool());
  EXPECT_TRUE(com::Call(b, "IsSupported", 16).ToBool());
  EXPECT_EQ(ErrorOf([&] { com::Call(b, "SetCreationTime", com::Get(a, "PreciseLastWriteTime")); }), Win32(50));
}

TEST_F(StreamsTest, AsynchronousTransfersCompleteAtTheWait) {
  Write("async.bin", "0123456789");
  const com::Variant stream = com::Call(fs_, "OpenStream", At("async.bin"), 3, static_cast<std::int32_t>(0x80000000u), 1,
                                        static_cast<std::int32_t>(0x40000000u));
  EXPECT_TRUE(com::Get(stream, "IsAsync").ToBool());
  com::Variant bytes(com::SafeArray::FromBytes(std::vector<std::uint8_t>(4)));
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(bytes)).ToInt32(), 0);
  EXPECT_TRUE(com::Get(stream, "AsyncIoPending").ToBool());
  EXPECT_EQ(ErrorOf([&] { com::Call(stream, "ReadStream", com::Ref(bytes)); }), Win32(997));
  EXPECT_TRUE(com::Call(stream, "AsyncWaitOnIo").ToBool());
  EXPECT_FALSE(com::Get(stream, "AsyncIoPending").ToBool());
  EXPECT_EQ(com::Get(stream, "AsyncBytesTransfered").ToInt32(), 4);
  // A transfer that ended well is described as a success, whatever call failed last.
  win::SetLastError(5);
  EXPECT_EQ(com::Get(stream, "AsyncErrorDescription").ToString(), win::SystemErrorText(0));
  const com::Variant buffer = com::Get(stream, "GetAsyncIoBuffer");
  EXPECT_EQ(std::string(buffer.RawArray()->bytes().begin(), buffer.RawArray()->bytes().end()), "0123");
  com::Call(stream, "ReadStream", com::Ref(bytes));
  com::Call(stream, "AsyncWaitOnIo");
  const com::Variant next = com::Get(stream, "GetAsyncIoBuffer");
  EXPECT_EQ(std::string(next.RawArray()->bytes().begin(), next.RawArray()->bytes().end()), "4567");
  // Offset and Count do not apply: the whole array is the transfer.
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(bytes), 3, 1).ToInt32(), 0);
  com::Call(stream, "AsyncWaitOnIo");
  EXPECT_EQ(com::Get(stream, "AsyncBytesToTransfer").ToInt32(), 4);
  EXPECT_EQ(com::Get(stream, "AsyncBytesTransfered").ToInt32(), 2);  // "89", the file's end
  const com::Variant last = com::Get(stream, "GetAsyncIoBuffer");
  EXPECT_EQ(std::string(last.RawArray()->bytes().begin(), last.RawArray()->bytes().end()), std::string("89\0\0", 4));
  // A cancelled transfer is pending until the wait delivers it, aborted.
  com::Call(stream, "ReadStream", com::Ref(bytes));
  com::Call(stream, "AsyncCancelIo");
  EXPECT_TRUE(com::Get(stream, "AsyncIoPending").ToBool());
  EXPECT_TRUE(com::Call(stream, "AsyncWaitOnIo").ToBool());
  EXPECT_FALSE(com::Get(stream, "AsyncIoPending").ToBool());
  EXPECT_EQ(com::Get(stream, "AsyncErrorNumber").ToInt32(), 995);
  EXPECT_EQ(com::Get(stream, "AsyncErrorDescription").ToString(), GetErrorMessage(995, "\r\n"));
  EXPECT_EQ(ErrorOf([&] { com::Call(stream, "AsyncErrorRaise"); }), Win32(995));
  // An empty text starts nothing.
  com::Variant none{std::string()};
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(none)).ToInt32(), 0);
  EXPECT_FALSE(com::Get(stream, "AsyncIoPending").ToBool());
  // A start the system refuses (a write through a handle opened for reading) raises at once, as
  // the synchronous write does, and nothing is pending; the buffer is already the new one.
  const com::Variant reading = com::Call(fs_, "OpenStream", At("async.bin"));
  com::Variant three(com::SafeArray::FromBytes(std::vector<std::uint8_t>(3, 'x')));
  const com::HRESULT refused = ErrorOf([&] { com::Call(reading, "WriteStream", com::Ref(three)); });
  EXPECT_EQ(ErrorOf([&] { com::Call(stream, "WriteStream", com::Ref(three)); }), refused);
  EXPECT_NE(refused, 0);
  EXPECT_FALSE(com::Get(stream, "AsyncIoPending").ToBool());
  EXPECT_EQ(com::Get(stream, "GetAsyncIoBuffer").RawArray()->bytes().size(), 3u);
  EXPECT_EQ(com::Get(stream, "AsyncErrorNumber").ToInt32(), 0);
}

// The remote file stream attached to a local open file works that file through the local
// calls, and can seek it; it has no remote open file to hand out.
TEST_F(StreamsTest, ARemoteFileStreamOverALocalFileUsesTheLocalCalls) {
  Write("local.bin", "0123456789");
  const com::Variant localStream = com::Call(fs_, "OpenStream", At("local.bin"));
  const com::Variant file = com::Get(localStream, "OpenFile");
  const com::Variant stream(com::MakeObject<FtpFileStream>());
  com::Call(stream, "Attach", file, false);
  EXPECT_TRUE(com::Get(stream, "CanSeek").ToBool());
  EXPECT_TRUE(com::Get(stream, "CanRead").ToBool());
  EXPECT_EQ(com::Get(stream, "Length").ToInt32(), 10);
  com::Call(stream, "SeekPosition", 6, 0);
  com::Variant bytes(com::SafeArray::FromBytes(std::vector<std::uint8_t>(3)));
  EXPECT_EQ(com::Call(stream, "ReadStream", com::Ref(bytes)).ToInt32(), 3);
  EXPECT_EQ(std::string(bytes.RawArray()->bytes().begin(), bytes.RawArray()->bytes().end()), "678");
  EXPECT_EQ(com::Get(stream, "Position").ToInt32(), 9);
  EXPECT_EQ(ErrorOf([&] { com::Get(stream, "OpenFile"); }), com::ComError::FromNumber(13).hr());
  // Attached to another file, it leaves the first one open.
  Write("other.bin", "x");
  const com::Variant otherStream = com::Call(fs_, "OpenStream", At("other.bin"));
  const com::Variant other = com::Get(otherStream, "OpenFile");
  com::Call(stream, "Attach", other, false);
  EXPECT_NE(com::Get(file, "Handle").ToInt32(), 0);
  com::Call(stream, "Attach", file, false);
  com::Call(stream, "CloseStream");
  EXPECT_EQ(com::Get(file, "Handle").ToInt32(), 0);
}

}  // namespace
}  // namespace qvfsl::testing
