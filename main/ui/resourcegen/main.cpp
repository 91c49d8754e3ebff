// The resource generator: draws the program's built-in pictures and writes them as a C++ source
// file of their pixels (common/builtinpictures.h), which the window library compiles in.
//   talvir_resourcegen OUTPUT.cpp     (on the offscreen platform: QT_QPA_PLATFORM=offscreen)
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <fstream>
#include <string>

#include "resourcegen/resourcedrawing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: talvir_resourcegen OUTPUT.cpp\n");
    return 2;
  }
  QGuiApplication application(argc, argv);
  std::string text =
      "// Made by talvir_resourcegen from main/ui/resourcegen/resourcedrawing.cpp: do not edit.\n"
      "#include \"common/builtinpictures.h\"\n\nnamespace {\n";
  std::string cases;
  char hex[16];
  for (const resources::Drawing& drawing : resources::drawings()) {
    const QImage image = drawing.draw().convertToFormat(QImage::Format_ARGB32);
    const std::string name = "kPicture" + std::to_string(drawing.id);
    text += "const unsigned " + name + "[] = {";
    int column = 0;
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x, ++column) {
        if (column % 8 == 0) text += "\n   ";
        std::snprintf(hex, sizeof hex, " 0x%08x,", static_cast<unsigned>(line[x]));
        text += hex;
      }
    }
    text += "\n};\n";
    cases += "    case " + std::to_string(drawing.id) + ":\n      return {" + std::to_string(image.width()) + ", " +
             std::to_string(image.height()) + ", " + name + "};\n";
  }
  text += "\n}  // namespace\n\nBuiltInPicture builtInPicture(int id) {\n  switch (id) {\n" + cases +
          "    default:\n      return {0, 0, nullptr};\n  }\n}\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "talvir_resourcegen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
