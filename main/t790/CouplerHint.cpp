// The coupler-position hint: where the identified phone goes in the coupler, as a text for the
// running-test display, the phone's pictures and the picture of the shuttle position.
#include <log4cxx/logger.h>

#include <cstdlib>

#include "CommonTechnology.h"
#include "Session.h"
#include "SessionSupport.h"
#include "T790Names.h"

namespace t790 {
namespace {

using namespace names;

// A picture name from the phone record is used only as a plain file name inside the pictures folder.
bool plainFileName(const std::string& name) {
  return name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

bool xyShuttle(const std::string& tag) {
  return tag == "(C716XY)" || tag == "(C716SBC721XY)" || tag == "(C718SBC721XY)";
}

}  // namespace

void Session::ShowCouplerPosition() {
  CommonTechnology* cp = common();
  if (cp == nullptr) return;
  CommonTechnology& c = *cp;
  auto picture = [&](const std::string& name) -> std::string {
    if (plainFileName(name)) return name;
    LOG4CXX_INFO(support::menueLogger(), "Phone picture name refused: " + name);
    return {};
  };
  const std::string first = picture(normalPicture(c));
  const std::string second = picture(normalPicture2(c));
  const std::string& holder = c.phoneHolder;

  std::string hint = phoneModel(c) + "  ;  Pos: " + couplerPosition(c) + "\n\r" + "IMEI: " + phoneImei(c);
  if (!holder.empty()) hint += "\n\r! Use " + holder + " shuttle !";
  c.SETPHONEDUTEVENT(hint, first);

  std::string pictures, model;
  const int display = positionHintFlag(c);
  if (display != 0 && (display == 1 || hintModel(c) != phoneModel(c) || hintPosition(c) != couplerPosition(c) ||
                       hintCouplerTag(c) != couplerTag(c))) {
    if (!first.empty()) pictures = pictureFolder(c) + "\\" + first;
    if (!second.empty()) pictures += (pictures.empty() ? "" : ",") + pictureFolder(c) + "\\" + second;
    model = phoneModel(c);
  }
  if (!holder.empty()) userInstruction(c) += "\n\r!Use " + holder + " shuttle!";

  std::string path = pictureFolder(c);
  const std::string& position = couplerPosition(c);
  const int y = std::atoi(position.c_str());
  if (y >= 1 && y <= 5) {
    if (xyShuttle(couplerTag(c))) {
      for (char x : {'A', 'B', 'C', 'D', 'E'})
        if (position.find(x) != std::string::npos) {
          path += "XYShuttle" + std::to_string(y) + x + ".jpg";
          break;
        }
    } else {
      path += "StdShuttle" + std::to_string(y) + ".jpg";
    }
  }
  c.BITMAP3EVENT(pictures, path, model, userInstruction(c));
}

}  // namespace t790
