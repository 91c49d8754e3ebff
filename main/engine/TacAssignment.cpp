/*
 * Turns the product module's separated lists into makers with their models, loads a maker's
 * database text and finds a model's picture in it. The lists are matched by position, so an empty
 * field has to keep its place. Failures in loading or searching come back as an empty string,
 * without a reason.
 */
#include "TacAssignment.h"

#include <cctype>

#include "PhoneDbText.h"
#include "PhoneModelDatabases.h"
#include "filehelpers.h"
#include "scrambler.h"
#include "stringhelpers.h"

namespace tacassign {

// One byte, as in Latin-1; the UTF-8 form of the sign would be two bytes and would not match as a
// whole.
constexpr const char* kSectionSign = "\xA7";

// A list whose fields are each followed by the separator: a last empty field after the final
// separator is no field of its own.
std::vector<std::string> terminatedFields(const std::string& text, const char* separator) {
  // "a~b~" gives a and b, while "a~b~~" gives a, b and one empty field, because just one trailing
  // empty field is dropped.
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  if (SplitBySeparator(text, separator, fields, true) == 0) return {text};
  if (fields.size() > 1 && fields.back().empty() && text.ends_with(separator)) fields.pop_back();
  return fields;
}

std::string upperCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace tacassign

std::vector<TacAssignMaker> TacAssignMakers(const std::vector<std::string>& names, const std::string& modelLists,
                                            const std::string& databases) {
  const std::vector<std::string> lists = tacassign::terminatedFields(modelLists, tacassign::kSectionSign);
  const std::vector<std::string> files = tacassign::terminatedFields(databases, tacassign::kSectionSign);
  std::vector<TacAssignMaker> makers;
  // With three names and the lists "x~y~", "" the first maker gets x and y, the second no models,
  // and the third is left out. A missing database name stays empty and does not drop the maker.
  for (size_t i = 0; i < names.size() && i < lists.size(); ++i) {
    TacAssignMaker maker;
    maker.name = names[i];
    if (i < files.size()) maker.database = files[i];
    for (const std::string& model : tacassign::terminatedFields(lists[i], "~"))
      if (!model.empty()) maker.models.push_back(model);
    makers.push_back(std::move(maker));
  }
  return makers;
}

std::string LoadAssignDatabaseText(const std::string& fileName) {
  // The name is checked before a path is built from it, so one that is not plain never reaches the
  // file system.
  if (!isPlainDatabaseName(fileName)) return std::string();
  std::string raw;
  if (!ReadTextFile(GetCplDbPath(tacassign::upperCased(fileName)), raw)) return std::string();
  return isUserDatabase(fileName) ? raw : descrambleTextLines(raw);
}

std::string AssignModelPicture(const std::string& databaseText, const std::string& model) {
  if (model.empty()) return std::string();
  // The model is matched with its case as written; only the text behind it is capitalised.
  const size_t at = databaseText.find(model);
  if (at == std::string::npos) return std::string();
  const size_t start = at + model.size();
  // Stopping at the next "[" keeps a model without a picture from taking that of a later record.
  const size_t next = databaseText.find('[', start);
  std::string record;
  // Line ends survive this step because they mark where the value stops: "NormalPic = ab 1.jpg"
  // becomes "NORMALPIC=AB1.JPG".
  for (char c : databaseText.substr(start, next == std::string::npos ? std::string::npos : next - start))
    if (c != ' ') record.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  const size_t key = record.find("NORMALPIC=");
  if (key == std::string::npos) return std::string();
  // 10 is the length of "NORMALPIC=".
  const size_t valueStart = key + 10;
  const size_t end = record.find_first_of("\r\n", valueStart);
  std::string picture = record.substr(valueStart, end == std::string::npos ? std::string::npos : end - valueStart);
  if (picture.empty()) return std::string();
  if (picture.find_first_of("\\/") == std::string::npos) return GetCplDbPath("Pictures\\" + picture);
  return picture;
}
