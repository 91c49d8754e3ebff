#pragma once
#include <string>

#include "PhoneDbText.h"

class RunController;

// The phone-model databases that the product module reads through the run events GETMSPARAMEVENT
// (one model's record, also left in the hand-over file "xxx.1") and GETPHONEEVENT (the models of a
// database). Every call reads its file again; nothing is answered while no run is active.

// A database name from a data file names a file inside the database folder: not empty, no path
// separator and no "..".
bool isPlainDatabaseName(const std::string& fileName);
// The text of a database of the database folder: a user database ("MPUSER.DAT") as it stands, any
// other unscrambled line by line; false when the name is not a plain file name or the file cannot
// be read.
bool ReadPhoneDatabaseText(const RunController& run, const std::string& fileName, std::string& text);

// The record of the model named by sectionKey ("[model]", matched without regard to case and
// blanks) as "section text;model;position;(tag)", also written to "xxx.1" in the database folder;
// empty when no run is active, the file cannot be read or the model is not in it. userBlock, when
// not empty, limits a user database to its "{" block.
std::string LoadPhoneDatabase(RunController& run, const std::string& fileName, const std::string& sectionKey,
                              const std::string& label, const std::string& userBlock);
// The models of a database, each followed by "~" ("REMARKS" left out) into list; an empty list
// when no run is active, list unchanged when the file cannot be read.
void GetUserPhoneList(RunController& run, const std::string& fileName, std::string& list);

// The two run events: the answer goes back through the given text; every exception is swallowed.
void HandleGetMsParam(RunController& run, const std::string& fileName, const std::string& sectionKey,
                      const std::string& label, std::string* answer, const std::string& userBlock);
void HandleGetPhone(RunController& run, const std::string& fileName, std::string* answer);
