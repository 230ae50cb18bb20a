// The name engine's working storage and steps. The engine is a fixed-field program: every item
// is a blank-padded byte field of fixed width, positions count from 1, marks are "Y"/"N",
// codes are one byte, and every case change goes through the engine's own alphabet pair.
// Nothing here allocates after the state is set up; the state is one block per thread.
//
// Names: each step and item carries the name of the description that specifies it. The same
// things appear elsewhere under other names, listed here once:
//   Reference_Table (also Keyword_Table), Connector_Chars (Connector_Characters),
//   Company_Word_Table (Company_Word_List), Alphabetic_Class (Letter_Class_Table),
//   Upper_Alphabet/Lower_Alphabet (the engine case mapping's two alphabets), Work_Name_Upper/Work_Name_Given
//   (Work_Name/Entered_Name, name-upper/name-as-typed), Name_Result_1/2 with Result_*
//   (Parsed_Name, person-N-*), Word_Scan_Position (Scan_Position, scan-position),
//   Parse_Main_Line (Parse_Main, parse-name), Dispatch_Name_Style (Parse_By_Style,
//   dispatch-style), Keyword_Scan (Prescan_Name, normalise-name), Find_Gender (Lookup_Gender,
//   look-up-first-name-gender), Find_Nicknames (Lookup_Nicknames_1/2), Transfer_Results
//   (Copy_Results_Out, copy-results-to-record), Read_Gender_Chunk/Expand_Gender_Line/
//   Gender_Line/Gender_Pointer (Read_Gender_Record/Expand_Gender_Record/Gender_Record/
//   Block_Position), Split_Words/Join_Particle (Split_Person_Words/Join_Name_Particle,
//   load-segment-words), Word_Table/Word_Length/Word_Count (name-word/name-word-length/
//   name-word-count), Word_Comma/Word_Particle/Word_Surname (Word_Comma_Mark/
//   Word_Particle_Joined/Word_Surname_Mark, name-word-joined/name-word-surname),
//   Split_Particle_Word (split-particle-word), Work_Word (work-word), Next_Segment
//   (Skip_Person_Text, skip-segment),
//   Grade_Name_Quality (Rate_Name_Quality, set-name-quality), Assign_FML
//   (Assign_First_Middle_Last), Gender_Work (Pending_Gender_Code, gender-code), Name_Pieces
//   (Part_Work_1..3, name-part-N), Compact_Name (Work_Name_Clean), Parse_Style_<style>
//   (style-<style>, style-lfm-and-fm for LFM&FM), Assign_LFM (split-lfm-person-1), Assign_FML
//   (split-fml-person-2), Assign_First_Middle (split-fm-person-2),
//   Particle_As_First_Name (particle-to-first-person-1/2), Determine_Gender
//   (determine-gender-person-1/2).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "nomivex/ParseRecord.h"

namespace nomivex::engine {

constexpr int kReferenceCapacity = 1024;
constexpr int kConnectorCapacity = 16;
constexpr int kGenderCapacity = 95800;
constexpr int kNicknameCapacity = 1700;
constexpr int kCompanyWordCapacity = 8100;
constexpr int kCompanyIndexSlots = 10;
constexpr int kBlockSize = 32760;
constexpr int kWords = 16;
constexpr int kNicknameEntries = 64;

struct ReferenceEntry {
  Byte Entry_Type;
  std::int32_t Match_Length;
  Byte Match_Text[32];
  Byte Output_Text[32];
};

struct GenderEntry {
  Byte Name[15];
  Byte Confidence[3];
  Byte Code;
};

struct NicknameEntry {
  Byte Name[15];
  Byte Group[4];
  Byte Code;
};

struct CompanyWordEntry {
  std::int32_t Length;
  Byte Word[20];
  Byte Code;
};

// One person's results: fourteen 256-byte slots, the nickname slot taking four.
struct Name_Result {
  Byte Result_Prefix[256];
  Byte Result_First[256];
  Byte Result_Middle[256];
  Byte Result_Last[256];
  Byte Result_Suffix[256];
  Byte Result_Name_Out[256];
  Byte Result_Nicknames[1024];
  Byte Result_Company[256];
  Byte Result_Gender[256];
  Byte Result_Quality[256];
  Byte Result_Filtered_Data[256];
};
static_assert(sizeof(Name_Result) == 3584);

// The whole state of one thread's engine.
struct Engine {
  // --- State kept from call to call ---
  Byte Tables_Loaded = 'N';
  Byte Loaded_Reference_Path[255];
  Byte Loaded_Gender_Path[255];
  Byte File_Status[2];

  ReferenceEntry Reference_Table[kReferenceCapacity];
  std::int32_t Reference_Entry_Count = 0;
  Byte Connector_Chars[kConnectorCapacity];
  std::int32_t Connector_Char_Count = 0;
  // Built once per load: Reference_Table's entries grouped by the first byte of their
  // Match_Text, each group in table order (the scan's first match is unchanged), and the
  // entries whose Output_Text is one gender letter, in table order.
  std::uint16_t Keyword_Order[kReferenceCapacity];
  std::uint16_t Keyword_Start[257];
  std::uint16_t Override_Index[kReferenceCapacity];
  std::int32_t Override_Count = 0;

  GenderEntry Gender_Table[kGenderCapacity];
  std::int32_t Gender_Table_Count = 0;
  NicknameEntry Nickname_Table[kNicknameCapacity];
  std::int32_t Nickname_Count = 0;
  CompanyWordEntry Company_Word_Table[kCompanyWordCapacity];
  std::int32_t Company_Word_Count = 0;
  Byte Company_Word_Index[kCompanyIndexSlots][20];

  // --- Loader items ---
  Byte Reference_Line[128];
  Byte Current_Section = 0xFF;
  Byte Reference_End = 'N';
  std::FILE* Reference_File = nullptr;
  Byte Gender_File_Buffer[kBlockSize];
  std::uint32_t Gender_Pointer = kBlockSize + 1;
  Byte Gender_Chunk[128];
  std::uint32_t Chunk_Length = 0;
  Byte Gender_End = 'N';
  Byte Gender_Line[128];
  int Gender_File = -1;

  // --- Work areas of one parse ---
  ParseRecord* Record = nullptr;
  Byte Work_Name_Given[256];
  Byte Work_Name_Upper[256];
  Byte Compact_Name[256];
  Name_Result Name_Result_1;
  Name_Result Name_Result_2;
  Byte Gender_Work = 'U';
  Byte Second_Person = 'N';
  int Prefix_Pointer = 1, Suffix_Pointer = 1, Filter_Pointer = 1, Company_Start = 0;
  Byte Lookup_Word[32];

  std::int32_t Word_Scan_Position = 1;
  Byte Word_Table[kWords][256];
  std::int32_t Word_Length[kWords];
  std::int32_t Word_Count = 0;
  std::int32_t Word_Index = 1;
  std::int32_t Word_Entries_Written = kWords;  // entries that may hold text
  Byte Word_Comma[kWords];
  Byte Word_Particle[kWords];
  Byte Word_Surname[kWords];
  Byte Work_Word[256];

  Byte Married_Title = ' ';
  Byte Lookup_Name[15];
  Byte Name_Pieces[3][256];
  Byte Case_Work[256];

  Engine();

  // The exported entry's work on one record.
  void Call(ParseRecord* record);

  // Loading (each answers false when the call must end; Return_Code is then set).
  bool Load_Tables();
  bool Load_Reference_File();
  bool Load_Gender_File();
  bool Read_Reference_Line();
  bool Read_Gender_Chunk();
  void Expand_Gender_Line();

  // One parse.
  void Parse_Main_Line();
  void Keyword_Scan();
  int Find_Company_Word(int p);
  bool Dispatch_Name_Style();
  void Split_Words();
  void Join_Particle();
  void Next_Segment();
  void Assign_FML(Name_Result& person);
  void Assign_First_Middle(Name_Result& person);
  void Assign_LFM(Name_Result& person);
  // Whether a particle is taken in any case or only as written in capitals.
  enum class Particle_Case { Any, As_Written };
  void Particle_As_First_Name(Name_Result& person, Particle_Case match);
  void Split_Particle_Word();
  void Determine_Gender(Name_Result& person);
  void Find_Gender();
  void Grade_Name_Quality();
  void Find_Nicknames(Name_Result& person);
  void Apply_Output_Case();
  void Make_Mixed_Case();
  void Build_Name_Out();
  void Transfer_Results();

  // The fourteen pattern handlers.
  void Parse_Style_FML();
  void Parse_Style_FML_And_FM();
  void Parse_Style_FML_And_FM_Shared_Last();
  void Parse_Style_FML_And_FML();
  void Parse_Style_FM_Shared_Last_And_FML();
  void Parse_Style_FM_And_FML();
  void Parse_Style_LFM();
  void Parse_Style_LFM_And_FM();
  void Parse_Style_LFM_And_Shared_Last_FM();
  void Parse_Style_LFM_And_LFM();
  void Parse_Style_Company();
  void Parse_Style_Recursive();
  void Parse_Style_Variable();
  void Parse_Style_Split();

 private:
  void Build_Keyword_Index();
  void Close_Reference_File();
  void Close_Gender_File();
  void Set_Status_From_Errno(int error);
  bool Is_Known_Given_Name(int word);
  void Variable_Person(Name_Result& person, const Byte* defaultOrder, bool secondPerson);
  void Second_Person_FML(Name_Result& second, Particle_Case particle);
  enum class Second_Order { Repeated_Last, Last_Word_Length, Initials };
  void Second_Person_FM(Second_Order order);
  void First_Person_FML();
  void First_Person_LFM();
  void Place_One_Word_First_Or_Last(Name_Result& person);
};

// The calling thread's engine, set up at its first use.
Engine& ThreadEngine();

// The case mapping and letter class, constant data. Upper_Alphabet is "A".."Z" and 0xC0..0xDE,
// Lower_Alphabet "a".."z" and 0xE0..0xFE, paired by position; every case change goes through
// the replacement tables built from them.
extern const std::array<Byte, 57> Upper_Alphabet;
extern const std::array<Byte, 57> Lower_Alphabet;
extern const std::array<Byte, 256> kToUpper;
extern const std::array<Byte, 256> kToLower;
extern const std::array<bool, 256> Alphabetic_Class;
void To_Upper(Byte* field, std::size_t width);
void To_Lower(Byte* field, std::size_t width);

}  // namespace nomivex::engine
