// The engine's entry and its table loading from the reference file (text lines) and the
// gender file (blocks of packed byte records).
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "Engine.h"
#include "Fields.h"

namespace nomivex::engine {
namespace {

struct Section {
  const char* name;
  Byte type;
};
constexpr Section kSections[] = {
    {"NAMEPREFIX", 'P'},     {"NAME_PREFIX", 'P'},     {"NAMESUFFIX", 'S'},  {"NAME_SUFFIX", 'S'},
    {"NAMECONNECTOR", 'N'},  {"NAME_CONNECTOR", 'N'},  {"NAMEFILTER", 'F'},  {"NAME_FILTER", 'F'},
    {"GENDEROVERRIDE", 'G'}, {"GENDER_OVERRIDE", 'G'},
};

constexpr char kVersionRecord[] = "***VERSION 3.0***";

// Statuses of the data files' access: "00" success, "10" end of file, "35" no such file,
// "37" no permission, "30" any other failure.
void Set_Status(Byte* status, const char* two) {
  status[0] = static_cast<Byte>(two[0]);
  status[1] = static_cast<Byte>(two[1]);
}

// One item of a reference entry line: from `pos` (0-based) past blanks and tabs, up to two
// blanks, a blank followed by a tab, or a tab. Answers the item's start and length and moves
// `pos` behind the delimiter.
void Next_Item(const Byte* line, int& pos, int& start, int& length) {
  while (pos < 128 && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  start = pos;
  while (pos < 128) {
    Byte c = line[pos];
    if (c == '\t') break;
    if (c == ' ' && (pos + 1 >= 128 || line[pos + 1] == ' ' || line[pos + 1] == '\t')) break;
    ++pos;
  }
  length = pos - start;
  if (pos < 128) ++pos;
}

}  // namespace

Engine::Engine() {
  Blank(Loaded_Reference_Path, sizeof Loaded_Reference_Path);
  Blank(Loaded_Gender_Path, sizeof Loaded_Gender_Path);
  Set_Status(File_Status, "00");
  std::memset(Connector_Chars, 0xFF, sizeof Connector_Chars);
  std::memset(Company_Word_Index, 0xFF, sizeof Company_Word_Index);
  std::memset(Gender_Line, 0, sizeof Gender_Line);
  std::memset(Keyword_Start, 0, sizeof Keyword_Start);
}

Engine& ThreadEngine() {
  // About 3 MB of tables: on the heap, once per thread that parses.
  thread_local std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  return *engine;
}

void Engine::Call(ParseRecord* record) {
  Record = record;
  // Gender_Confidence: right-justified with zeros while its third character is blank, then
  // three digits from "051" to "100" or else "070".
  Byte* confidence = record->Gender_Confidence;
  while (confidence[2] == ' ') {
    confidence[2] = confidence[1];
    confidence[1] = confidence[0];
    confidence[0] = '0';
  }
  bool digits = Is_Digit(confidence[0]) && Is_Digit(confidence[1]) && Is_Digit(confidence[2]);
  if (!digits || std::memcmp(confidence, "051", 3) < 0 || std::memcmp(confidence, "100", 3) > 0)
    std::memcpy(confidence, "070", 3);

  bool load = Tables_Loaded == 'N' ||
              std::memcmp(record->Reference_File_Path, Loaded_Reference_Path, 255) != 0 ||
              std::memcmp(record->Gender_File_Path, Loaded_Gender_Path, 255) != 0;
  if (load && !Load_Tables()) {
    // Any failed load leaves the engine not loaded; the main line does not run, so the output
    // fields hold what the caller passed.
    Tables_Loaded = 'N';
    Record = nullptr;
    return;
  }
  Parse_Main_Line();
  Record = nullptr;
}

bool Engine::Load_Tables() {
  Blank(Record->Return_Code, 3);
  Tables_Loaded = 'N';
  if (!Load_Reference_File()) return false;
  if (!Load_Gender_File()) return false;
  Tables_Loaded = 'Y';
  std::memcpy(Loaded_Reference_Path, Record->Reference_File_Path, 255);
  std::memcpy(Loaded_Gender_Path, Record->Gender_File_Path, 255);
  return true;
}

void Engine::Set_Status_From_Errno(int error) {
  if (error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG)
    Set_Status(File_Status, "35");
  else if (error == EACCES || error == EPERM)
    Set_Status(File_Status, "37");
  else
    Set_Status(File_Status, "30");
}

void Engine::Close_Reference_File() {
  if (Reference_File) std::fclose(Reference_File);
  Reference_File = nullptr;
}

void Engine::Close_Gender_File() {
  if (Gender_File >= 0) ::close(Gender_File);
  Gender_File = -1;
}

// ---------------------------------------------------------------------------------------------
// Reference file

bool Engine::Read_Reference_Line() {
  Byte line[128];
  int n = 0;
  int c;
  bool any = false;
  while ((c = std::getc(Reference_File)) != EOF) {
    any = true;
    if (c == '\n') break;
    // A line longer than 128 characters: the rest is dropped.
    if (n < 128) line[n++] = static_cast<Byte>(c);
  }
  if (std::ferror(Reference_File)) {
    Set_Status(File_Status, "30");
    Close_Reference_File();
    Record->Return_Code[0] = 'R';
    std::memcpy(Record->Return_Code + 1, File_Status, 2);
    return false;
  }
  if (!any) {
    Set_Status(File_Status, "10");
    Reference_End = 'Y';
    return true;
  }
  if (n > 0 && line[n - 1] == '\r') --n;
  Set_Status(File_Status, "00");
  Move(Reference_Line, 128, line, static_cast<std::size_t>(n));
  return true;
}

bool Engine::Load_Reference_File() {
  Connector_Char_Count = 0;
  std::memset(Connector_Chars, 0xFF, sizeof Connector_Chars);
  Reference_Entry_Count = 0;
  Override_Count = 0;
  // Every load starts outside any section.
  Current_Section = 0xFF;
  Reference_End = 'N';

  char path[256];
  std::size_t n = Trimmed_Length(Record->Reference_File_Path, 255);
  std::memcpy(path, Record->Reference_File_Path, n);
  path[n] = '\0';
  Reference_File = n == 0 ? nullptr : std::fopen(path, "rb");
  if (!Reference_File) {
    Set_Status_From_Errno(n == 0 ? ENOENT : errno);
    Record->Return_Code[0] = 'R';
    std::memcpy(Record->Return_Code + 1, File_Status, 2);
    return false;
  }

  for (;;) {
    if (!Read_Reference_Line()) return false;
    if (Reference_End == 'Y') break;
    const Byte* line = Reference_Line;
    if (line[0] == '*') continue;
    // A line of blanks and tabs only is empty.
    bool empty = true;
    for (int i = 0; i < 128 && empty; ++i) empty = line[i] == ' ' || line[i] == '\t';
    if (empty) continue;

    // Section header: the text between the first "[" or "]" and the next one, or the whole
    // line, cut or padded to 32 and upper-cased.
    Byte key[32];
    int from = -1, to = 128;
    for (int i = 0; i < 128; ++i)
      if (line[i] == '[' || line[i] == ']') {
        from = i + 1;
        break;
      }
    if (from < 0) {
      from = 0;
    } else {
      for (int i = from; i < 128; ++i)
        if (line[i] == '[' || line[i] == ']') {
          to = i;
          break;
        }
    }
    Move(key, 32, line + from, static_cast<std::size_t>(to - from));
    To_Upper(key, 32);
    bool header = false;
    for (const Section& s : kSections)
      if (Is(key, 32, s.name)) {
        Current_Section = s.type;
        header = true;
        break;
      }
    if (header) continue;
    if (Current_Section != 'P' && Current_Section != 'S' && Current_Section != 'N' &&
        Current_Section != 'F' && Current_Section != 'G')
      continue;

    int pos = 0, start1, length1, start2, length2;
    Next_Item(line, pos, start1, length1);
    Next_Item(line, pos, start2, length2);
    Byte item1[32], item2[32];
    Move(item1, 32, line + start1, static_cast<std::size_t>(length1));
    Move(item2, 32, line + start2, static_cast<std::size_t>(length2));
    if (Current_Section == 'G') {
      To_Upper(item1, 32);
      bool code = length1 == 1 && (item1[0] == 'M' || item1[0] == 'F' || item1[0] == 'N' ||
                                   item1[0] == 'C' || item1[0] == 'U');
      if (!code || length2 == 0) continue;
      Byte swap[32];
      std::memcpy(swap, item1, 32);
      std::memcpy(item1, item2, 32);
      std::memcpy(item2, swap, 32);
      std::swap(length1, length2);
    }
    To_Upper(item1, 32);
    if (Current_Section == 'N' && length1 == 1 && !Alphabetic_Class[item1[0]]) {
      if (Connector_Char_Count < kConnectorCapacity) Connector_Chars[Connector_Char_Count++] = item1[0];
      continue;
    }
    if (Reference_Entry_Count == kReferenceCapacity) {
      Close_Reference_File();
      std::memcpy(Record->Return_Code, "T00", 3);
      return false;
    }
    ReferenceEntry& e = Reference_Table[Reference_Entry_Count++];
    e.Entry_Type = Current_Section;
    // The item's length as written, also when the stored key is cut to 32.
    e.Match_Length = length1;
    std::memcpy(e.Match_Text, item1, 32);
    std::memcpy(e.Output_Text, All_Blank(item2, 32) ? item1 : item2, 32);
  }
  Reference_End = 'N';
  Close_Reference_File();

  // Longest Match_Length first, file order among equals (a stable insertion sort).
  for (int i = 1; i < Reference_Entry_Count; ++i) {
    ReferenceEntry e = Reference_Table[i];
    int j = i;
    while (j > 0 && Reference_Table[j - 1].Match_Length < e.Match_Length) {
      Reference_Table[j] = Reference_Table[j - 1];
      --j;
    }
    Reference_Table[j] = e;
  }
  Build_Keyword_Index();
  return true;
}

void Engine::Build_Keyword_Index() {
  std::uint16_t counts[257] = {};
  for (int i = 0; i < Reference_Entry_Count; ++i) ++counts[Reference_Table[i].Match_Text[0] + 1];
  Keyword_Start[0] = 0;
  for (int b = 1; b <= 256; ++b) Keyword_Start[b] = static_cast<std::uint16_t>(Keyword_Start[b - 1] + counts[b]);
  std::uint16_t fill[256];
  for (int b = 0; b < 256; ++b) fill[b] = Keyword_Start[b];
  for (int i = 0; i < Reference_Entry_Count; ++i)
    Keyword_Order[fill[Reference_Table[i].Match_Text[0]]++] = static_cast<std::uint16_t>(i);
  Override_Count = 0;
  for (int i = 0; i < Reference_Entry_Count; ++i) {
    const Byte* out = Reference_Table[i].Output_Text;
    if ((out[0] == 'F' || out[0] == 'M' || out[0] == 'N' || out[0] == 'U') && All_Blank(out + 1, 31))
      Override_Index[Override_Count++] = static_cast<std::uint16_t>(i);
  }
}

// ---------------------------------------------------------------------------------------------
// Gender file

bool Engine::Read_Gender_Chunk() {
  if (Gender_Pointer > kBlockSize) {
    std::memset(Gender_File_Buffer, 0, kBlockSize);
    std::size_t got = 0;
    while (got < kBlockSize) {
      ssize_t r = ::read(Gender_File, Gender_File_Buffer + got, kBlockSize - got);
      if (r < 0) {
        if (errno == EINTR) continue;
        Set_Status(File_Status, "30");
        Close_Gender_File();
        Record->Return_Code[0] = 'G';
        std::memcpy(Record->Return_Code + 1, File_Status, 2);
        return false;
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    if (got == 0) {
      Set_Status(File_Status, "10");
      Gender_End = 'Y';
      return true;
    }
    Set_Status(File_Status, "00");
    Gender_Pointer = 1;
  }
  Chunk_Length = 0;
  Blank(Gender_Chunk, 128);
  std::uint32_t start = Gender_Pointer - 1, end = start;
  while (end < kBlockSize && Gender_File_Buffer[end] != 0) ++end;
  Chunk_Length = end - start;
  std::memcpy(Gender_Chunk, Gender_File_Buffer + start, Chunk_Length > 128 ? 128 : Chunk_Length);
  while (end < kBlockSize && Gender_File_Buffer[end] == 0) ++end;
  Gender_Pointer = end + 1;
  return true;
}

// Expands the chunk into Gender_Line, from its first 128 bytes at most. A write past position
// 128 is dropped; a literal run that reaches past the chunk copies the space padding.
void Engine::Expand_Gender_Line() {
  const std::uint32_t length = Chunk_Length > 128 ? 128 : Chunk_Length;
  const auto put = [this](std::uint32_t j, Byte b) {
    if (j <= 128) Gender_Line[j - 1] = b;
  };
  std::uint32_t i = 1, j = 1;
  while (i <= length) {
    Byte b = Gender_Chunk[i - 1];
    if (b <= 0x7F) {
      put(j++, b);
    } else if (b <= 0xA0) {
      for (std::uint32_t n = b - 0x80u; n > 0; --n) {
        ++i;
        put(j++, i <= 128 ? Gender_Chunk[i - 1] : Byte{' '});
      }
    } else if (b <= 0xC0) {
      for (std::uint32_t n = b - 0xA0u; n > 0; --n) put(j++, '0');
    } else if (b <= 0xE0) {
      for (std::uint32_t n = b - 0xC0u; n > 0; --n) put(j++, ' ');
    } else {
      j += b - 0xE0u;
    }
    ++i;
  }
}

bool Engine::Load_Gender_File() {
  std::memset(Company_Word_Index, 0xFF, sizeof Company_Word_Index);
  char path[256];
  std::size_t n = Trimmed_Length(Record->Gender_File_Path, 255);
  std::memcpy(path, Record->Gender_File_Path, n);
  path[n] = '\0';
  Gender_File = n == 0 ? -1 : ::open(path, O_RDONLY | O_CLOEXEC);
  if (Gender_File < 0) {
    Set_Status_From_Errno(n == 0 ? ENOENT : errno);
    Record->Return_Code[0] = 'G';
    std::memcpy(Record->Return_Code + 1, File_Status, 2);
    return false;
  }
  Gender_Table_Count = 0;
  Company_Word_Count = 0;
  Nickname_Count = 0;
  Gender_End = 'N';
  Gender_Pointer = kBlockSize + 1;
  // Gender_Line keeps the last line of the previous load (zero bytes before the first load):
  // a file codes its first line without keep codes.

  if (!Read_Gender_Chunk()) return false;
  // A file with no record at all is no gender file, whatever the chunk still holds from the load
  // before (the version record of a file that held nothing else would pass for one).
  if (Gender_End == 'Y' || !Is(Gender_Chunk, 128, kVersionRecord)) {
    Close_Gender_File();
    std::memcpy(Record->Return_Code, "V00", 3);
    return false;
  }
  for (;;) {
    if (!Read_Gender_Chunk()) return false;
    if (Gender_End == 'Y') break;
    if (Chunk_Length == 0) continue;  // an empty chunk (a block that starts with X'00')
    Expand_Gender_Line();
    const Byte* line = Gender_Line;
    Byte code = line[28];
    if (code == 'M' || code == 'F') {
      if (Gender_Table_Count < kGenderCapacity) {
        GenderEntry& g = Gender_Table[Gender_Table_Count++];
        std::memcpy(g.Name, line, 15);
        std::memcpy(g.Confidence, line + 25, 3);
        g.Code = code;
      }
      if (!All_Blank(line + 21, 4) && Nickname_Count < kNicknameCapacity) {
        NicknameEntry& k = Nickname_Table[Nickname_Count++];
        std::memcpy(k.Name, line, 15);
        std::memcpy(k.Group, line + 21, 4);
        k.Code = code;
      }
    } else if (Company_Word_Count < kCompanyWordCapacity) {
      CompanyWordEntry& w = Company_Word_Table[Company_Word_Count++];
      w.Length = static_cast<std::int32_t>(Trimmed_Length(line, 20));
      std::memcpy(w.Word, line, 20);
      w.Code = code;
      if (Company_Word_Count % 1000 == 0)
        std::memcpy(Company_Word_Index[Company_Word_Count / 1000 - 1], w.Word, 20);
    }
  }
  Gender_End = 'N';
  Close_Gender_File();
  return true;
}

}  // namespace nomivex::engine

extern "C" __attribute__((visibility("default"))) void NOMIVEXCORE(nomivex::ParseRecord* record) {
  if (record) nomivex::engine::ThreadEngine().Call(record);
}
