// The front end Nomivex.Parse: properties over the fixed fields of its ParseRecord, and the
// call of the engine found in the program folder.
#include "nomivex/Parse.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "win/library.h"
#include "win/system.h"

namespace nomivex {
namespace {

using EntryFn = void (*)(ParseRecord*);

// The mutex guards the two paths. The entry is atomic so that a call on a library already bound
// can read it without taking the lock.
struct EngineBinding {
  std::mutex mutex;
  std::string path;  // empty: the default
  std::string boundPath;
  // Null means not bound: at the start, and again after each SetEngineLibraryPath.
  std::atomic<EntryFn> entry{nullptr};
};

EngineBinding& Binding() {
  // A function-local static is constructed on first use, and the language makes that
  // initialization thread-safe, so callers need not care about start-up order.
  static EngineBinding binding;
  return binding;
}

// The engine's entry, bound the first time and kept; a missing library or entry raises the
// loader's error and binds nothing.
EntryFn Entry() {
  EngineBinding& b = Binding();
  if (EntryFn e = b.entry.load(std::memory_order_acquire)) return e;
  std::lock_guard lock(b.mutex);
  // Two threads can both find null above. The one that gets the lock second must look again, or it
  // would load the library a second time. The mutex already orders this read, so relaxed is
  // enough.
  if (EntryFn e = b.entry.load(std::memory_order_relaxed)) return e;
  std::string path = b.path.empty() ? win::GetProgramFolder() + "libnomivexcore.so" : b.path;
  win::HMODULE module = win::LoadLibrary(path);
  if (!module)
    throw com::ComError::FromNumber(53, "Nomivex.Parse",
                                    "File not found: " + path + " (" + win::GetLibraryErrorText() + ")");
  auto e = reinterpret_cast<EntryFn>(win::GetProcAddress(module, "NOMIVEXCORE"));
  // Nothing has been stored when either error is raised, so the next call tries the whole binding
  // again.
  if (!e) throw com::ComError::FromNumber(453, "Nomivex.Parse", "Can't find DLL entry point NOMIVEXCORE in " + path);
  b.boundPath = path;
  // The store comes last and pairs with the acquire load above: a thread that sees the pointer
  // also sees everything written before it.
  b.entry.store(e, std::memory_order_release);
  return e;
}

// UTF-8 to code points; a malformed byte gives U+FFFD.
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  // Every round of the loop adds one code point and consumes at least one byte, so the byte count
  // is an upper limit and the vector does not grow again.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes, read from the high bits of the lead byte. 4 marks a byte
    // that cannot begin a character: a stray continuation byte, or 0xF8 and up.
    std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further
    // bytes. For C3 A9 the lead gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : static_cast<char32_t>(c & (0x3F >> extra));
    bool ok = extra < 4;
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      if (i + k >= s.size()) {
        ok = false;
        break;
      }
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the one bad byte is skipped, so a good character right after it is still read. A text
      // ending in the cut sequence E2 82 therefore gives two U+FFFD, one per byte.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Appends the character as UTF-8, the reverse of Decode: 0xE9 becomes 0xC0 | 3 = C3 and 0x80 |
// 0x29 = A9. A record byte from 0x80 up thus takes two bytes in the text.
void Encode(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr Byte kPlaceholder = 0xFF;

// The record's byte for a character: Latin-1 as it is (control characters too: a TAB typed
// into a name reaches the engine as the TAB it is), and anything else as the placeholder; so
// are sharp s and y with diaeresis, the two bytes the restoring works with.
Byte ToRecordByte(char32_t cp) {
  // The comparison is strict so that 0xFF itself also counts as a placeholder. Keeping 0xDF out
  // means that a probe's Name_In holds that byte only where Restore_Results put it.
  if (cp < kPlaceholder && cp != 0xDF) return static_cast<Byte>(cp);
  return kPlaceholder;
}

// Stores a text cut to the field's width in characters, padded with blanks.
void SetField(Byte* field, std::size_t width, std::string_view text) {
  // Decoding comes before the cut because the width counts characters, while the text's own length
  // counts UTF-8 bytes.
  std::vector<char32_t> cps = Decode(text);
  std::size_t n = cps.size() < width ? cps.size() : width;
  for (std::size_t i = 0; i < n; ++i) field[i] = ToRecordByte(cps[i]);
  // An empty text fills the whole field with blanks, which is a different state from the zeros of
  // a new object: Unset is then false.
  std::memset(field + n, ' ', width - n);
}

// Zeros come from the constructor's memset. A single blank or other character is enough to make
// the field count as assigned.
bool Unset(const Byte* field, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i)
    if (field[i] != 0) return false;
  return true;
}

// The field as text (Latin-1), all of it or without leading and trailing blanks; a field that
// was never assigned reads as the empty text.
std::string GetField(const Byte* field, std::size_t width, bool trim = true) {
  // Trimming strips blanks only, so without this test the zeros of a new record would come out as
  // a run of NUL characters.
  if (Unset(field, width)) return {};
  std::size_t from = 0, to = width;
  if (trim) {
    while (from < to && field[from] == ' ') ++from;
    while (to > from && field[to - 1] == ' ') --to;
  }
  std::string out;
  out.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) Encode(out, field[i]);
  return out;
}

// A path travels as the caller's bytes (the engine opens it as given), cut to 255 bytes at a
// character boundary.
void SetPath(Byte* field, std::string_view path) {
  // path[n] is the first byte left out. While it is a continuation byte the cut falls inside a
  // character, so n moves back. With a two-byte character at 254 and 255, n goes from 255 to 254
  // and the character is dropped whole.
  std::size_t n = path.size() < 255 ? path.size() : 255;
  while (n < path.size() && n > 0 && (static_cast<unsigned char>(path[n]) & 0xC0) == 0x80) --n;
  std::memcpy(field, path.data(), n);
  std::memset(field + n, ' ', 255 - n);
}

std::string GetPath(const Byte* field) {
  if (Unset(field, 255)) return {};
  std::size_t from = 0, to = 255;
  while (from < to && field[from] == ' ') ++from;
  while (to > from && field[to - 1] == ' ') --to;
  // The bytes are returned without Encode, since they are already in the caller's encoding;
  // encoding them again would turn each byte from 0x80 up into two.
  return std::string(reinterpret_cast<const char*>(field) + from, to - from);
}

// True (-1) is "Y"; every other value, 1 included, "N".
Byte CheckFlag(const com::Variant& value) {
  if (value.IsBool()) return value.RawBool() ? 'Y' : 'N';
  if (value.IsNumber()) return value.ToDouble() == -1.0 ? 'Y' : 'N';
  return 'N';
}

Byte Upper(Byte c) {
  if (c >= 'a' && c <= 'z') return static_cast<Byte>(c - 'a' + 'A');
  if (c >= 0xE0 && c <= 0xFE) return static_cast<Byte>(c - 0x20);
  return c;
}

// The output fields of person 1; person 2's lie one output block further.
constexpr std::size_t kOutputOffsets[] = {
    offsetof(ParseRecord, Prefix), offsetof(ParseRecord, First),    offsetof(ParseRecord, Middle),
    offsetof(ParseRecord, Last),   offsetof(ParseRecord, Suffix),   offsetof(ParseRecord, Name_Out),
    offsetof(ParseRecord, Company), offsetof(ParseRecord, Name_Filtered_Data)};

// The index is a Parse::Output value, so kOutputOffsets must keep the order of that enum. First of
// person 2 is 994 + 2050 = 3044, the offset of First2. Only fields of 128 bytes are in the table,
// and callers rely on that width.
const Byte* OutputField(const ParseRecord& r, int which, bool second) {
  return reinterpret_cast<const Byte*>(&r) + kOutputOffsets[which] + (second ? kOutputBlockSize : 0);
}

}  // namespace

void SetEngineLibraryPath(std::string path) {
  EngineBinding& b = Binding();
  std::lock_guard lock(b.mutex);
  b.path = std::move(path);
  // Dropping the entry makes the next DoParse bind again from the new path. The earlier library is
  // not unloaded here, so a call that already fetched its entry can finish with it.
  b.entry.store(nullptr, std::memory_order_release);
}

std::string EngineLibraryPath() {
  EngineBinding& b = Binding();
  std::lock_guard lock(b.mutex);
  // This is the path the next binding would use; it does not tell whether the library is there or
  // loaded.
  return b.path.empty() ? win::GetProgramFolder() + "libnomivexcore.so" : b.path;
}

const com::DispatchTable& Nickname::Table() const {
  static const auto table = com::DispatchTable::Build<Nickname>("UDT_Nicknames")
                                .Get("Name", &Nickname::Name)
                                .Get("Gender", &Nickname::Gender)
                                .Done();
  return table;
}

// Zeros mark every field as never assigned. The getters turn that into the empty text, "None",
// "Low" or false.
Parse::Parse() { std::memset(&record_, 0, sizeof record_); }

// Blanks the inputs and the results but leaves both file paths and the reserved fields as they
// are, so an object can be cleared between names without setting its paths again.
void Parse::Clear() {
  ParseRecord& r = record_;
  std::memset(r.Name_In, ' ', sizeof r.Name_In);
  std::memset(r.Name_Style, ' ', sizeof r.Name_Style);
  r.Output_Case[0] = ' ';
  r.Company_Check[0] = ' ';
  r.Nickname_Check[0] = ' ';
  std::memset(r.Variable_Default, ' ', 3);
  std::memset(r.Variable_Default2, ' ', 3);
  std::memset(r.Gender_Confidence, ' ', 3);
  std::memset(r.Return_Code, ' ', 3);
  // Both persons' blocks in one go: 866 + 2 * 2050 = 4966, exactly the end of the record.
  std::memset(reinterpret_cast<Byte*>(&r) + kOutputBlockOffset, ' ', 2 * kOutputBlockSize);
  nameIn_.clear();
  placeholders_.clear();
  // Result prefers these texts to the record, so leaving them would show the previous name's
  // results after a Clear.
  restored_ = {};
}

std::string Parse::Name_In() const {
  if (Unset(record_.Name_In, 128)) return {};
  std::size_t from = nameIn_.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  // Taken from nameIn_ and not from the record, where characters outside Latin-1 are only
  // placeholders. Blanks at both ends are dropped.
  return nameIn_.substr(from, nameIn_.find_last_not_of(' ') - from + 1);
}

// Fills three things in step: the text for the getter, the record's bytes, and the list of
// replaced characters. The k-th 0xFF in the record belongs to placeholders_[k], which
// Restore_Results depends on. "Jiří" gives 4A 69 FF ED and the one entry U+0159. Results of an
// earlier DoParse stay readable.
void Parse::SetName_In(const std::string& sName) {
  std::vector<char32_t> cps = Decode(sName);
  if (cps.size() > 128) cps.resize(128);
  nameIn_.clear();
  placeholders_.clear();
  for (std::size_t i = 0; i < cps.size(); ++i) {
    Encode(nameIn_, cps[i]);
    record_.Name_In[i] = ToRecordByte(cps[i]);
    if (record_.Name_In[i] == kPlaceholder) placeholders_.push_back(cps[i]);
  }
  std::memset(record_.Name_In + cps.size(), ' ', 128 - cps.size());
}

// Not trimmed, so an assigned style reads back at its full 15 characters with its blanks.
std::string Parse::Name_Style() const { return GetField(record_.Name_Style, 15, false); }
void Parse::SetName_Style(const std::string& sNameStyle) { SetField(record_.Name_Style, 15, com::ToUpper(sNameStyle)); }

std::string Parse::Output_Case() const {
  switch (record_.Output_Case[0]) {
    case 'L': return "Lower";
    case 'M': return "Mixed";
    case 'U': return "Upper";
    default: return "None";
  }
}

void Parse::SetOutput_Case(const std::string& sCase) {
  std::string upper = com::ToUpper(sCase);
  // Only the whole words count, in either case; "U" or an empty text gives 'N'.
  record_.Output_Case[0] = upper == "LOWER" ? 'L' : upper == "MIXED" ? 'M' : upper == "UPPER" ? 'U' : 'N';
}

std::string Parse::Reference_File_Path() const { return GetPath(record_.Reference_File_Path); }
void Parse::SetReference_File_Path(const std::string& sPath) { SetPath(record_.Reference_File_Path, sPath); }
std::string Parse::Gender_File_Path() const { return GetPath(record_.Gender_File_Path); }
void Parse::SetGender_File_Path(const std::string& sPath) { SetPath(record_.Gender_File_Path, sPath); }

bool Parse::Company_Check() const { return record_.Company_Check[0] == 'Y'; }
void Parse::SetCompany_Check(const com::Variant& bCheck) { record_.Company_Check[0] = CheckFlag(bCheck); }
bool Parse::Nickname_Check() const { return record_.Nickname_Check[0] == 'Y'; }
void Parse::SetNickname_Check(const com::Variant& bCheck) { record_.Nickname_Check[0] = CheckFlag(bCheck); }

std::string Parse::Variable_Default() const { return GetField(record_.Variable_Default, 3); }
void Parse::SetVariable_Default(const std::string& sVarDef) {
  SetField(record_.Variable_Default, 3, com::ToUpper(sVarDef));
}
std::string Parse::Variable_Default2() const { return GetField(record_.Variable_Default2, 3); }
void Parse::SetVariable_Default2(const std::string& sVarDef2) {
  SetField(record_.Variable_Default2, 3, com::ToUpper(sVarDef2));
}
std::string Parse::Gender_Confidence() const { return GetField(record_.Gender_Confidence, 3); }
// Unlike the two defaults above, this text is stored in the case it was given.
void Parse::SetGender_Confidence(const std::string& sGenConf) { SetField(record_.Gender_Confidence, 3, sGenConf); }
std::string Parse::Return_Code() const { return GetField(record_.Return_Code, 3); }

std::string Parse::Result(Output which, bool second) const {
  // Person 2's slots follow the eight of person 1, so kLast of person 2 is 8 + 3 = 11. An empty
  // slot means that the record's own bytes are the result.
  const std::optional<std::string>& restored = restored_[(second ? kOutputs : 0) + which];
  if (restored) return *restored;
  return GetField(OutputField(record_, which, second), 128);
}

std::string Parse::GenderOf(bool second) const {
  return GetField(second ? record_.Gender2 : record_.Gender, 1);
}

std::string Parse::QualityOf(bool second) const {
  switch ((second ? record_.Name2_Quality : record_.Name_Quality)[0]) {
    case 'H': return "High";
    case 'M': return "Medium";
    default: return "Low";
  }
}

// Each entry takes 16 bytes, 15 of name and 1 of gender, so 64 fill the 1024-byte field. The list
// returned has 65 elements whatever the field holds, and the last is an empty one.
com::Variant Parse::NicknamesOf(bool second) const {
  const Byte* field = second ? record_.Nicknames2 : record_.Nicknames;
  std::vector<com::Variant> items;
  items.reserve(65);
  // A never assigned field holds zeros, which the test for a blank below would take for names.
  bool ended = Unset(field, 1024);
  for (int i = 0; i < 65; ++i) {
    auto entry = com::MakeObject<Nickname>();
    const Byte* e = field + 16 * i;
    // The first entry that begins with a blank ends the list, and everything after it stays empty.
    // The index test stands first so that element 65 does not read past the field.
    if (i < 64 && !ended && e[0] != ' ') {
      entry->name = GetField(e, 15);
      entry->gender = GetField(e + 15, 1, false);
    } else {
      ended = true;
    }
    items.emplace_back(com::ComPtr<com::IDispatch>(entry.get()));
  }
  return com::Variant(com::SafeArray::FromVector(std::move(items), 0));
}

// Puts the characters that travelled as the placeholder back into the results. For each such
// character the engine parses the name once more with that one character as the byte 0xDF
// (which the engine treats exactly like 0xFF: a letter that no case change touches and the
// grading counts as no letter); where 0xDF comes out, that character goes. A probe whose results
// differ otherwise makes the reading ambiguous, and Parse raises.
void Parse::Restore_Results(void (*entry)(ParseRecord*), const ParseRecord& parsed,
                            std::array<std::optional<std::string>, 2 * kOutputs>& restored) const {
  constexpr Byte kProbe = 0xDF;
  bool any = false;
  // Fields 0 to 7 are person 1's and 8 to 15 person 2's, the same numbering as restored_. If no
  // result shows a placeholder, the probes, one engine call for each, are saved.
  for (int field = 0; field < 2 * kOutputs && !any; ++field)
    any = std::memchr(OutputField(parsed, field % kOutputs, field >= kOutputs), kPlaceholder, 128) != nullptr;
  if (!any) return;

  // Which placeholder stands at each output position of the results; -1 for none.
  std::array<std::array<std::int16_t, 128>, 2 * kOutputs> source;
  for (auto& f : source) f.fill(-1);
  std::size_t k = 0;
  for (std::size_t i = 0; i < 128 && k < placeholders_.size(); ++i) {
    if (record_.Name_In[i] != kPlaceholder) continue;
    ParseRecord probe;
    // The copy is made from record_, which still holds the input, and not from the parsed record:
    // a probe must start from the same state as the main call to be comparable.
    std::memcpy(&probe, &record_, sizeof probe);
    probe.Name_In[i] = kProbe;
    entry(&probe);
    for (int field = 0; field < 2 * kOutputs; ++field) {
      const Byte* base = OutputField(parsed, field % kOutputs, field >= kOutputs);
      const Byte* seen = OutputField(probe, field % kOutputs, field >= kOutputs);
      for (std::size_t j = 0; j < 128; ++j) {
        // The same position shows 0xFF in the main result and 0xDF in the probe, so it came from
        // the k-th placeholder. If the second placeholder comes out at position 3 of Last,
        // source[3][3] becomes 1.
        if (seen[j] == kProbe && base[j] == kPlaceholder) {
          source[static_cast<std::size_t>(field)][j] = static_cast<std::int16_t>(k);
        } else if (seen[j] != base[j]) {
          // DoParse has not yet copied anything back, so the object keeps its inputs and its
          // previous results.
          throw com::ComError::FromNumber(
              5, "Nomivex.Parse",
              "The name \"" + Name_In() +
                  "\" cannot be parsed: its characters outside ISO-8859-1 cannot be placed in its parts.");
        }
      }
    }
    ++k;
  }
  // The engine could not change the case of a placeholder, so upper and lower are applied here.
  // With mixed case or none the character goes back as it was typed.
  const bool upper = parsed.Output_Case[0] == 'U', lower = parsed.Output_Case[0] == 'L';
  for (int field = 0; field < 2 * kOutputs; ++field) {
    const Byte* base = OutputField(parsed, field % kOutputs, field >= kOutputs);
    if (std::memchr(base, kPlaceholder, 128) == nullptr) continue;
    // The same trimming as in GetField, but j keeps counting from the start of the field, because
    // source is indexed by untrimmed positions.
    std::size_t from = 0, to = 128;
    while (from < to && base[from] == ' ') ++from;
    while (to > from && base[to - 1] == ' ') --to;
    std::string text;
    for (std::size_t j = from; j < to; ++j) {
      std::int16_t which = source[static_cast<std::size_t>(field)][j];
      if (base[j] != kPlaceholder || which < 0) {
        // A byte from the data files stays the character it is.
        Encode(text, base[j]);
        continue;
      }
      std::string one;
      Encode(one, placeholders_[static_cast<std::size_t>(which)]);
      text += upper ? com::ToUpper(one) : lower ? com::ToLower(one) : one;
    }
    restored[static_cast<std::size_t>(field)] = std::move(text);
  }
}

void Parse::DoParse() {
  EntryFn entry = Entry();
  ParseRecord buffer;
  // The engine rewrites its record in place, so it works on a copy while record_ keeps the input
  // that the probes need.
  std::memcpy(&buffer, &record_, sizeof buffer);
  entry(&buffer);
  std::array<std::optional<std::string>, 2 * kOutputs> restored{};
  if (!placeholders_.empty()) Restore_Results(entry, buffer, restored);
  // Record and restored texts are replaced together, and only after everything that can raise. For
  // a name without placeholders the new array is empty, which also removes the texts of the
  // previous name.
  std::memcpy(&record_, &buffer, sizeof buffer);
  restored_ = std::move(restored);
}

// Maps the names a caller uses to the members. The method "Parse" leads to DoParse, because in C++
// a member function cannot bear the name of its class. Results are registered with Get alone and
// so have no setter.
const com::DispatchTable& Parse::Table() const {
  using P = Parse;
  static const auto table =
      com::DispatchTable::Build<Parse>("_Parse")
          .Method("Clear", &P::Clear)
          .Property("Name_In", &P::Name_In, &P::SetName_In)
          .Property("Name_Style", &P::Name_Style, &P::SetName_Style)
          .Property("Output_Case", &P::Output_Case, &P::SetOutput_Case)
          .Property("Reference_File_Path", &P::Reference_File_Path, &P::SetReference_File_Path)
          .Property("Gender_File_Path", &P::Gender_File_Path, &P::SetGender_File_Path)
          .Property("Company_Check", &P::Company_Check, &P::SetCompany_Check)
          .Property("Nickname_Check", &P::Nickname_Check, &P::SetNickname_Check)
          .Property("Variable_Default", &P::Variable_Default, &P::SetVariable_Default)
          .Property("Variable_Default2", &P::Variable_Default2, &P::SetVariable_Default2)
          .Property("Gender_Confidence", &P::Gender_Confidence, &P::SetGender_Confidence)
          .Get("Return_Code", &P::Return_Code)
          .Get("Prefix", &P::Prefix)
          .Get("Prefix2", &P::Prefix2)
          .Get("First", &P::First)
          .Get("First2", &P::First2)
          .Get("Middle", &P::Middle)
          .Get("Middle2", &P::Middle2)
          .Get("Last", &P::Last)
          .Get("Last2", &P::Last2)
          .Get("Suffix", &P::Suffix)
          .Get("Suffix2", &P::Suffix2)
          .Get("Name_Out", &P::Name_Out)
          .Get("Name2_Out", &P::Name2_Out)
          .Get("Company", &P::Company)
          .Get("Company2", &P::Company2)
          .Get("Gender", &P::Gender)
          .Get("Gender2", &P::Gender2)
          .Get("Name_Quality", &P::Name_Quality)
          .Get("Name2_Quality", &P::Name2_Quality)
          .Get("Name_Filtered_Data", &P::Name_Filtered_Data)
          .Get("Name2_Filtered_Data", &P::Name2_Filtered_Data)
          .Get("Nicknames", &P::Nicknames)
          .Get("Nicknames2", &P::Nicknames2)
          .Method("Parse", &P::DoParse)
          .Done();
  return table;
}

}  // namespace nomivex
