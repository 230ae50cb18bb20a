/*
 * Keeps settings as a tree in which each node owns its first child and its next sibling, and moves
 * that tree to and from text. Callers name a node by a path of names; FindNode only looks the path
 * up, while MakePath creates the nodes that are lacking. Values are simply the children of the
 * node reached, so the readers for database-info, ini and tag files all store what they parse
 * through AddData or AppendData. The first replaces a node's children, the second adds to them,
 * and that choice decides what happens to repeated keys.
 */
#include "idb/Registry.h"

#include <cctype>
#include <string>
#include <vector>

STRINGLIST MakeList(std::initializer_list<const char*> pieces) {
  STRINGLIST list;
  for (const char* p : pieces) list.AddEntry(p);
  return list;
}

// Frees the whole subtree and also every sibling that follows, so deleting a first child releases
// the complete child list.
REGISTRY::~REGISTRY() {
  delete Child;
  // The sibling chain is released iteratively, so a long list cannot exhaust the stack.
  REGISTRY* next = Next;
  while (next) {
    REGISTRY* after = next->Next;
    // The node is cut off before its deletion; its own destructor would otherwise free the rest of
    // the chain, which this loop still has to walk.
    next->Next = nullptr;
    delete next;
    next = after;
  }
}

REGISTRY& REGISTRY::operator=(const REGISTRY& other) {
  std::printf("WARNING: REGISTRY::operator=() not yet implemented!\n");
  if (this != &other) Name = other.Name;
  return *this;
}

// Copies this node and everything below it but not its siblings, which Clone links up itself.
REGISTRY* REGISTRY::CloneOne() const {
  auto* copy = new REGISTRY(Name);
  if (Child) copy->Child = Child->Clone();
  return copy;
}

// The copy includes the siblings that follow this node. The caller owns the returned head, and
// deleting it frees them all.
REGISTRY* REGISTRY::Clone() const {
  REGISTRY* head = CloneOne();
  REGISTRY* tail = head;
  // The assignment runs from the right: the new copy is linked behind the tail and then becomes
  // the tail.
  for (const REGISTRY* node = Next; node; node = node->Next) tail = tail->Next = node->CloneOne();
  return head;
}

// When several children share a name, the first one is returned, so the later ones cannot be
// reached by a path.
REGISTRY* REGISTRY::FindChild(const STRING& name) const {
  for (REGISTRY* node = Child; node; node = node->Next)
    if (node->Name.CaseEquals(name)) return node;
  return nullptr;
}

// An empty path gives this node itself; the first name that is not found ends the walk with null.
REGISTRY* REGISTRY::FindNode(const STRINGLIST& path) {
  REGISTRY* node = this;
  for (LISTNODE* p = path.GetHead(); p && node; p = p->Next) node = node->FindChild(static_cast<STRINGNODE*>(p)->Value);
  return node;
}

// Returns the existing child of that name if there is one, so repeated calls add no duplicates.
// New nodes go to the end, which keeps the order in which they were added.
REGISTRY* REGISTRY::AddChild(const STRING& name) {
  if (REGISTRY* found = FindChild(name)) return found;
  auto* node = new REGISTRY(name);
  if (!Child) {
    Child = node;
  } else {
    REGISTRY* last = Child;
    while (last->Next) last = last->Next;
    last->Next = node;
  }
  return node;
}

REGISTRY* REGISTRY::MakePath(const STRINGLIST& path) {
  REGISTRY* node = this;
  for (LISTNODE* p = path.GetHead(); p; p = p->Next) node = node->AddChild(static_cast<STRINGNODE*>(p)->Value);
  return node;
}

void REGISTRY::DeleteChildren() {
  delete Child;
  // The pointer must be cleared, as AppendChildren looks at it next to find the end of the list.
  Child = nullptr;
}

// Adds each value without looking for an equal one, unlike AddChild, so the same value can occur
// twice. The last node is found once and then carried along.
void REGISTRY::AppendChildren(const STRINGLIST& values) {
  REGISTRY* last = Child;
  while (last && last->Next) last = last->Next;
  for (LISTNODE* v = values.GetHead(); v; v = v->Next) {
    auto* node = new REGISTRY(static_cast<STRINGNODE*>(v)->Value);
    if (last)
      last->Next = node;
    else
      Child = node;
    last = node;
  }
}

void REGISTRY::ReplaceChildren(const STRINGLIST& values) {
  DeleteChildren();
  AppendChildren(values);
}

// Values already below the path are deleted together with their subtrees.
void REGISTRY::AddData(const STRINGLIST& path, const STRINGLIST& values) { MakePath(path)->ReplaceChildren(values); }
void REGISTRY::AppendData(const STRINGLIST& path, const STRINGLIST& values) { MakePath(path)->AppendChildren(values); }

void REGISTRY::GetData(const STRINGLIST& path, STRINGLIST* out) {
  // The list is cleared before the path is walked, so the two arguments must be different lists.
  // An unknown path and a node without children both give an empty list.
  out->Clear();
  if (REGISTRY* node = FindNode(path))
    for (REGISTRY* c = node->Child; c; c = c->Next) out->AddEntry(c->Name);
}

// Several values come back as one text joined by commas, the reverse of the split in SetValue:
// "a,b" is stored as two children and returned as "a,b".
void REGISTRY::GetValue(const STRING& section, const STRING& key, const STRING& defaultValue, STRING* out) {
  STRINGLIST path, values;
  path.AddEntry(section);
  path.AddEntry(key);
  GetData(path, &values);
  if (values.GetTotalEntries() == 0)
    *out = defaultValue;
  else
    values.Join(",", out);
}

void REGISTRY::SetValue(const STRING& section, const STRING& key, const STRING& value) {
  STRINGLIST path, values;
  path.AddEntry(section);
  path.AddEntry(key);
  values.Split(',', value);
  AddData(path, values);
}

// Writes the node and its subtree, one blank per level before the plus sign; ReadDbInfo recovers
// the level from the position of that sign.
void REGISTRY::Print(FILE* stream, int depth) const {
  for (int i = 0; i < depth; ++i) std::fputc(' ', stream);
  std::fputc('+', stream);
  Name.Print(stream);
  std::fputc('\n', stream);
  for (REGISTRY* c = Child; c; c = c->Next) c->Print(stream, depth + 1);
}

void REGISTRY::SaveToFile(const STRING& fileName, const STRINGLIST& path) {
  REGISTRY* node = FindNode(path);
  // Leaving before the file is opened matters: mode "w" would empty an existing file even though
  // there is nothing to save.
  if (!node) return;
  FILE* file = std::fopen(fileName.GetBuffer(), "w");
  if (!file) return;
  node->Print(file, 0);
  std::fclose(file);
}

void REGISTRY::ReadDbInfo(const STRING& fileName) {
  FILE* file = std::fopen(fileName.GetBuffer(), "rb");
  if (!file) return;
  // Names of the nodes leading to the line last read, outermost first; its size is the greatest
  // depth the next line may have.
  std::vector<STRING> current;
  STRING line;
  while (line.FGet(file, 4000)) {
    const int plus = line.Search('+');
    if (!plus) continue;
    // Search counts from 1, so in "  +x" the sign is at 3 and the depth is 2.
    const int depth = plus - 1;
    // A line deeper than one level below the previous node has no parent to hang on and is
    // skipped.
    if (depth > static_cast<int>(current.size())) continue;
    // Drops the names at this depth and below: after a/b/c, a line of depth 1 leaves only a, and
    // its node becomes a second child of a.
    current.resize(static_cast<size_t>(depth));
    const STRING value(line.GetBuffer() + plus, line.GetLength() - plus);
    STRINGLIST path, values;
    for (const STRING& p : current) path.AddEntry(p);
    values.AddEntry(value);
    AppendData(path, values);
    current.push_back(value);
  }
  std::fclose(file);
}

void REGISTRY::LoadFromFile(const STRING& fileName, const STRINGLIST& path) {
  REGISTRY* node = MakePath(path);
  // The old children go before the file is opened, so a file that cannot be read leaves the node
  // empty. The top node of a saved tree becomes a child of this node, not the node itself.
  node->DeleteChildren();
  node->ReadDbInfo(fileName);
}

// Adds to what is there: a value present in both the tree and the file ends up twice.
void REGISTRY::MergeFromFile(const STRING& fileName, const STRINGLIST& path) { MakePath(path)->ReadDbInfo(fileName); }

void REGISTRY::ReadIni(const STRING& fileName) {
  FILE* file = std::fopen(fileName.GetBuffer(), "rb");
  if (!file) return;
  STRING line, section("");
  while (line.FGet(file, 4000)) {
    const char first = line.GetChr(1);
    if (first == '[') {
      const int close = line.Search(']');
      // For "[abc]" the bracket is found at 5, so 3 characters are taken after the opening one.
      // Without a closing bracket the rest of the line is the name.
      section = close ? STRING(line.GetBuffer() + 1, close - 2) : STRING(line.GetBuffer() + 1);
      continue;
    }
    if (first == '#' || first == ';') continue;
    const int eq = line.Search('=');
    if (!eq) continue;
    // For "a=b,c" the sign is at 2: the key is the 1 character before it and the value starts
    // right behind it, giving b and c as two children.
    const STRING key(line.GetBuffer(), eq - 1);
    const STRING value(line.GetBuffer() + eq, line.GetLength() - eq);
    STRINGLIST path, values;
    path.AddEntry(section);
    path.AddEntry(key);
    if (value.Search(','))
      values.Split(',', value);
    else
      values.AddEntry(value);
    // AddData replaces, so the last line for a key wins, both within one file and over settings
    // already in the tree.
    AddData(path, values);
  }
  std::fclose(file);
}

void REGISTRY::LoadIni(const STRING& fileName, const STRINGLIST& path) {
  REGISTRY* node = MakePath(path);
  node->DeleteChildren();
  node->ReadIni(fileName);
}

// Keys named in the file are replaced, and all others below the path are kept.
void REGISTRY::MergeIni(const STRING& fileName, const STRINGLIST& path) { MakePath(path)->ReadIni(fileName); }

// Writes exactly three levels: sections, their keys, and the values joined by commas. Nodes deeper
// than that are left out.
void REGISTRY::WriteIni(std::ostream& out) const {
  for (REGISTRY* section = Child; section; section = section->Next) {
    out << '[' << section->Name << "]\n";
    for (REGISTRY* key = section->Child; key; key = key->Next) {
      out << key->Name << '=';
      for (REGISTRY* v = key->Child; v; v = v->Next) out << v->Name << (v->Next ? "," : "\n");
      // A key without values still ends its line: the next key would otherwise be read back
      // as this key's value.
      if (!key->Child) out << '\n';
    }
  }
}

// A child with children of its own becomes an element around them, while a childless one is
// written as plain text.
void REGISTRY::PrintChildrenXml(FILE* stream) const {
  for (REGISTRY* c = Child; c; c = c->Next) {
    if (c->Child) {
      std::fputs("\n  <", stream);
      c->Name.Print(stream);
      std::fputs(">", stream);
      c->PrintChildrenXml(stream);
      std::fputs("</", stream);
      c->Name.Print(stream);
      std::fputs(">\n", stream);
    } else {
      c->Name.Print(stream);
    }
  }
}

void REGISTRY::PrintXml(FILE* stream, const STRINGLIST& path) {
  // The node at the path gets no element of its own; the output starts with its children.
  if (REGISTRY* node = FindNode(path)) node->PrintChildrenXml(stream);
}

// Turns tagged text into a tree: "<a><b>x</b></a>" becomes meta, a, b, x, each below the one
// before. The caller owns the result, which is never null; a file that cannot be opened gives a
// root without children.
REGISTRY* REGISTRY::ReadMeta(const STRING& fileName) {
  auto* root = new REGISTRY("meta");
  FILE* file = std::fopen(fileName.GetBuffer(), "rb");
  if (!file) return root;
  std::vector<STRING> tags;
  std::string piece;
  // Handles one finished piece, a tag still carrying its "<" or the text between two tags.
  // Declarations and comments starting "<!" or "<?" change nothing.
  auto finish = [&](bool isTag) {
    if (isTag) {
      const char second = piece.size() > 1 ? piece[1] : 0;
      if (second == '!' || second == '?') {
      } else if (second == '/') {
        // A closing tag ends the innermost open one without comparing names, and is ignored when
        // none is open.
        if (!tags.empty()) tags.pop_back();
      } else {
        tags.emplace_back(piece.substr(1));
      }
    } else if (!tags.empty()) {
      STRING text(piece);
      text.TrimLeading();
      text.TrimTrailing();
      STRINGLIST path, values;
      for (const STRING& t : tags) path.AddEntry(t);
      values.AddEntry(text);
      // Elements of the same name under one parent share a node: "<a>x</a><a>y</a>" gives a single
      // a with the values x and y.
      root->AppendData(path, values);
    }
    piece.clear();
  };
  bool inTag = false;
  // The character is held in an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (inTag) {
      if (c == '>') {
        finish(true);
        inTag = false;
      } else {
        piece += static_cast<char>(c);
      }
    } else if (c == '<') {
      if (!piece.empty()) finish(false);
      piece.assign(1, '<');
      inTag = true;
    } else {
      piece += static_cast<char>(c);
    }
  }
  if (!piece.empty()) finish(inTag);
  std::fclose(file);
  return root;
}
