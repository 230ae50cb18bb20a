// Query-string parsing and lookup. The scan runs once over the text in UTF-16 units, since a
// "%xx" escape stands for one unit, not for a byte.
#include "tasks/QueryString.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/strings.h"

namespace quorvane {
namespace {

// Any other character counts from "a" after it is lower-cased, whatever letter it is (an "Ä"
// counts as "ä"); the two characters are not checked to be hexadecimal digits.
int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  char16_t lower = c;
  if (c < 0xD800 || c > 0xDFFF) {
    const std::u16string folded = com::Utf8ToUtf16(com::ToLower(com::Utf16ToUtf8(std::u16string(1, c))));
    if (folded.size() == 1) lower = folded[0];
  }
  return static_cast<int>(lower) - 'a' + 10;
}

}  // namespace

std::string DecodeQueryComponent(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'+') {
      out += u' ';
    } else if (c == u'%' && i + 2 < text.size()) {
      // A "%" with fewer than two characters after it stays as written.
      int code = 16 * DigitValue(text[i + 1]) + DigitValue(text[i + 2]);
      out += static_cast<char16_t>(code & 0xFFFF);
      i += 2;
    } else {
      out += c;
    }
  }
  return com::Utf16ToUtf8(out);
}

void QueryString::Parse(std::string_view text) {
  names_.clear();
  lists_.clear();
  index_.clear();
  if (text.empty()) return;
  std::u16string all = com::Utf8ToUtf16(text);
  std::u16string_view rest = std::u16string_view(all).substr(1);
  std::size_t segment = 0;
  std::size_t equals = std::u16string_view::npos;  // set once the segment is in value mode
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char16_t c = rest[i];
    if (equals == std::u16string_view::npos) {
      if (c == u'=') equals = i;
    } else if (c == u'&') {
      AddValue(DecodeQueryComponent(rest.substr(segment, equals - segment)),
               DecodeQueryComponent(rest.substr(equals + 1, i - equals - 1)));
      segment = i + 1;
      equals = std::u16string_view::npos;
    }
  }
  if (equals == std::u16string_view::npos) {
    AddValue(DecodeQueryComponent(rest.substr(segment)), std::string());
  } else {
    AddValue(DecodeQueryComponent(rest.substr(segment, equals - segment)),
             DecodeQueryComponent(rest.substr(equals + 1)));
  }
}

void QueryString::AddValue(std::string name, std::string value) {
  auto it = index_.find(name);
  if (it != index_.end()) {
    lists_[it->second]->Append(std::move(value));
    return;
  }
  auto list = com::MakeObject<Stringlist>();
  list->Append(std::move(value));
  index_.emplace(name, names_.size());
  names_.push_back(std::move(name));
  lists_.push_back(std::move(list));
}

const com::DispatchTable& QueryString::Table() const {
  static const auto table = com::DispatchTable::Build<QueryString>("QuorvaneQueryString")
      .Method("Add", &QueryString::Add, 1)
      .Get("Count", &QueryString::Count, 4)
      .Get("Item", &QueryString::Item, com::DISPID_VALUE)
      .NewEnum(&QueryString::NewEnum)
      .Done();
  return table;
}

com::WithStatus<com::Variant> QueryString::Add(const std::string& name) {
  if (index_.count(name)) {
    com::SetErrorInfo({com::S_FALSE, std::string(ErrorSource()), "Item already exists"});
    return {com::S_FALSE, com::Variant::Nothing()};
  }
  // A new name stores nothing: the host never adds parameters itself.
  return {com::S_OK, com::Variant::Nothing()};
}

com::WithStatus<com::ComPtr<com::IDispatch>> QueryString::Item(const com::Variant& index) const {
  try {
    // The type is compared whole, so a by-reference index is always a name.
    if (index.vt() > 7) {
      std::string name = index.IsString() ? index.RawString() : index.ToString();
      if (const Stringlist* list = Find(name)) {
        return {com::S_OK, com::ComPtr<com::IDispatch>(const_cast<Stringlist*>(list))};
      }
      return {com::S_OK, com::ComPtr<com::IDispatch>(com::MakeObject<Stringlist>())};
    }
    std::int16_t position = index.ToInt16();
    if (position < 1 || position > Count()) return {com::DISP_E_BADINDEX, {}};
    return {com::S_OK, com::ComPtr<com::IDispatch>(lists_[static_cast<std::size_t>(position - 1)].get())};
  } catch (const com::ComError& e) {
    return {e.hr(), {}};
  }
}

com::ComPtr<com::IEnumVARIANT> QueryString::NewEnum() const {
  std::vector<com::Variant> copy(names_.begin(), names_.end());
  return com::MakeSnapshotEnum(std::move(copy));
}

const Stringlist* QueryString::Find(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? nullptr : lists_[it->second].get();
}

}  // namespace quorvane
