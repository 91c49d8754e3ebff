#pragma once

// A built-in picture as its pixels (0xAARRGGBB, row by row, not premultiplied), compiled into the
// program from the drawings the resource generator made when the program was built
// (main/ui/resourcegen).
struct BuiltInPicture {
  int width;
  int height;
  const unsigned* pixels;
};

// The picture of a resource number (see common/resources.h); no pixels for an unknown number.
BuiltInPicture builtInPicture(int id);
