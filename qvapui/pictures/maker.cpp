// Draws the UI library's pictures at build time. The drawings are our own small vector
// sources (pictures/*.pics): each is GraphicsMagick drawing text (SVG path data, shapes,
// gradients) with {name} placeholders for colours, and each picture line names a drawing, a
// size, a file format and the colours to fill in. Two outputs:
//
//   maker library <source.pics> <out.inc>
//       one C++ table of the pictures' bytes, compiled into the library and served under
//       res://qvapui.dll/GIF/<NAME>;
//   maker theme <source.pics> <colours> <out-folder> <stamp>
//       picture files written into a theme folder; <colours> is a file of name=#RRGGBB lines
//       that the picture lines may refer to as {name}.
//
// Source lines: "drawing NAME" … "end" holds drawing text, where a line "use OTHER" stands
// for another drawing's text; "picture NAME WxH FORMAT DRAWING key=value …" makes one picture
// (FORMAT gif, png, bmp or jpeg; bmp and jpeg are drawn over the colour "background", white
// unless given); "drawings FILE" takes the drawings (not the pictures) of another source.
// "#" starts a comment line. Every drawing also knows {W} and {H} (the picture's size), {R}
// and {B} (its last pixel centres), {CX} and {CY} (its centre) and {FONT} (a sans-serif font
// file; without one, text lines are left out).
#include <Magick++.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Picture {
  std::string name, format, drawing;
  unsigned width = 0, height = 0;
  std::map<std::string, std::string> values;
  int line = 0;
};

struct Source {
  std::map<std::string, std::string> drawings;
  std::vector<Picture> pictures;
};

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << "picture maker: " << what << "\n";
  std::exit(1);
}

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

Source Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  Source src;
  std::string line, current;
  int number = 0;
  bool inDrawing = false;
  while (std::getline(in, line)) {
    ++number;
    std::string t = Trim(line);
    if (inDrawing) {
      if (t == "end") inDrawing = false;
      else src.drawings[current] += t + "\n";
      continue;
    }
    if (t.empty() || t[0] == '#') continue;
    std::istringstream words(t);
    std::string kind;
    words >> kind;
    if (kind == "drawing") {
      words >> current;
      if (current.empty()) Fail(path + ":" + std::to_string(number) + ": a drawing needs a name");
      src.drawings[current];
      inDrawing = true;
    } else if (kind == "drawings") {
      std::string other;
      words >> other;
      Source more = Read((std::filesystem::path(path).parent_path() / other).string());
      src.drawings.merge(more.drawings);
    } else if (kind == "picture") {
      Picture p;
      std::string size;
      words >> p.name >> size >> p.format >> p.drawing;
      if (std::sscanf(size.c_str(), "%ux%u", &p.width, &p.height) != 2 || p.width == 0 || p.height == 0)
        Fail(path + ":" + std::to_string(number) + ": bad size \"" + size + "\"");
      for (std::string kv; words >> kv;) {
        auto eq = kv.find('=');
        if (eq == std::string::npos) Fail(path + ":" + std::to_string(number) + ": expected key=value");
        p.values[kv.substr(0, eq)] = kv.substr(eq + 1);
      }
      p.line = number;
      src.pictures.push_back(std::move(p));
    } else {
      Fail(path + ":" + std::to_string(number) + ": unknown line \"" + t + "\"");
    }
  }
  if (inDrawing) Fail(path + ": drawing \"" + current + "\" has no end");
  return src;
}

// Fills {key} from the picture's values, which may themselves name the theme's colours.
std::string Expand(const std::string& text, const std::map<std::string, std::string>& values,
                   const std::map<std::string, std::string>& colours, const std::string& where) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') { out += text[i]; continue; }
    auto close = text.find('}', i);
    if (close == std::string::npos) Fail(where + ": unclosed {");
    std::string key = text.substr(i + 1, close - i - 1);
    auto v = values.find(key);
    if (v != values.end()) out += Expand(v->second, {}, colours, where);
    else if (auto c = colours.find(key); c != colours.end()) out += c->second;
    else Fail(where + ": no value for {" + key + "}");
    i = close;
  }
  return out;
}

std::map<std::string, std::string> ReadColours(const std::string& path) {
  std::map<std::string, std::string> colours;
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  for (std::string line; std::getline(in, line);) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#' || t[0] == ';') continue;
    auto eq = t.find('=');
    if (eq == std::string::npos) Fail(path + ": expected name=colour in \"" + t + "\"");
    colours[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
  }
  return colours;
}

// A drawing's text with its "use" lines replaced by the drawings they name.
// A "use" line may name its drawing through the picture's values ("use {glyph}").
std::string Resolve(const Source& src, const std::string& name, const std::map<std::string, std::string>& values,
                    const std::string& where, int depth) {
  if (depth > 8) Fail(where + ": drawings use each other in a circle");
  auto d = src.drawings.find(name);
  if (d == src.drawings.end()) Fail(where + ": no drawing \"" + name + "\"");
  std::string out;
  std::istringstream lines(d->second);
  for (std::string line; std::getline(lines, line);)
    out += line.starts_with("use ") ? Resolve(src, Expand(Trim(line.substr(4)), values, {}, where), values, where, depth + 1)
                                    : line + "\n";
  return out;
}

// A sans-serif font for the pictures with words, or none.
std::string Font() {
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
    if (std::filesystem::exists(path)) return path;
  return {};
}

// The picture as encoded bytes in its format.
std::string Draw(const Source& src, const Picture& p, const std::map<std::string, std::string>& colours,
                 const std::string& file) {
  std::string where = file + ":" + std::to_string(p.line) + " (" + p.name + ")";
  auto values = p.values;
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  values.emplace("W", number(p.width));
  values.emplace("H", number(p.height));
  values.emplace("R", number(p.width - 0.5));
  values.emplace("B", number(p.height - 0.5));
  values.emplace("CX", number(p.width / 2.0));
  values.emplace("CY", number(p.height / 2.0));
  std::string font = Font();
  values.emplace("FONT", font);
  std::string mvg = "viewbox 0 0 " + std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
  std::istringstream lines(Resolve(src, p.drawing, values, where, 0));
  for (std::string line; std::getline(lines, line);) {
    if (font.empty() && (line.starts_with("text ") || line.starts_with("font "))) continue;
    mvg += Expand(line, values, colours, where) + "\n";
  }
  bool opaque = p.format == "bmp" || p.format == "jpeg";
  auto valueOf = [&](const char* key, const char* otherwise) {
    auto v = values.find(key);
    if (v != values.end()) return Expand(v->second, {}, colours, where);
    if (auto c = colours.find(key); c != colours.end()) return c->second;
    return std::string(otherwise);
  };
  // A GIF keeps only whole transparency, so its soft edges are blended towards the colour it
  // is mostly shown on ("backdrop") rather than towards black.
  std::string background = opaque ? valueOf("background", "#FFFFFF") : valueOf("backdrop", "#5972B7");
  try {
    Magick::Image image;
    Magick::Color clear(background);
    if (!opaque) clear.alphaQuantum(MaxRGB);
    image.backgroundColor(clear);
    image.read(Magick::Blob(mvg.data(), mvg.size()), Magick::Geometry(p.width, p.height), "MVG");
    if (image.columns() != p.width || image.rows() != p.height) Fail(where + ": drawn at the wrong size");
    if (opaque) {
      Magick::Image flat(Magick::Geometry(p.width, p.height), Magick::Color(background));
      flat.composite(image, 0, 0, Magick::OverCompositeOp);
      image = flat;
      image.matte(false);
      image.type(Magick::TrueColorType);
    }
    if (p.format == "gif") {
      image.modifyImage();
      Magick::PixelPacket* px = image.getPixels(0, 0, p.width, p.height);
      for (std::size_t i = 0; i < std::size_t(p.width) * p.height; ++i)
        px[i].opacity = px[i].opacity > MaxRGB / 2 ? MaxRGB : 0;
      image.syncPixels();
      image.magick("GIF");
    }
    else if (p.format == "png") image.magick("PNG");
    else if (p.format == "bmp") image.magick("BMP3");
    else if (p.format == "jpeg") { image.magick("JPEG"); image.quality(92); }
    else Fail(where + ": unknown format \"" + p.format + "\"");
    image.strip();
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
  } catch (const Magick::Exception& e) {
    Fail(where + ": " + e.what());
  }
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path.string());
}

void Library(const std::string& source, const std::string& output) {
  Source src = Read(source);
  std::ostringstream inc;
  inc << "// Generated by the picture maker from " << std::filesystem::path(source).filename().string()
      << "; do not edit.\n";
  std::ostringstream table;
  int n = 0;
  for (const Picture& p : src.pictures) {
    std::string bytes = Draw(src, p, {}, source);
    inc << "constexpr unsigned char kPicture" << n << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i)
      inc << (i % 24 == 0 ? "\n  " : "") << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ",";
    inc << "\n};\n";
    table << "  {\"" << p.name << "\", \"" << p.format << "\", kPicture" << n << ", sizeof kPicture" << n
          << "},\n";
    ++n;
  }
  inc << "constexpr PictureBytes kPictures[] = {\n" << table.str() << "};\n";
  std::string text = inc.str();
  // Rewrite only on change, so an unchanged table does not rebuild the library.
  std::ifstream old(output, std::ios::binary);
  std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
  if (previous != text) WriteFile(output, text);
}

void Theme(const std::string& source, const std::string& colourFile, const std::string& folder,
           const std::string& stamp) {
  Source src = Read(source);
  auto colours = ReadColours(colourFile);
  std::filesystem::create_directories(folder);
  for (const Picture& p : src.pictures) WriteFile(std::filesystem::path(folder) / p.name, Draw(src, p, colours, source));
  WriteFile(stamp, std::to_string(src.pictures.size()) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  Magick::InitializeMagick(argv[0]);
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "library" && argc == 4) Library(argv[2], argv[3]);
  else if (mode == "theme" && argc == 6) Theme(argv[2], argv[3], argv[4], argv[5]);
  else Fail("usage: maker library <source> <out.inc> | maker theme <source> <colours> <folder> <stamp>");
  return 0;
}
