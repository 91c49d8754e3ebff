#pragma once
#include <string>
#include <vector>

#include "SettingRows.h"

// carrier.ini (CDMA and EV-DO network parameters per carrier) and channelsettings.ini (TETRA
// channel setups) in Data\Init, both scrambled line by line: entries "[NAME]" followed by their
// field lines "FIELD<marker>=value". The Model Editor holds a file as stored lines and typed rows
// (the "Name" row of an entry pairs with its header); edits change the rows, a save writes the
// stored lines.
class EntrySettings {
 public:
  virtual ~EntrySettings() = default;

  SettingRows entries;

  // Reads the file (upper-cased); false, and nothing changed, when it cannot be read.
  bool Load(const std::string& path);
  // Writes the stored lines, scrambled; false when the file cannot be written.
  bool Save(const std::string& path) const;
  // The entry names in file order.
  std::vector<std::string> Names() const;
  // Adds an entry with the kind's default fields; false (nothing added) for a name with a
  // reserved character. The name is stored in capitals.
  bool AddEntry(const std::string& name);
  // Removes the index-th entry: its rows from its "Name" row up to the next one.
  bool DeleteEntry(size_t index);

  // The Edit dialog's caption and text for a new entry, the delete question's noun.
  virtual const char* newCaption() const = 0;
  virtual const char* newName() const = 0;
  virtual const char* deleteNoun() const = 0;
  // The key of the catalogue entry line that names these entries ("CAR=", "CHSET=").
  virtual const char* catalogueKey() const = 0;

 protected:
  struct DefaultField {
    const char* line;
    const char* row;
  };
  virtual std::vector<DefaultField> defaults() const = 0;
};

class CarrierSettings : public EntrySettings {
 public:
  static std::string FilePath();
  const char* newCaption() const override { return "Edit New Carrier"; }
  const char* newName() const override { return "NEW CARRIER"; }
  const char* deleteNoun() const override { return "carrier"; }
  const char* catalogueKey() const override { return "CAR="; }

 protected:
  std::vector<DefaultField> defaults() const override;
};

class ChannelSettings : public EntrySettings {
 public:
  static std::string FilePath();
  const char* newCaption() const override { return "Edit New Channel Setting"; }
  const char* newName() const override { return "NEW CHANNEL SETTING"; }
  const char* deleteNoun() const override { return "channelsetting"; }
  const char* catalogueKey() const override { return "CHSET="; }

 protected:
  std::vector<DefaultField> defaults() const override;
};

// The catalogue text with name removed from every list after key (items compared whole).
std::string RemoveListedName(const std::string& text, const std::string& key, const std::string& name);
