/*
 * Packs one catalogue group with the files it links into a zip package, in two steps. MakePlan
 * only reads: it walks the group's lines, follows picture and script links, looks into each script
 * for its limit and channel file, and lists sources with their package entries, or stops with a
 * refusal at the first bad link. Write then builds the listed files and texts in the folder
 * Export, zips the Data folder in it and removes Export again. Write does not look at the refusal,
 * so a caller has to test it before passing the plan on.
 */
#include "PcfExport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PhoneCatalogue.h"
#include "ZipHelper.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/removal.h"
#include "platform/profile/atomicfile.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace pcfexport {

namespace fs = std::filesystem;

// Ends right behind the "Group:" label so that the name can be appended directly; MakePlan also
// uses it for a refusal that names no subgroup.
const char* const kLinkParameters = "\n\nLink Parameters (Model Editor):\nGroup:       ";

std::string linkPlace(const std::string& group, const std::string& subgroup) {
  return kLinkParameters + group + "\nSubgroup: " + subgroup;
}

std::string absoluteScriptLink(const std::string& group, const std::string& subgroup, const std::string& value) {
  return "There is an absolute path used for linking a test script file! Only relative paths for linking test "
         "scripts are allowed. (e.g. ./OwnTests/WG_D9018_ST.rbt)" +
         linkPlace(group, subgroup) + "\nScript File: " + value;
}

// A limit, channel or picture name that is not a bare file name.
std::string absoluteFileLink(const std::string& group, const std::string& subgroup, const std::string& label,
                             const std::string& name) {
  return "There is an absolute path used for linking a test script file or picture! Only relative paths for linking "
         "are allowed." +
         linkPlace(group, subgroup) + "\n" + label + name;
}

const char* const kStandardLimit =
    "You're using the standard limit file (limit.lim).\nThis file is never included in the exported package.\nIt may "
    "happen that the standard limit file has been changed by the user on the target PC, in this case your scripts "
    "will use different limits.\nFor including your own limit file, please link a limit file with a different "
    "filename to all exported test scripts (e.g. LIMIT,ownlimits.lim)";

// The text without blanks, tabs and carriage returns at its ends.
std::string trimmed(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return TrimBlanksAndTabs(text);
}

// With position 0 rfind can match only at the very start, so the rest of the text is not searched.
bool beginsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Without separators, a drive colon or the names "." and "..", a name can only mean an entry
// directly in the folder it is appended to.
bool isBareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// The link's path below Data\Scripts with "." and ".." resolved ('\' separated); false when it
// leaves the folder.
bool scriptPath(const std::string& link, std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // Takes one piece of the link and fails only when ".." has no folder left to go back from.
  // ".\OwnTests\..\A\x.rbt" becomes "A\x.rbt", while "..\x.rbt" fails.
  auto take = [&parts](const std::string& piece) {
    if (piece.empty() || piece == ".") return true;
    if (piece != "..") {
      parts.push_back(piece);
      return true;
    }
    if (parts.empty()) return false;
    parts.pop_back();
    return true;
  };
  for (char c : link) {
    if (c == '\\' || c == '/') {
      if (!take(part)) return false;
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  // The last piece has no separator behind it, so the loop leaves it in part.
  if (!take(part)) return false;
  path.clear();
  for (const std::string& piece : parts) path += (path.empty() ? "" : "\\") + piece;
  // A link such as "A\.." stays inside the folder but names nothing in it, and is turned down as
  // well.
  return !path.empty();
}

// The error_code form turns a failing lookup into false; the other form would throw.
bool isFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The entry of an existing file below a data folder ("Data\Limits"): the folder and the file's
// name as it is stored.
std::string entryOf(const std::string& folder, const fs::path& file) {
  // lexically_relative compares the paths as text without asking the disk, so file has to be built
  // by resolvePath from the same folder, as MakePlan does.
  const fs::path base = platform::resolvePath(folder);
  std::string relative = file.lexically_relative(base).string();
  for (char& c : relative)
    if (c == '/') c = '\\';
  return folder + "\\" + relative;
}

// The value after "KEY," in a script's text, up to its line end.
std::string stepValue(const std::string& script, const char* key) {
  // The first occurrence of key counts: "LIMIT,own.lim\r\n" gives "own.lim". A script without the
  // key gives an empty string, which MakePlan takes as no file to add.
  const size_t at = script.find(key);
  if (at == std::string::npos) return std::string();
  const size_t from = at + std::char_traits<char>::length(key);
  return trimmed(script.substr(
      from, script.find('\n', from) == std::string::npos ? std::string::npos : script.find('\n', from) - from));
}

std::string readWhole(const fs::path& path) {
  std::string bytes;
  platform::readWholeFile(path.string(), bytes);
  return bytes;
}

}  // namespace pcfexport

const std::array<const char*, PcfExport::kDataRows>& PcfExport::DataRowNames() {
  // The order is fixed: MakePlan reads its rows 1 to 7 by their position in this list. It does not
  // look at row 0, so a caller has to set the other rows itself when everything is wanted.
  static const std::array<const char*, kDataRows> names{"(Select All)",
                                                        "GSM/WCDMA User Coupling",
                                                        "CDMA/EV-DO User Coupling",
                                                        "CDMA/EV-DO Phone Settings",
                                                        "CDMA/EV-DO Carrier Settings",
                                                        "TETRA User Coupling",
                                                        "TETRA Phone Settings",
                                                        "TETRA System Settings"};
  return names;
}

PcfExport::PcfExport(std::string catalogue) : catalogue_(std::move(catalogue)) {}

std::string PcfExport::ReadStationCatalogue() {
  std::string text;
  // An unreadable catalogue becomes an empty text, with which MakePlan ends in its first refusal.
  if (!phonecatalogue::ReadCatalogueRaw(GetInitDataPath("phonesall.ini"), text)) text.clear();
  return text;
}

std::vector<std::string> PcfExport::Groups() const {
  std::string text = catalogue_;
  return phonecatalogue::MarkedNames(text, "[", "]");
}

PcfExport::Plan PcfExport::MakePlan(const std::string& group, const std::array<bool, kDataRows>& rows) const {
  namespace fs = std::filesystem;
  using pcfexport::beginsWith;
  // Each refusal returns at once, with the files collected so far still in the plan. The two
  // refusals before the line loop also set stayOpen; those inside the loop leave it at its initial
  // value.
  Plan plan;
  std::string section = GetTextFromMarker("[" + group + "]", "[", catalogue_, 0);
  if (section.empty()) {
    plan.refusal = "Please select one group which will be exported, before!";
    plan.stayOpen = true;
    return plan;
  }
  // With a line break at the end, the search for the line end behind a colon below always
  // succeeds.
  if (section.back() != '\n') section.push_back('\n');
  // A colon on any line of the group stops the export, not only one in a link, so scriptPath need
  // not look for drive letters.
  const size_t colon = section.find(':');
  if (colon != std::string::npos) {
    // Goes back one character to include the drive letter: "TST=C:\x.rbt" is shown as "C:\x.rbt".
    // A colon at position 0 has nothing before it.
    const size_t from = colon == 0 ? 0 : colon - 1;
    const size_t end = section.find('\n', colon);
    plan.refusal = std::string(
                       "There is an absolute path used for linking a test script file or picture! Only "
                       "relative paths for linking are allowed.") +
                   pcfexport::kLinkParameters + group + "\nScript File: " + section.substr(from, end - from);
    plan.stayOpen = true;
    return plan;
  }

  // A file that several subgroups or scripts link is packed once; the entry decides, and the first
  // source stays.
  auto addFile = [&plan](const fs::path& source, const std::string& entry) {
    for (const auto& file : plan.files)
      if (file.second == entry) return;
    plan.files.emplace_back(source.string(), entry);
  };
  bool standardLimitShown = false;
  std::string subgroup;
  for (const std::string& raw : pcfexport::linesOf(section)) {
    const std::string line = pcfexport::trimmed(raw);
    if (beginsWith(line, "(")) {
      // "(ABC)" has its ")" at 4, which leaves 3 characters, "ABC"; without a ")" the rest of the
      // line is taken. The name serves only the messages.
      subgroup = line.substr(1, line.find(')') == std::string::npos ? std::string::npos : line.find(')') - 1);
      continue;
    }
    if (beginsWith(line, "PIC=")) {
      for (const std::string& picture : phonecatalogue::ListItems(line.substr(4))) {
        if (!pcfexport::isBareName(picture)) {
          plan.refusal = pcfexport::absoluteFileLink(group, subgroup, "Picture File: ", picture);
          return plan;
        }
        const fs::path source = platform::resolvePath("Data\\CPL_DB\\Pictures\\" + picture);
        // A picture that does not exist is left out silently, whereas a missing script, limit or
        // channel file refuses the export.
        if (pcfexport::isFile(source)) addFile(source, pcfexport::entryOf("Data\\CPL_DB\\Pictures", source));
      }
      continue;
    }
    if (!beginsWith(line, "TST=")) continue;
    const std::string value = line.substr(4);
    // Filled while the scripts of the line are checked and used afterwards, so a bad script link
    // is reported before a limit or channel problem on the same line.
    std::vector<std::pair<std::string, std::string>> named;  // limit, channel per script
    for (const std::string& link : phonecatalogue::ListItems(value)) {
      std::string path;
      // The link must contain ".\" or "./"; a plain "x.rbt" is refused with the same message as an
      // absolute path. "..\x.rbt" passes this test, and scriptPath then turns it down for leaving
      // the folder.
      const bool relative = link.find(".\\") != std::string::npos || link.find("./") != std::string::npos;
      if (!relative || !pcfexport::scriptPath(link, path)) {
        plan.refusal = pcfexport::absoluteScriptLink(group, subgroup, value);
        return plan;
      }
      const fs::path source = platform::resolvePath("Data\\Scripts\\" + path);
      if (!pcfexport::isFile(source)) {
        plan.refusal = "The linked script file cannot be found in subfolder ''OwnTests'' " +
                       pcfexport::linkPlace(group, subgroup) + "\nScript File: " + link;
        return plan;
      }
      addFile(source, pcfexport::entryOf("Data\\Scripts", source));
      const std::string script = pcfexport::readWhole(source);
      named.emplace_back(pcfexport::stepValue(script, "LIMIT,"), pcfexport::stepValue(script, "TEST_CHANNEL,"));
    }
    for (const auto& [limit, channel] : named) {
      // The standard limit file is not packed, only warned about, and just once per plan however
      // many scripts name it.
      if (limit == "limit.lim") {
        if (!standardLimitShown) plan.warnings.push_back(pcfexport::kStandardLimit);
        standardLimitShown = true;
      } else if (!limit.empty()) {
        // Only forms the path; the disk is asked after the name has passed isBareName.
        const fs::path source = platform::resolvePath("Data\\Limits\\" + limit);
        if (!pcfexport::isBareName(limit)) {
          plan.refusal = pcfexport::absoluteFileLink(group, subgroup, "Limit File:   ", limit);
          return plan;
        }
        if (!pcfexport::isFile(source)) {
          plan.refusal = "The linked limit file cannot be found on the \"Data\\Limit\" - folder!" +
                         pcfexport::linkPlace(group, subgroup) + "\nLimit File:   " + limit;
          return plan;
        }
        addFile(source, pcfexport::entryOf("Data\\Limits", source));
      }
      // The script names no channel file; its limit file has been dealt with by now.
      if (channel.empty()) continue;
      if (!pcfexport::isBareName(channel)) {
        plan.refusal = pcfexport::absoluteFileLink(group, subgroup, "TestChannel File:   ", channel);
        return plan;
      }
      const fs::path source = platform::resolvePath("Data\\Channels\\" + channel);
      if (!pcfexport::isFile(source)) {
        plan.refusal = "The linked TestChannel file cannot be found on the \"Data\\Channels\" - folder!" +
                       pcfexport::linkPlace(group, subgroup) + "\nTestChannel File:   " + channel;
        return plan;
      }
      addFile(source, pcfexport::entryOf("Data\\Channels", source));
    }
  }
  // The catalogue is held as plain text, so this call scrambles the section for the package.
  plan.texts.emplace_back("Data\\Init\\phonesimport.ini", descrambleTextLines(section));

  // The additional data, in the order of rows 1, 2, 5, then 3 or 6, then 4, then 7.
  auto copyIfPresent = [&addFile](const std::string& source, const std::string& entry) {
    const fs::path path = platform::resolvePath(source);
    if (pcfexport::isFile(path)) addFile(path, entry);
  };
  auto groupBlock = [&plan, &group](const std::string& source, const std::string& entry) {
    std::string text;
    if (!ReadTextFile(source, text)) return;
    // Takes only the block of the exported group, from its "{" up to the next one: for group A,
    // "{A}\n1\n{B}\n2\n" gives "{A}\n1\n".
    const size_t at = text.find("{" + group + "}");
    if (at == std::string::npos) return;
    const size_t next = text.find('{', at + 1);
    plan.texts.emplace_back(entry, text.substr(at, next == std::string::npos ? std::string::npos : next - at));
  };
  if (rows[1]) {
    copyIfPresent("Data\\CPL_DB\\MPUSER.DAT", "Data\\CPL_DB\\MPUSER.new");
    copyIfPresent("Data\\CPL_DB\\TAC6USER.DAT", "Data\\CPL_DB\\TAC6USER.new");
  }
  if (rows[2]) groupBlock(GetCplDbPath("MPCUSER.DAT"), "Data\\CPL_DB\\MPCUser.new");
  if (rows[5]) groupBlock(GetCplDbPath("MPTUSER.DAT"), "Data\\CPL_DB\\MPTUser.new");
  // Both rows stand for the same file, so either one is enough and it is packed once.
  if (rows[3] || rows[6]) copyIfPresent("Data\\Init\\mobilesettings.ini", "Data\\Init\\mobilesettings.new");
  if (rows[4]) copyIfPresent("Data\\Init\\carrier.ini", "Data\\Init\\carrier.new");
  if (rows[7]) copyIfPresent("Data\\Init\\channelsettings.ini", "Data\\Init\\channelsettings.new");
  return plan;
}

bool PcfExport::Write(const Plan& plan, const std::string& packagePath) {
  namespace fs = std::filesystem;
  const fs::path exportFolder = platform::resolvePath("Export");
  // Entries are written with "\", which is a separator only on Windows; std::filesystem takes "/"
  // everywhere.
  auto target = [&exportFolder](std::string entry) {
    for (char& c : entry)
      if (c == '\\') c = '/';
    return exportFolder / entry;
  };
  std::error_code ec;
  // Whatever an earlier run left in Export would otherwise end up in the new package.
  platform::removeTree(exportFolder.string(), ec);
  for (const char* folder : {"Data/Scripts", "Data/Limits", "Data/Channels", "Data/CPL_DB/Pictures", "Data/Init"})
    fs::create_directories(exportFolder / folder, ec);
  bool ok = true;
  for (const auto& [source, entry] : plan.files) {
    const fs::path to = target(entry);
    std::error_code copyError;
    // A script may lie in a subfolder such as Data/Scripts/OwnTests, which the fixed list above
    // does not create.
    fs::create_directories(to.parent_path(), copyError);
    fs::copy_file(source, to, fs::copy_options::overwrite_existing, copyError);
    ok = ok && !copyError;
  }
  // ok is tested first, so after a failed copy or write no further text is written.
  for (const auto& [entry, content] : plan.texts) ok = ok && WriteTextFile(target(entry).string(), content);
  // Zips only a complete folder; after a failure no package is made from a part of the files.
  if (ok) {
    CZipHelper zip;
    ok = zip.CompressFolder((exportFolder / "Data").string() + "/", packagePath, "");
  }
  // Runs after success and failure alike and does not change the result. packagePath must lie
  // outside Export, or the finished package would be removed here too.
  platform::removeTree(exportFolder.string(), ec);
  return ok;
}
