#pragma once
#include <string>
#include <vector>

// The choices of the assign-new-TAC dialog: a phone whose TAC no database knows is assigned to a
// model of one maker's database. The product module hands the maker names, the model lists (one
// per maker, each followed by the section sign, models separated by "~") and the database file
// names (one per maker, each followed by the section sign).

struct TacAssignMaker {
  std::string name;
  std::string database;
  std::vector<std::string> models;
};

// The makers with their databases and models. Lists are split keeping empty fields, so a maker
// with an empty model list keeps it; a maker without a list of its own is left out.
std::vector<TacAssignMaker> TacAssignMakers(const std::vector<std::string>& names, const std::string& modelLists,
                                            const std::string& databases);

// The text of a maker's database in Data\CPL_DB: the user databases as they are, every other one
// unscrambled. Empty when the file cannot be read or the name is not a plain file name.
std::string LoadAssignDatabaseText(const std::string& fileName);

// The picture of a model: the "NORMALPIC=" value of the text after the model name's first
// occurrence up to the next "[" (capitals, blanks removed), below Data\CPL_DB\Pictures when it
// names no folder; empty when there is none.
std::string AssignModelPicture(const std::string& databaseText, const std::string& model);
