#include "phonedbheads.h"

const std::vector<std::string>& Tac6UserHead() {
  static const std::vector<std::string> head{"-5, This tac file should be edited carefully !!!",
                                             "-5, Please read the suitable application note completely !!!",
                                             "-5, Any mistake can harm the entire application !!!",
                                             "-7,MPUSER.DAT",
                                             "-8,Compare 8 digits",
                                             "-5, *** add your tac numbers here (eight digits)",
                                             "-6,Compare 6 digits",
                                             "-5, *** add your tac numbers here (six digits)",
                                             "-9,SUWN",
                                             "-2,USERTAC.DAT",
                                             "-9,ANT",
                                             "-9,STD"};
  return head;
}

std::vector<std::string> UserDatabaseHead(const std::string& fileName) {
  const std::string hyphens(69, '-');
  return {"[REMARKS]",
          "A = " + hyphens,
          "B = Mobile property file for use with the different couplers.",
          "C = Please be careful if editing entries here.",
          "D = Read the appropriate application note first.",
          "G = " + hyphens,
          "H = File : " + fileName,
          "X = " + hyphens};
}
