#pragma once
#include <QString>
#include <string>

// The station keeps its texts as Windows-1252 bytes; the windows show them as QString. Every
// crossing goes through these two, so a text round-trips unchanged.
namespace stationtext {

inline QString text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace stationtext
