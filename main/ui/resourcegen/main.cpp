// The resource generator: draws the program's built-in pictures and writes them as a C++ source
// file of PNG data (common/builtinpictures.h), which the window library compiles in.
//   talvir_resourcegen OUTPUT.cpp     (on the offscreen platform: QT_QPA_PLATFORM=offscreen)
#include <QBuffer>
#include <QGuiApplication>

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
  for (const resources::Drawing& drawing : resources::drawings()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!drawing.draw().save(&buffer, "PNG")) {
      std::fprintf(stderr, "talvir_resourcegen: picture %d could not be written\n", drawing.id);
      return 1;
    }
    const std::string name = "kPicture" + std::to_string(drawing.id);
    text += "const unsigned char " + name + "[] = {";
    for (qsizetype i = 0; i < png.size(); ++i) {
      if (i % 16 == 0) text += "\n   ";
      text += " " + std::to_string(static_cast<unsigned char>(png[i])) + ",";
    }
    text += "\n};\n";
    cases += "    case " + std::to_string(drawing.id) + ":\n      return {" + name + ", sizeof " + name + "};\n";
  }
  text += "\n}  // namespace\n\nBuiltInPicture builtInPicture(int id) {\n  switch (id) {\n" + cases +
          "    default:\n      return {nullptr, 0};\n  }\n}\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "talvir_resourcegen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
