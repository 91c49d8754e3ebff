// The coupler-position display: which picture shows where the phone goes in the coupler.
#include <cstdlib>

#include "DriverUtils.h"
#include "DriverCore.h"

void DriverCore::svCouplerPos() {
  try {
    setCurrentDir(getModuleDirectory());
    if (!phoneHolder.empty()) userInstruction += "\n\r" + ("!Use " + phoneHolder + " shuttle!");
    std::string path = pictureFolder;
    const int position = std::atoi(CoupPos.c_str());
    if (position >= 1 && position <= 5) {
      if (couplerType == "(C716XY)" || couplerType == "(C716SBC721XY)" || couplerType == "(C718SBC721XY)") {
        for (char letter : {'A', 'B', 'C', 'D', 'E'}) {
          if (CoupPos.find(letter) != std::string::npos) {
            path += "XYShuttle" + std::to_string(position) + letter + ".jpg";
            break;
          }
        }
      } else {
        path += "StdShuttle" + std::to_string(position) + ".jpg";
      }
    }
    BITMAP3EVENT(couplerPictureText2, path, couplerPictureText1, userInstruction);
  } catch (std::exception* e) {
    LOG4CXX_ERROR(logger, e->what());
    delete e;
    throw getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(logger, e.what());
    throw getProductModuleException(PM_ERR_STD_EXCEPTION, "");
  } catch (...) {
    LOG4CXX_ERROR(logger, "10101");
    throw getProductModuleException(PM_ERR_UNKNOWN_EXCEPTION, "");
  }
}
