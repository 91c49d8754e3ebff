#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

// The export of one phone group as a phone-configuration package (".pcf"): the group's catalogue
// section, the scripts its subgroups link (relative links below Data\Scripts only), the limit and
// test-channel files those scripts name, its pictures and the additional data chosen. The links
// are checked first: a plan lists what goes into the package, or gives the text that refuses the
// export. Writing builds Export\Data below the program folder, packs it and removes Export\ again.
class PcfExport {
 public:
  // The rows of the additional-data list; row 0 ticks all others.
  static constexpr int kDataRows = 8;
  static const std::array<const char*, kDataRows>& DataRowNames();

  // The catalogue text (phonesall.ini unscrambled).
  explicit PcfExport(std::string catalogue);
  // Reads Data\Init\phonesall.ini; empty when it cannot be read.
  static std::string ReadStationCatalogue();

  // The groups of the catalogue, in order.
  std::vector<std::string> Groups() const;

  struct Plan {
    // Not empty: the export is refused with this warning and nothing is written.
    std::string refusal;
    // The refusal names no link file (no group, or a ":" in its section): the choice may be made
    // again.
    bool stayOpen = false;
    // Shown, after which the export goes on (the standard limit file, at most once).
    std::vector<std::string> warnings;
    // Files copied into the package: source path -> entry below the export folder ("Data\...").
    std::vector<std::pair<std::string, std::string>> files;
    // Files written into the package: entry -> content.
    std::vector<std::pair<std::string, std::string>> texts;
  };
  Plan MakePlan(const std::string& group, const std::array<bool, kDataRows>& rows) const;

  // Writes the plan's package to packagePath through Export\ below the program folder (removed
  // afterwards, also on failure); false when a file could not be written or the archive failed
  // (the archive helper has shown its message then).
  static bool Write(const Plan& plan, const std::string& packagePath);

 private:
  std::string catalogue_;
};
