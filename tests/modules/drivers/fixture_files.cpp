/*
 * Writes the data files that tests need into a program folder, in the encoding and form the
 * program reads. Lines start as UTF-8, are converted to code page 1252, scrambled if the file
 * calls for it, joined with line ends and written as raw bytes. The writers for limit, channel,
 * carrier and settings files only choose the folder and pass on to the general ones.
 * readScrambledLines goes the other way, and stageSimulatorFolder prepares a whole folder with
 * transport settings.
 */
#include "fixture_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/fs/paths.h"
#include "scrambler.h"
#include "tests/support/programstage.h"

namespace fixtures {
namespace {

// Code points of the bytes 0x80-0x9F in code page 1252 (0 where the byte is unused).
constexpr char32_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code-page byte of a code point, or -1 when the code page has none.
int cp1252Byte(char32_t cp) {
  // ASCII and 0xA0 to 0xFF have the same value in both sets. The rest is searched in the table,
  // where the index gives the byte: U+20AC is entry 0 and becomes 0x80.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == cp) return 0x80 + i;
  return -1;
}

// Length of the valid UTF-8 sequence at text[i] and its code point; 0 when none starts there.
size_t utf8Sequence(const std::string& text, size_t i, char32_t& cp) {
  // char may be signed, and without the cast lead bytes would compare as negative numbers.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  // Continuation bytes and the leads 0xC0 and 0xC1 get length 0. Leads from 0xF5 up fall into the
  // three-byte branch here, so the next line has to turn them away. That line also keeps the loop
  // from reading past the end.
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
  if (length == 0 || lead >= 0xF5 || i + length > text.size()) return 0;
  // Keeps the payload bits of the lead, then each further byte adds six. For E2 82 AC the value
  // goes from 0x2 to 0x82 to 0x20AC.
  cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < length; ++k) {
    // cp may already hold a partial value here, so callers must ignore it when the length is 0.
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  return length;
}

std::string keyOrDefault(const std::string& key) { return key.empty() ? std::string(kDefaultDataFileKey) : key; }

}  // namespace

std::string cp1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    // Length 0 covers both ASCII and stray bytes, and either way exactly one byte is copied, so
    // the loop always moves on.
    size_t length = static_cast<unsigned char>(utf8[i]) < 0x80 ? 0 : utf8Sequence(utf8, i, cp);
    int b = length == 0 ? -1 : cp1252Byte(cp);
    if (length == 0 || b < 0) {
      // ASCII, a stray byte, or a character outside the code page: copied as it stands.
      size_t n = length == 0 ? 1 : length;
      // A valid character without a code-page byte is copied as its whole UTF-8 sequence, not
      // replaced.
      out.append(utf8, i, n);
      i += n;
      continue;
    }
    out.push_back(static_cast<char>(b));
    i += length;
  }
  return out;
}

// Uses the same function as reading does, so a round trip depends on that function being its own
// inverse for a given key.
std::string scrambleLine(const std::string& line, const std::string& key) {
  return descrambleText(line, keyOrDefault(key));
}

std::filesystem::path writeBytes(const std::filesystem::path& programFolder, const std::string& relativePath,
                                 const std::string& bytes) {
  std::filesystem::path target = platform::resolvePathFrom(programFolder.string(), relativePath);
  std::filesystem::create_directories(target.parent_path());
  // Binary mode keeps the line ends exactly as given on every platform, and an existing file is
  // replaced.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write fixture " + target.string());
  out << bytes;
  return target;
}

std::filesystem::path writePlainLines(const std::filesystem::path& programFolder, const std::string& relativePath,
                                      const std::vector<std::string>& lines, const std::string& lineEnd) {
  std::string bytes;
  // The last line gets a line end too, and an empty list gives an empty file.
  for (const std::string& line : lines) bytes += cp1252(line) + lineEnd;
  return writeBytes(programFolder, relativePath, bytes);
}

std::filesystem::path writeScrambledLines(const std::filesystem::path& programFolder, const std::string& relativePath,
                                          const std::vector<std::string>& lines, const std::string& key,
                                          const std::string& lineEnd) {
  std::string bytes;
  // The conversion comes first because scrambling works on the code-page bytes. The line end is
  // added afterwards in plain form, so a reader can split the file before descrambling.
  for (const std::string& line : lines) bytes += scrambleLine(cp1252(line), key) + lineEnd;
  return writeBytes(programFolder, relativePath, bytes);
}

std::filesystem::path writeLimitFile(const std::filesystem::path& programFolder, const std::string& name,
                                     const std::vector<std::string>& lines) {
  return writeScrambledLines(programFolder, "Data\\Limits\\" + name, lines);
}

std::filesystem::path writeChannelFile(const std::filesystem::path& programFolder, const std::string& name,
                                       const std::vector<std::string>& lines) {
  return writeScrambledLines(programFolder, "Data\\channels\\" + name, lines);
}

std::filesystem::path writeCarrierIni(const std::filesystem::path& programFolder,
                                      const std::vector<std::string>& lines) {
  return writeScrambledLines(programFolder, "Data\\Init\\carrier.ini", lines);
}

std::filesystem::path writeMobileSettingsIni(const std::filesystem::path& programFolder,
                                             const std::vector<std::string>& lines) {
  return writeScrambledLines(programFolder, "Data\\Init\\mobilesettings.ini", lines);
}

std::filesystem::path writeInitFile(const std::filesystem::path& programFolder, const std::string& name,
                                    const std::vector<std::string>& lines) {
  // These files are plain text, and the CR LF is passed explicitly instead of relying on the
  // default line end.
  return writePlainLines(programFolder, "Data\\Init\\" + name, lines, "\r\n");
}

std::filesystem::path writeCplDbFile(const std::filesystem::path& programFolder, const std::string& name,
                                     const std::vector<std::string>& lines, bool scrambled) {
  std::string path = "Data\\CPL_DB\\" + name;
  return scrambled ? writeScrambledLines(programFolder, path, lines) : writePlainLines(programFolder, path, lines);
}

std::vector<std::string> readScrambledLines(const std::filesystem::path& path, const std::string& key) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The CR belongs to the line end and was never scrambled, so it has to go before descrambling.
    // The returned lines are in code page 1252 and are not turned back into UTF-8. A file that
    // can't be opened gives an empty list.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(descrambleText(line, keyOrDefault(key)));
  }
  return lines;
}

void stageSimulatorFolder(const testsupport::TempDir& dir, int port, const std::vector<std::filesystem::path>& products,
                          const std::vector<std::filesystem::path>& transports) {
  // Compares the file name without folder and extension, so the same check works for any library
  // suffix.
  auto staged = [&](const char* name) {
    for (const auto& t : transports)
      if (t.stem() == name) return true;
    return false;
  };
  std::vector<testsupport::SettingsModule> modules;
  if (staged("gpiblink"))
    modules.push_back({"GPIB", "0.1", {{"GPIB_ADDR", "int", "20"}, {"GPIB_TERM", "string", "LF"}}});
  // The TCP settings are written whichever transports are staged, because they carry the port. The
  // GPIB and USB entries appear only along with their libraries.
  modules.push_back(testsupport::loopbackTcpSettings(port));
  if (staged("usblink"))
    modules.push_back(
        {"USB/RS232",
         "0.1",
         {{"BAUDRATE", "int", "57600"}, {"COM_PORT", "int", "1"}, {"HANDSHAKE", "int", "0"}, {"TIME", "int", "1000"}}});
  testsupport::stageProgramFolder(dir, products, transports, testsupport::transportsSettingsXml(modules));
}

}  // namespace fixtures
