#pragma once
// The T790 session's names for the members of the shared run data it reads and writes in the phone
// look-up and the coupling record, each bound to its place in the run data's layout.
#include <string>
#include <vector>

#include "CommonTechnology.h"

namespace t790::names {

inline std::string& phoneImei(CommonTechnology& c) { return c.Imei; }
inline std::string& phoneModel(CommonTechnology& c) { return c.PhoneType; }
inline std::string& testGroup(CommonTechnology& c) { return c.Group; }
inline std::string& testSubgroup(CommonTechnology& c) { return c.Subgroup; }
inline std::string& couplerTag(CommonTechnology& c) { return c.couplerType; }
inline std::string& couplerPosition(CommonTechnology& c) { return c.CoupPos; }
// The phone's TAC (its IMEI's first eight characters) as the look-up left it.
inline std::string& phoneTac(CommonTechnology& c) { return c.imeiTac8; }
// Model, position and coupler tag of the phone looked up before this one.
inline std::string& hintModel(CommonTechnology& c) { return c.lastPhoneType; }
inline std::string& hintPosition(CommonTechnology& c) { return c.lastCoupPos; }
inline std::string& hintCouplerTag(CommonTechnology& c) { return c.lastCouplerType; }
// 1 forces the coupler-position hint, 0 wants none; positionHintOff 1 suppresses it.
inline int& positionHintFlag(CommonTechnology& c) { return c.displayPhoneRecognition; }
inline int& positionHintOff(CommonTechnology& c) { return c.hostWord2[0]; }
inline int& defaultCplFlag(CommonTechnology& c) { return c.defaultCoupling; }
// 1, 2 or 3: which TAC table a search starts in.
inline int& databaseSelection(CommonTechnology& c) { return c.couplingFactorSource; }
inline std::string& tacTableName(CommonTechnology& c) { return c.tacStartFile; }
inline std::string& tacTableUsed(CommonTechnology& c) { return c.TacFile; }
inline std::string& programFolder(CommonTechnology& c) { return c.programFolder; }
inline std::string& phoneDatabaseFile(CommonTechnology& c) { return c.phoneDbFile; }
inline std::string& phoneDatabaseLabel(CommonTechnology& c) { return c.phoneDbLabel; }
inline std::string* databaseFiles(CommonTechnology& c) { return c.phoneTableA; }
inline std::string* databaseLabels(CommonTechnology& c) { return c.phoneTableB; }
inline int& databaseCount(CommonTechnology& c) { return c.phoneTableCount; }
inline std::string& adminPassword(CommonTechnology& c) { return c.adminPassword; }
// The configuration lock, which also asks the administrator password before a TAC assignment.
inline bool& tacAssignPasswordOn(CommonTechnology& c) { return c.runFlags[CommonTechnology::kConfigurationLock]; }
inline bool& healthCheckMode(CommonTechnology& c) { return c.RPT_FLG_HLTH_CHCK; }
// The values of the record line read last.
inline std::vector<std::string>& recordValues(CommonTechnology& c) { return c.workList; }
inline double& uePowerClass(CommonTechnology& c) { return c.dbPowerClass; }
inline int& uePowerClassNumber(CommonTechnology& c) { return c.PwrClass; }
inline std::string& normalPicture(CommonTechnology& c) { return c.normalPicture; }
inline std::string& normalPicture2(CommonTechnology& c) { return c.normalPicture2; }
inline std::string& specialPicture(CommonTechnology& c) { return c.specialPicture; }
inline std::string& userInstruction(CommonTechnology& c) { return c.userInstruction; }
inline std::string& pictureFolder(CommonTechnology& c) { return c.pictureFolder; }
// The TAC look-up's result: the phone's coupling losses are known.
inline int& tacLookupResult(CommonTechnology& c) { return c.phoneIdentified; }
// One bit per LTE band tested in the run.
inline int& lteBandsTestedMask(CommonTechnology& c) { return c.rLTE_cpl; }

}  // namespace t790::names
