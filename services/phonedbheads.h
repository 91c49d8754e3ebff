#pragma once
#include <string>
#include <vector>

// The heads of the user phone-database files that every program part writes when it creates the
// file: the user TAC list TAC6USER.DAT and a user model database (the REMARKS record).

// The twelve lines of a new TAC6USER.DAT: warnings, the MPUSER.DAT directive, the 8- and 6-digit
// blocks, the hand-over to TAC6N.DAT and USERTAC.DAT, and the two search ends.
const std::vector<std::string>& Tac6UserHead();
// The eight lines of the REMARKS record of a new user model database named fileName.
std::vector<std::string> UserDatabaseHead(const std::string& fileName);
