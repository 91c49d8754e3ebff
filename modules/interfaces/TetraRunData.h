#pragma once
#include <string>

#include "CommonTechnology.h"

// The TETRA members of the shared run data, named over the run data's reserved TETRA words and
// texts (RunData.def) so that the block keeps its order and size.
namespace tetra {

inline double& currentBsLevel(CommonTechnology& c) { return c.tetraValues[0]; }
inline double& currentMsLevel(CommonTechnology& c) { return c.tetraValues[1]; }
inline double& currentChannel(CommonTechnology& c) { return c.tetraValues[2]; }
inline int& bsLevelStep(CommonTechnology& c) { return c.tetraWords[0]; }
inline int& optionFlag(CommonTechnology& c) { return c.tetraWords[1]; }
inline double& mainCarrier(CommonTechnology& c) { return c.tetraDoubles[0]; }
inline double& lowChannel(CommonTechnology& c) { return c.tetraDoubles[1]; }
inline double& midChannel(CommonTechnology& c) { return c.tetraDoubles[2]; }
inline double& highChannel(CommonTechnology& c) { return c.tetraDoubles[3]; }
inline double& t1Parameter(CommonTechnology& c) { return c.tetraDoubles[4]; }
// The comma-separated set-up names the main program offers for the run, and the chosen one.
inline std::string& channelSetupList(CommonTechnology& c) { return c.hostTexts[2]; }
inline std::string& channelSetupName(CommonTechnology& c) { return c.hostTexts[3]; }

}  // namespace tetra
