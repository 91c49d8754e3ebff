#pragma once
#include <cstddef>

// A built-in picture as PNG data, compiled into the program from the drawings the resource
// generator made when the program was built (main/ui/resourcegen).
struct BuiltInPicture {
  const unsigned char* data;
  size_t size;
};

// The picture of a resource number (see common/resources.h); no data for an unknown number.
BuiltInPicture builtInPicture(int id);
