/*
 * Collects what the window shows and hands it to the display in one call. The coupler tag and the
 * chosen model lead to a position text in the user database, and that text together with the same
 * tag leads to a picture file name. The two lookups work on their arguments alone; only the last
 * function touches the run and the file system.
 */
#include "PhoneUnderTestWindow.h"

#include "CommonTechnology.h"
#include "PhoneDbText.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "filehelpers.h"
#include "platform/text/numtext.h"

namespace putwindow {

// Text from `from` up to (not including) the next `stop`, or to the end.
std::string upTo(const std::string& text, size_t from, char stop) {
  const size_t end = text.find(stop, from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace putwindow

std::string CouplerPositionPictureName(const std::string& positionText, const std::string& couplerTag) {
  // The position number is the text's leading integer ("005" is 5).
  const int number = platform::parseIntegerC<int>(positionText).value_or(0);
  // Text without a leading number counts as 0 and so ends here too.
  if (number < 1 || number > 5) return std::string();
  const bool xy = couplerTag == "(C716XY)" || couplerTag == "(C716SBC721XY)" || couplerTag == "(C718SBC721XY)";
  if (!xy) return "StdShuttle" + std::to_string(number) + ".jpg";
  // The order of the alphabet decides, not the order in the text: "3CA" on an XY coupler gives
  // "XYShuttle3A.jpg", because A is tried before C.
  for (char letter : std::string("ABCDE"))
    if (positionText.find(letter) != std::string::npos) return "XYShuttle" + std::to_string(number) + letter + ".jpg";
  return std::string();
}

std::string PhoneUnderTestPosition(const std::string& databaseText, const std::string& model,
                                   const std::string& couplerTag) {
  const std::string text = phoneDbCompact(databaseText);
  // The brackets are part of the search, so model "X1" does not match the header "[X10]". Both
  // sides go through phoneDbCompact to be comparable.
  const std::string header = phoneDbCompact("[" + model + "]");
  size_t at = text.find(header);
  if (at == std::string::npos) return std::string();
  const std::string section = putwindow::upTo(text, at + header.size(), '[');
  // The tag is searched as given, so it must already be in capitals and without blanks,
  // parentheses included. An empty tag would be found at once, hence the separate test.
  at = section.find(couplerTag);
  if (couplerTag.empty() || at == std::string::npos) return std::string();
  // Cut at the next "(", so that a missing position is not taken from the following coupler's
  // block.
  const std::string entry = putwindow::upTo(section, at + couplerTag.size(), '(');
  const std::string marker = "POSITION=";
  at = entry.find(marker);
  if (at == std::string::npos) return std::string();
  std::string position = putwindow::upTo(entry, at + marker.size(), '\n');
  // The text is cut at the line feed only, which leaves the carriage return of a CR LF line end.
  if (!position.empty() && position.back() == '\r') position.pop_back();
  return position;
}

void ShowPhoneUnderTestWindow(RunController& run) {
  // Tested first, so that with a window open the database is not read at all.
  if (run.display.phoneUnderTestWindowOpen()) return;
  std::string database;
  if (!ReadTextFile(GetCplDbPath("MPCUSER.DAT"), database)) return;
  CommonTechnology* common = run.currentCommon;
  const std::string tag =
      "(" + phoneDbCouplerTag(common != nullptr ? rundatanames::couplerTag(*common) : std::string()) + ")";
  const std::string position = PhoneUnderTestPosition(database, run.state.subgroup, tag);
  const std::string couplerPicture = ".\\Data\\CPL_DB\\Pictures\\" + CouplerPositionPictureName(position, tag);
  run.display.showPhoneUnderTestWindow(run.state.currentPhonePicture, couplerPicture,
                                       run.state.group + " " + run.state.subgroup, run.display.phoneInfoText());
}
