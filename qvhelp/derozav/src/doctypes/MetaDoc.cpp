#include "doctypes/MetaDoc.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

#include "doctypes/Common.h"
#include "doctypes/ElemStack.h"
#include "idb/Messages.h"

const METADOC::BoxTags METADOC::kCipBox = {{{"<WESTBOUNDINGCOORDINATE>", "</WESTBOUNDINGCOORDINATE>"},
                                            {"<NORTHBOUNDINGCOORDINATE>", "</NORTHBOUNDINGCOORDINATE>"},
                                            {"<EASTBOUNDINGCOORDINATE>", "</EASTBOUNDINGCOORDINATE>"},
                                            {"<SOUTHBOUNDINGCOORDINATE>", "</SOUTHBOUNDINGCOORDINATE>"}}};
const METADOC::BoxTags METADOC::kBcBox = {
    {{"<WESTBC>", "</WESTBC>"}, {"<NORTHBC>", "</NORTHBC>"}, {"<EASTBC>", "</EASTBC>"}, {"<SOUTHBC>", "</SOUTHBC>"}}};

void METADOC::LoadFieldTypes() { doctypes::LoadPromptedFieldTypes(Db, true); }

int METADOC::IsIndexedField(const STRING& name) {
  STRING upper(name);
  upper.UpperCase();
  for (const char* listed : Names)
    if (std::strstr(upper.GetBuffer(), listed)) return 1;
  return 0;
}

namespace {
struct OpenElement {
  STRING Name;
  int32_t Start;
  int32_t End;
};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The first end tag from entry on whose name is the start tag's whole name, case aside.
char** FindClosing(char** entry) {
  size_t l = 0;
  while ((*entry)[l] && !IsSpace((*entry)[l])) ++l;
  for (char** e = entry; *e; ++e) {
    if (**e != '/' || StrNCaseCmp(*e + 1, *entry, l) != 0) continue;
    const char after = (*e)[1 + l];
    if (after == 0 || IsSpace(after)) return e;
  }
  return nullptr;
}

void CheckPrintable(STRING* name) {
  if (name->IsPrint()) return;
  name->MakePrintable();
  derozav::Message(stdout, "Non-ascii characters found in " + name->Str() + "\n");
}
}  // namespace

void METADOC::ParseFields(RECORD* record) {
  if (!record) return;
  std::vector<char> buffer;
  if (!ReadRecord(*record, &buffer)) return;
  STRING docType, fullName;
  record->GetDocumentType(&docType);
  record->GetFullFileName(&fullName);
  char* start = buffer.data();
  char** tags = ParseTagList(start, static_cast<unsigned>(buffer.size() - 1));
  if (!tags) {
    derozav::Message(stdout, "Unable to parse `" + docType.Str() + "' tags in file " + fullName.Str() + "\n");
    return;
  }
  FIELDTABLE table;
  ELEMSTACK stack;
  std::deque<OpenElement> elements;  // owns what the stack points to, for this record
  std::string path;
  bool custom = false;
  for (char** e = tags; *e; ++e) {
    if (**e == '/') {
      if (std::strcmp(*e, "/custom") == 0) {
        custom = false;
      } else if (stack.Count() > 0 && static_cast<OpenElement*>(stack.Top())->Name == (*e + 1)) {
        stack.Pop();
        if (stack.Count() > 0) {
          const size_t cut = path.rfind('_');
          if (cut != std::string::npos) path.erase(cut);
        }
      }
      continue;
    }
    char** end = FindClosing(e);
    const bool hasAttributes = std::strchr(*e, '=') != nullptr;
    if (end) {
      const char* from = *e + std::strlen(*e) + 1;
      const char* to = *end - 2;
      while (from <= to && IsSpace(*from)) ++from;
      while (to >= from && IsSpace(*to)) --to;
      if (from <= to) {
        char* cut = *e;
        while (*cut && !IsSpace(*cut)) ++cut;
        const char saved = *cut;
        *cut = 0;
        const char* unified = UnifiedName(*e);
        if (!unified) continue;
        STRING name(unified);
        CheckPrintable(&name);
        if (name == "custom") custom = true;
        if (!custom) {
          // Inside <custom> the cut stays, so the tag's attributes are not read either.
          *cut = saved;
          elements.push_back({name, static_cast<int32_t>(from - start), static_cast<int32_t>(to - start)});
          OpenElement* open = &elements.back();
          if (!path.empty()) path += '_';
          path += name.Str();
          STRING pathName(path);
          if (!pathName.IsPrint()) {
            CheckPrintable(&pathName);
            path = pathName.Str();
          }
          if (IsIndexedField(name)) {
            name.UpperCase();
            STRING type;
            Db->FieldTypes().GetValue(name.GetBuffer(), &type);
            if (type.GetLength() == 0) type = "text";
            type.UpperCase();
            doctypes::AddField(Db, &table, name.GetBuffer(), type.GetBuffer(), open->Start, open->End);
            for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            Db->FieldTypes().AddEntry((path + "=" + type.Str()).c_str());
            doctypes::AddField(Db, &table, path.c_str(), type.GetBuffer(), open->Start, open->End);
            if (WithExtent && name == "BOUNDING") {
              Db->FieldTypes().AddEntry("EXTENT=COMPUTED");
              doctypes::AddField(Db, &table, "EXTENT", "COMPUTED", open->Start, open->End);
            }
          }
          stack.Push(open);
        }
      }
    }
    if (hasAttributes) {
      ParseAttributes(&table, start, *e);
    } else if (!end) {
      derozav::Message(stdout, docType.Str() + " Warning: \"" + fullName.Str() + "\" offset " +
                                   std::to_string(*e - start) + ": No end tag for <" + *e + "> found, skipping field.\n");
    }
  }
  record->SetFieldTable(table);
  delete[] tags;
}

double METADOC::Coordinate(const char* text, const char* open, const char* close) {
  STRING upper(text);
  upper.UpperCase();
  const char* at = std::strstr(upper.GetBuffer(), open);
  if (!at) return 0.0;
  at += std::strlen(open);
  const char* stop = std::strstr(at, close);
  if (!stop) return 0.0;
  const STRING value(at, static_cast<int>(stop - at));
  if (value.CaseEquals("UNKNOWN") || !value.IsNumber()) return 0.0;
  return value.GetFloat();
}

int METADOC::BoxPolygon(const char* text, const BoxTags& tags, double* points) {
  for (int i = 0; i < 4; ++i) points[i] = Coordinate(text, tags.Tags[i][0], tags.Tags[i][1]);
  return 2;
}

double METADOC::BoxExtent(const STRING& fieldName, const char* text) {
  if (!fieldName.CaseEquals("EXTENT")) return 0.0;
  double box[4];  // west, north, east, south
  BoxPolygon(text, kBcBox, box);
  if (box[2] < box[0]) box[2] += 360.0;
  return std::fabs((box[2] - box[0]) * (box[1] - box[3]));
}

void METADOC::Summary(const RESULT& result, std::initializer_list<std::pair<const char*, const char*>> rows,
                      STRING* out) {
  *out = "";
  STRING value;
  for (const auto& [label, field] : rows) {
    if (!doctypes::TypedValue(Db, result, field, &value)) continue;
    out->Cat(label);
    out->Cat(value);
    out->Cat("\n");
  }
}
