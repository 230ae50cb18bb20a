/*
 * Finds the tags of colon-tagged text and builds a brief display record for one of its kinds. Each
 * ParseFields hands its own static tag finder, with a function that maps a tag to a field name, to
 * the shared ParseTaggedFields. The finders walk the text byte by byte through three states, line
 * start, tag and value, and leave the end of a tag to ColonTagByte, which can change the state.
 */
#include "doctypes/ColonDoc.h"

#include <cctype>

#include "doctypes/Common.h"

using doctypes::TagList;

using doctypes::kInTag;
using doctypes::kInValue;
using doctypes::kLineStart;

namespace {
// The cast matters: isspace is undefined for a negative char, which bytes above 127 can be.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool COLONDOC::parse_tags(char* text, int length, TagList* tags) {
  doctypes::TagState state = kLineStart;
  char* candidate = nullptr;
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    // Carriage returns are skipped in each state, so "\r\n" acts like a plain "\n".
    if (c == '\r' || c == '\v') continue;
    if (state == kLineStart) {
      // Blanks and empty lines keep the state at line start, so an indented tag is still found and
      // candidate points at its first visible byte.
      if (!IsSpace(c)) {
        candidate = text + i;
        state = kInTag;
      }
    } else if (state == kInTag) {
      if (!doctypes::ColonTagByte(text, i, candidate, true, tags, &state)) return false;
    } else if (c == '\n') {
      state = kLineStart;
    }
  }
  return true;
}

void COLONDOC::ParseFields(RECORD* record) {
  // UnifiedName is virtual and called through this, so a subclass can rename or drop tags without
  // its own ParseFields.
  doctypes::ParseTaggedFields(Db, record, parse_tags, true, 1, 0, [this](const char* tag) { return UnifiedName(tag); });
}

void IAFADOC::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  if (elementSet != "B") {
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  // Reads one field by passing its name to the base class as the element set; an empty result
  // counts as absent below.
  auto value = [&](const char* field) {
    STRING v;
    DOCTYPE::Present(result, STRING(field), &v);
    return v;
  };
  STRING text;
  STRING title = value("Title");
  if (title.GetLength() == 0) {
    static const char* const kNames[][2] = {{"Package-Name", "Package: "},         {"Service-Name", "Service: "},
                                            {"Preferred-Name", "Site-Info: "},    {"Mailinglist-Name", "Mailing-list: "},
                                            {"Newsgroup-Name", "Newsgroup: "}};
    // Table order is priority: the first name with a value wins and brings its label along.
    for (const auto& [field, label] : kNames) {
      title = value(field);
      if (title.GetLength()) {
        text.Cat(label);
        break;
      }
    }
  }
  STRING description;
  if (title.GetLength()) {
    STRING author = value("Author");
    if (author.GetLength() == 0) author = value("Authors");
    text.Cat(title);
    if (author.GetLength()) {
      text.Cat(" (");
      text.Cat(author);
      text.Cat(") ");
    }
  } else {
    description = value("Description");
    if (description.GetLength()) {
      // Search counts from 1 and gives 0 for no match. For "Maps of\nSpain" lf is 8, so seven
      // characters stay and "..." marks the cut.
      const int lf = description.Search('\n');
      if (lf) description.EraseAfter(lf - 1);
      // The limit allows for the dots: 66 characters stay whole, while 70 become 64 plus "...", 67
      // in all.
      if (description.GetLength() > 66) {
        description.EraseAfter(64);
        description.Cat("...");
      } else if (lf) {
        description.Cat("...");
      }
      text.Cat("Description: ");
      text.Cat(description);
    }
  }
  // The qualified call is essential: a virtual call with "B" would come back here without end.
  if (title.GetLength() == 0 && description.GetLength() == 0)
    DOCTYPE::Present(result, STRING("B"), out);
  else
    *out = text;
}

bool MEMODOC::parse_tags(char* text, int length, TagList* tags) {
  auto isRule = [](char c) { return c == '_' || c == '-' || c == '+' || c == '='; };
  doctypes::TagState state = kLineStart;
  char* candidate = nullptr;
  // Stopping at length - 5 keeps the look-ahead to text[i + 3] inside the text; a text under five
  // bytes yields no tags.
  for (int i = 0; i <= length - 5; ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\v') continue;
    if (state == kLineStart) {
      // Four separator characters in a row are enough, and they may be mixed, as in "-=-=".
      if (isRule(c) && isRule(text[i + 1]) && isRule(text[i + 2]) && isRule(text[i + 3])) {
        text[i] = 0;  // the empty tag marks the body
        // Returning here keeps colons in the body from being taken for tags.
        return doctypes::PushTag(tags, text + i);
      }
      if (!IsSpace(c)) {
        candidate = text + i;
        state = kInTag;
      }
    } else if (state == kInTag) {
      if (!doctypes::ColonTagByte(text, i, candidate, false, tags, &state)) return false;  // a line runs on
    } else if (c == '\n') {
      state = kLineStart;
    }
  }
  return true;
}

void MEMODOC::ParseFields(RECORD* record) {
  doctypes::ParseTaggedFields(Db, record, parse_tags, false, 0, 0, [](const char* tag) { return *tag ? tag : "Memo-Body"; });
}
