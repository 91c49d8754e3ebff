#pragma once
#include <string>

class RunController;

// The "Phone Under Test" window of CDMA_PHONEPOPUP_OPEN: the phone's picture, where it sits on the
// coupler, its name and the phone information of the Running tab.

// The coupler-position picture's file name for a position text ("3CA") and a coupler tag with its
// parentheses ("(C716XY)"): XYShuttle<n><letter>.jpg on the XY couplers (the first of A to E found
// in the text), StdShuttle<n>.jpg on the others, for positions 1 to 5; empty otherwise.
std::string CouplerPositionPictureName(const std::string& positionText, const std::string& couplerTag);

// The POSITION text of the model's record for the coupler tag in a user CDMA phone-model database
// (compared in capitals without blanks); empty when there is none.
std::string PhoneUnderTestPosition(const std::string& databaseText, const std::string& model,
                                   const std::string& couplerTag);

// Opens the window unless one is open; an unreadable user CDMA database opens nothing.
void ShowPhoneUnderTestWindow(RunController& run);
