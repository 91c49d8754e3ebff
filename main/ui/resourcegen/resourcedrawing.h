#pragma once
#include <QImage>
#include <array>

// The drawings of the program's built-in pictures. They are drawn when the program is built (the
// resource generator) and kept in it as pixels; see common/resources.h.
namespace resources {

QImage drawBanner();
QImage drawLogo();
QImage drawNoPhone();
QImage drawMainIcon();
QImage drawUpdateIcon();
QImage drawSyncWaitingIcon();
QImage drawInformationIcon();

struct Drawing {
  int id;  // the resource number
  QImage (*draw)();
};

// Every built-in picture with its resource number.
const std::array<Drawing, 7>& drawings();

}  // namespace resources
