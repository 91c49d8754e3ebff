// The predefined variables: an assignment of the print program's opening block whose statement
// names one of them receives the run's value instead of its own right-hand side.
#include <cstring>

#include "CommonTechnology.h"
#include "RunDataTable.h"
#include "interpimpl.h"
#include "platform/text/numtext.h"
#include "predefinednames.h"
#include "rundatasource.h"

using namespace basic;

namespace {

std::string fixedDecimals(double value, int decimals) {
  return platform::formatC("%.*f", decimals < 10 ? decimals : 0, value);
}

std::string rightChars(const std::string& text, int n) {
  if (n > 0 && static_cast<size_t>(n) < text.size()) return text.substr(text.size() - static_cast<size_t>(n));
  return std::string();
}

std::string twoDigits(double v) {
  std::string t = fixedDecimals(v, 0);
  return t.size() == 1 ? "0" + t : t;
}

struct Result {
  bool isText = false;
  bool assign = true;
  double number = 0.0;
  uint8_t tag = TAG_WHOLE;
  std::string text;
};

// The element of a subscript within [0, size); false when outside.
bool inRange(int32_t i, int size) { return i >= 0 && i < size; }

}  // namespace

std::string FormatRunTime(double seconds) {
  std::string fraction = rightChars(fixedDecimals(seconds, 3), 4);
  int32_t whole = toInt32(seconds);
  int32_t hours = whole / 3600;
  double rest = seconds - hours * 3600.0;
  int32_t restWhole = toInt32(rest);
  int32_t minutes = restWhole / 60;
  int32_t secs = restWhole % 60;
  return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs) + fraction;
}

int32_t BasicInterpreter::Impl::readSubscriptValue(Scanner& s, int type) {
  if (running()) {
    nextToken(s);
    skipToken(s);
    if (nextToken(s) == T_DOLLAR) {
      if (type == TYPE_NUMERIC) reportScriptError(&s, 5);
      skipToken(s);
    }
  }
  if (declMode != 0) return 0;
  if (nextToken(s) == T_LPAREN) {
    skipToken(s);
    return toInt32(numericExpression(s, 10).v);
  }
  return 0;
}

AssignmentNames BasicInterpreter::Impl::assignmentNames(const Scanner& s) {
  ProgramLine* line = s.line;
  bool onLine = line && s.pos >= line->text.data() && s.pos <= line->text.data() + line->text.size();
  if (onLine && line->namesAt == s.pos) return line->names;
  std::string_view rest(s.pos);
  AssignmentNames names;
  names.htmlFilePath = rest.find("htmlFilePath$") != std::string_view::npos;
  for (std::string_view name : kPredefinedNames) {
    if (rest.find(name) != std::string_view::npos) {
      names.predefined = name;
      break;
    }
  }
  if (onLine) {
    line->namesAt = s.pos;
    line->names = names;
  }
  return names;
}

bool BasicInterpreter::Impl::definePredefinedVariables(std::string_view found, VarElement* target, Scanner nameScanner,
                                                       int type) {
  std::string name(found);
  if (name == "EndVariablesInit") {
    variablesInitDone = 1;
    return true;
  }

  CommonTechnology* ct = runData ? runData->commonTechnology() : nullptr;
  static const MainRunFacts kNoFacts;
  const MainRunFacts& facts = runData ? runData->mainFacts() : kNoFacts;
  const TetraRecord* tetra = runData ? runData->tetraRecord() : nullptr;

  size_t paren = name.find('(');
  std::string base = paren == std::string::npos ? name : name.substr(0, paren);
  bool subscripted = paren != std::string::npos;
  // RBUF_Content$ carries no subscript in its name but reads the target's.
  int32_t i = (subscripted || name == "RBUF_Content$") ? readSubscriptValue(nameScanner, type) : 0;
  if (!running()) return true;
  Result r;
  if (subscripted) r.tag = TAG_FRACTION;

  auto textOf = [&](const char* print, std::string& out) -> bool {
    const rundata::Field* f = ct ? rundata::find(print) : nullptr;
    return f && rundata::getText(*ct, *f, out);
  };
  auto numberOf = [&](const std::string& print, int index) -> double {
    const rundata::Field* f = ct ? rundata::find(print) : nullptr;
    double v = 0.0;
    if (!f || !rundata::getNumber(*ct, *f, v, index)) return 0.0;
    return v;
  };
  auto tetraPair = [&](const double* pair, bool high) { return tetra ? pair[high ? 1 : 0] : 0.0; };

  if (name == "RBUF_Content$") {
    r.isText = true;
    if (inRange(i - 1, static_cast<int>(facts.runResults.size()))) r.text = facts.runResults[static_cast<size_t>(i - 1)];
  } else if (base.rfind("TETRA", 0) == 0 && subscripted) {
    static const char* rows[] = {"RX900", "TX900", "RX800", "TX800", "RX400", "TX400", "RX300", "TX300"};
    for (int row = 0; row < 8; ++row)
      if (base.substr(5) == rows[row] && tetra && inRange(i, 3)) r.number = tetra->coupling[row][i];
  } else if ((base.rfind("DLLTE", 0) == 0 || base.rfind("ULLTE", 0) == 0) && subscripted) {
    int band = std::atoi(base.c_str() + 5);
    bool down = base[0] == 'D';
    if (band >= 1 && band <= 41 && inRange(i, 3)) {
      r.number = down ? facts.lteDownlinkCoupling[band][i] : facts.lteUplinkCoupling[band][i];
      r.number += down ? facts.lteDownlinkCouplingOffset[band] : facts.lteUplinkCouplingOffset[band];
      r.number += down ? facts.lteDownlinkSplitterLoss[band] : facts.lteUplinkSplitterLoss[band];
    }
  } else if (name == "LTE_TX" || name == "LTE_RX") {
    r.number = name == "LTE_TX" ? facts.lteUplinkLoss : facts.lteDownlinkLoss;
  } else if (name == "print_cpl_info") {
    r.number = facts.printCplInfo;
  } else if (name == "print_cpl_factors") {
    r.number = facts.printCplFactors;
  } else if (name == "print_cal_data") {
    r.number = facts.printCalData;
  } else if (name == "print_data_format") {
    r.number = facts.printDataFormat;
  } else if (name == "Cal_date$" || name == "MPFile$" || name == "Script$" || name == "UserName$" ||
             name == "CompanyName$" || name == "AddInfo$" || name == "RBuf_Length$" || name == "Test_time$" ||
             name == "sv_Version_nr$") {
    r.isText = true;
    if (name == "Cal_date$") r.text = facts.calibrationText;
    else if (name == "MPFile$") r.text = facts.phoneDatabaseFile;
    else if (name == "Script$") r.text = facts.currentScriptName;
    else if (name == "UserName$") r.text = facts.headerUserName;
    else if (name == "CompanyName$") r.text = facts.headerCompany;
    else if (name == "AddInfo$") r.text = facts.headerAdditional;
    else if (name == "RBuf_Length$") r.text = std::to_string(facts.runResults.size());
    else if (name == "Test_time$") r.text = FormatRunTime(facts.runElapsedSeconds);
    else r.text = platform::formatC("Release: %s", "7.92");
  } else if (name == "Couplertype$") {
    r.isText = true;
    std::string shield;
    textOf("couplerType", r.text);
    textOf("shieldType", shield);
    if (shield.find("C731") != std::string::npos) r.text += "31";
    else if (shield.find("C732") != std::string::npos) r.text += "32";
  } else if (name == "ESN$") {
    r.isText = true;
    const rundata::Field* f = ct ? rundata::find("ESN$") : nullptr;
    if (f && rundata::getText(*ct, *f, r.text) && r.text.empty()) {
      rundata::setText(*ct, *f, "NoBTResult");
      rundata::getText(*ct, *f, r.text);
    }
  } else if (name == "CM_Line$") {
    r.isText = true;
    std::string line;
    textOf("CM_Line$", line);
    if (line.rfind("CM=", 0) == 0) r.text = line.substr(3);
    else r.assign = false;
  } else if (base.rfind("Li_Tetra_", 0) == 0 &&
             (base.find("PagingSens") != std::string::npos || base.find("BER") != std::string::npos ||
              base.find("MER") != std::string::npos)) {
    bool high = base.find("_H") != std::string::npos;
    bool above80 = base.size() > 3 && base.compare(base.size() - 3, 3, "_80") == 0;
    if (tetra) {
      const TetraRecord& t = *tetra;
      if (base.find("PagingSens") != std::string::npos) r.number = tetraPair(t.pagingSensitivity, high);
      else if (base.find("T1_BER") != std::string::npos) r.number = tetraPair(above80 ? t.t1BerAbove80 : t.t1Ber, high);
      else if (base.find("BER0") != std::string::npos) r.number = tetraPair(above80 ? t.ber0Above80 : t.ber0, high);
      else if (base.find("BER1") != std::string::npos) r.number = tetraPair(above80 ? t.ber1Above80 : t.ber1, high);
      else if (base.find("BER2") != std::string::npos) r.number = tetraPair(above80 ? t.ber2Above80 : t.ber2, high);
      else r.number = tetraPair(above80 ? t.merAbove80 : t.mer, high);
    }
  } else if ((base.rfind("Wcdma", 0) == 0 || base.rfind("Tdscdma", 0) == 0) && base.find("Channel_") != std::string::npos) {
    size_t us = base.rfind('_');
    r.number = numberOf(base.substr(0, us), std::atoi(base.c_str() + us + 1));
  } else {
    if (base == "UePeakDataRate") r.tag = TAG_FRACTION;
    if (base == "Start_measurement_time" || base == "Stop_measurement_time") r.tag = TAG_WHOLE;
    int index = -1;
    if (subscripted) {
      const char* inside = name.c_str() + paren + 1;
      index = (*inside >= '0' && *inside <= '9') ? std::atoi(inside) : i;
    }
    const rundata::Field* f = ct ? rundata::find(base) : nullptr;
    bool text = f ? (f->kind == rundata::Kind::Text || f->kind == rundata::Kind::TextList) : base.back() == '$';
    if (text) {
      r.isText = true;
      if (f) rundata::getText(*ct, *f, r.text, f->rows ? index : -1);
    } else if (f) {
      if (index < 0 && !subscripted) index = -1;
      if (index < 0 && subscripted) index = -2;  // a negative subscript reads nothing
      double v = 0.0;
      if (index != -2 && rundata::getNumber(*ct, *f, v, index)) r.number = v;
    }
  }

  if (!r.assign) return true;
  if (r.isText) setStringValue(target, r.text);
  else setNumberValue(target, MakeValue(r.number, r.tag));
  return true;
}
