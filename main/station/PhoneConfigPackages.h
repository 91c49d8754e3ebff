#pragma once
#include <functional>
#include <string>

#include "DeliveredFileMerges.h"

// The answers of the question shown when an imported phone group exists on the station already.
enum class GroupAnswer { OverwriteAll, AddNew, Cancel };

// What a package import asks and tells its window.
struct PackageImportUi {
  // "The Group "<name>" exists already..." with the buttons Overwrite All, Add New and Cancel.
  std::function<GroupAnswer(const std::string& text)> groupExists;
  // The Yes/No questions of the delivered-file merges.
  MergeQuestions fileQuestion;
  // A box with the stop icon, and one with the information icon.
  std::function<void(const std::string& text)> error;
  std::function<void(const std::string& text)> inform;
  // The progress window's message for the step about to start; may be empty.
  std::function<void(const std::string& text)> step;
  // The activation dialog (which groups the run panel offers), when the import asks for it.
  std::function<void()> activate;
  // Re-reads the coupler and phone databases after the user-coupling merge; may be empty.
  std::function<void()> reloadCplDatabases;
};

// Merges the groups of an imported catalogue text into the station's (both unscrambled): a group
// the station lacks is appended; for an existing one the question decides: Overwrite All replaces
// the station's section, Add New appends the imported subgroups the section lacks. False (station
// unchanged) when a question was answered Cancel.
bool MergeCatalogueGroups(std::string& station, const std::string& imported,
                          const std::function<GroupAnswer(const std::string& text)>& ask);

// Phone-configuration packages (".pcf"): zip archives of a Data tree holding one phone group, its
// scripts, limit, channel and picture files and, optionally, delivered copies of the coupling and
// settings files. An import saves the data folders into Temp\ of the program folder, unpacks the
// package into a staging folder and takes it only when every entry belongs to a phone
// configuration, then merges the group and the delivered files into the station's; a failed or
// cancelled merge, and the Undo command, restore the data folders from Temp\.
class PhoneConfigPackages {
 public:
  explicit PhoneConfigPackages(PackageImportUi ui);

  enum class ImportResult {
    Imported,   // merged: Undo restores the state from before
    Undone,     // the merge failed or was cancelled and the data folders were restored
    NotStarted  // refused or not readable: nothing of the station changed
  };
  // The whole import; activate: open the activation dialog after a successful merge.
  ImportResult Import(const std::string& packagePath, bool activate);

  // Merges Data\Init\phonesimport.ini into phonesall.ini and then the delivered ".new" files;
  // false when phonesall.ini or the import file cannot be read, a question was answered Cancel or
  // No, or a file could not be written.
  bool MergePhoneConfiguration(bool activate);

  // Restores the data folders as Temp\ holds them (a mirror: files added since are removed).
  // False, changing nothing, when there is no backup; false when a file could not be restored.
  bool Undo();

  // Whether a package entry (a path below the program folder, '/' or '\' separated) is one that a
  // phone configuration holds.
  static bool IsPackageEntry(const std::string& entry);

 private:
  enum class Unpack { Staged, Refused };
  bool backup();
  Unpack stage(const std::string& packagePath);
  bool takeStaged();
  void removeWorkFolders();
  void step(const std::string& text) const;

  PackageImportUi ui_;
};
