// The phone's LTE coupling record: the per-band coupling tables of the selected coupler read from
// the record hand-over file (with the exchange to the coupler's other shuttle when only that one
// has values), and the losses of one band and channel composed and handed to the T790.
#include <log4cxx/logger.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <set>

#include "BasicException.h"
#include "CommonTechnology.h"
#include "RunController.h"
#include "RunDataNames.h"
#include "Session.h"
#include "SessionSupport.h"
#include "T790Names.h"
#include "filehelpers.h"
#include "numberhelpers.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"
#include "platform/profile/atomicfile.h"
#include "platform/text/numtext.h"
#include "platform/text/wholenumber.h"
#include "stringhelpers.h"

namespace t790 {
namespace {

using namespace names;

// Longer record lines are cut to this many characters, after a trailing carriage return has been
// dropped, so text beyond the limit is not seen by the parsing.
constexpr size_t kMaxLineLength = 1023;

// The bands that have loss keys ("ULLTE7", "DLLTE7"); the table row is the band number.
bool hasLossKey(int band) {
  // Every band here is below 50, so after this check readRecordPass can use the number directly as
  // a row of its coupling tables.
  static const std::set<int> kBands = {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 17, 18, 19, 20, 21, 25, 26, 28, 38, 40, 41};
  return kBands.count(band) != 0;
}

// The band number after a loss key's prefix; 0 for anything but digits.
int lossKeyBand(const std::string& key) {
  // The prefix "ULLTE" or "DLLTE" has five letters and one or two digits must follow: "ULLTE7"
  // gives 7, "DLLTE41" gives 4 * 10 + 1 = 41, while "ULLTE" and "ULLTE123" give 0, which
  // hasLossKey then refuses.
  if (key.size() <= 5 || key.size() > 7) return 0;
  int band = 0;
  for (size_t i = 5; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
    band = band * 10 + (key[i] - '0');
  }
  return band;
}

// One possible exchange: when the coupler tag equals selected and the record has a section with
// the mark in needs, the user is asked with the text found under entry, and newTag becomes the
// coupler tag on agreement.
struct Shuttle {
  const char* selected;
  char needs;  // the presence mark the record must have: 'S', 'X', 'B' or 'Y' (shield box X-Y)
  const char* entry;
  const char* newTag;
};

// Searched from the top, the first row that fits is taken. The tags must be spelled exactly as the
// coupler tag holds them, since the comparison with selected is case-sensitive.
const Shuttle kShuttles[] = {
    {"(C716SBC721)", 'Y', "No standard shuttle", "(C716SBC721XY)"},
    {"(C716SBC721XY)", 'B', "No xy shuttle", "(C716SBC721)"},
    {"(SBC73132TCK)", 'B', "No xy shuttle", "(C716SBC721)"},
    {"(C716)", 'X', "No standard shuttle", "(C716XY)"},
    {"(C716XY)", 'S', "No xy shuttle", "(C716)"},
};

const char kNoStandardShuttle[] =
    "There are no coupling values for * the selected C716 antenna coupler * and the standard shuttle available. * But "
    "there are values for the X-Y shuttle in the database. * Do you want to use coupling values for the X-Y shuttle? *";
const char kNoXyShuttle[] =
    "There are no coupling values for * the selected C716 antenna coupler * and the X-Y shuttle available. * But "
    "there are values for the standard shuttle in the database. * Do you want to use coupling values for the "
    "standard shuttle? *";
const char kExchangeXy[] =
    "Please exchange the X-Y shuttle * with the standard shuttle for * the C716 antenna coupler. * * During changing "
    "the shuttles please make sure that the call/connection is not interrupted. * * Please press CONTINUE after the "
    "exchange.*";
const char kExchangeStandard[] =
    "Please exchange the standard shuttle * with the X-Y shuttle for * the C716 antenna coupler. * * During changing "
    "the shuttles please make sure that the call/connection is not interrupted. * * Please press CONTINUE after the "
    "exchange.*";

}  // namespace

// Reads the phone's record once and loads the values of the sections whose tag equals the selected
// coupler tag; true means such a section exists. The four flags tell which shuttle kinds the
// record has, whatever is selected, and ReadLteCouplingRecord uses them to offer an exchange. The
// common object must exist, as it is not checked here.
bool Session::readRecordPass(const std::string& model, bool& standard, bool& xy, bool& box, bool& boxXy) {
  CommonTechnology& c = *common();
  standard = xy = box = boxXy = false;
  bool found = false, apply = false;
  // The band bits come from this record only.
  auto clearBands = [this] {
    for (size_t bit = 21; bit <= 70; ++bit) m_bsPhoneProperties.reset(bit);
    for (size_t bit = 81; bit <= 85; ++bit) m_bsPhoneProperties.reset(bit);
  };
  // Cleared before the file is opened, so an unreadable file or an unknown model does not leave
  // the bands of the phone read before.
  clearBands();
  std::string bytes;
  // All four flags are still false on this way out, so the caller finds no exchange to offer and
  // stops.
  if (!platform::readWholeFile(platform::resolvePath(databasePath(phoneDatabaseFile(c))), bytes)) return false;
  std::istringstream in(bytes);
  const std::string wanted = AsciiUpper(model);
  std::string line;
  auto readLine = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    return true;
  };
  bool inRecord = false;
  while (readLine()) {
    if (line.find('[') == std::string::npos) continue;
    // The first line with a bracket that contains the model text starts the record; later headers
    // are not looked at.
    if (AsciiUpper(RemoveBlanks(line)).find(wanted) != std::string::npos) {
      inRecord = true;
      break;
    }
  }
  if (!inRecord) return false;

  // A mark of 0 stands for a known tag that counts as none of the four shuttle kinds; its section
  // can still be the selected one and deliver values.
  static const std::pair<const char*, char> kTags[] = {
      {"(C710)", 0},          {"(C716)", 'S'},         {"(C716XY)", 'X'},       {"(C716SB3)", 0}, {"(C716SBC721)", 'B'},
      {"(SBC73132TCK)", 'B'}, {"(C716SBC721XY)", 'Y'}, {"(C718SBC721XY)", 'Y'}, {"(SBC733)", 0},  {"(USER)", 0}};
  while (readLine()) {
    if (!line.empty() && line[0] == '[') break;
    const std::string compact = RemoveBlanks(line);
    if (!compact.empty() && compact[0] == '(') {
      // Switched off at every tag line first, so the values under a tag that is not in the table
      // are skipped instead of being taken for the section before it.
      apply = false;
      const std::string upper = AsciiUpper(compact);
      for (const auto& [tag, mark] : kTags) {
        if (upper != tag) continue;
        // The table lookup above ignores letter case, this comparison does not. A section "(c716)"
        // therefore sets the standard flag but does not apply to a selected "(C716)".
        apply = compact == couplerTag(c);
        if (apply) found = true;
        standard = standard || mark == 'S';
        xy = xy || mark == 'X';
        box = box || mark == 'B';
        boxXy = boxXy || mark == 'Y';
      }
      continue;
    }
    const size_t equals = compact.find('=');
    // A line without an equals sign gets an empty key and so matches none of the branches below.
    const std::string key = equals == std::string::npos ? std::string() : AsciiUpper(compact.substr(0, equals));
    std::vector<std::string>& values = recordValues(c);
    SplitValueList(compact, values);
    if (key == "BANDS") {
      // Cleared again so that the last BANDS line of a record decides, rather than several lines
      // adding up. BANDS, the power class, the instruction and the pictures count in any section;
      // losses and POSITION only in the selected one.
      clearBands();
      for (const std::string& value : values) ReadLteBandSupport(value);
    } else if ((key.rfind("ULLTE", 0) == 0 || key.rfind("DLLTE", 0) == 0) && apply) {
      const int band = lossKeyBand(key);
      if (!hasLossKey(band)) continue;
      auto& row = (key[0] == 'U' ? m_adLteUlCouplingLoss : m_adLteDlCouplingLoss)[static_cast<size_t>(band)];
      // The three columns are low, mid and high channel, the order in which ComposeLteLosses picks
      // them. With fewer than three values the remaining columns keep what they had.
      for (size_t i = 0; i < 3 && i < values.size(); ++i) row[i] = platform::atofC(values[i].c_str());
    } else if (key == "POSITION" && apply) {
      if (!values.empty()) couplerPosition(c) = values[0];
    } else if (key == "UEPWRCLS") {
      if (!values.empty()) uePowerClass(c) = platform::atofC(values[0].c_str());
    } else if (key == "USERINSTRUCT") {
      // Taken from the line as read, not from the compacted text, so the blanks between the words
      // of the instruction survive.
      const size_t at = line.find('=');
      if (at != std::string::npos && at + 1 < line.size()) userInstruction(c) = line.substr(at + 1);
    } else if (key == "NORMALPIC") {
      if (!values.empty()) normalPicture(c) = values[0];
      if (values.size() > 1) normalPicture2(c) = values[1];
    } else if (key == "SPECIALPIC") {
      if (!values.empty()) specialPicture(c) = values[0];
    }
  }
  return found;
}

// Repeats reading and offering until the selected section is found, no exchange fits or the user
// declines. Example: "(C716)" is selected and the record has only "(C716XY)". The first pass fails
// with xy set, the row that needs 'X' fits, answer 1 makes "(C716XY)" the coupler tag, and the
// second pass finds its section.
void Session::ReadLteCouplingRecord(const std::string& model) {
  CommonTechnology* cp = common();
  if (cp == nullptr) return;
  CommonTechnology& c = *cp;
  try {
    programFolder(c) = platform::programFolderText();
    // Each tag is offered once: a record whose tags differ from the selected one only in letter
    // case would otherwise be offered the exchange for ever.
    std::set<std::string> tried;
    for (;;) {
      tried.insert(couplerTag(c));
      bool standard = false, xy = false, box = false, boxXy = false;
      if (readRecordPass(model, standard, xy, box, boxXy) || healthCheckMode(c)) return;
      const Shuttle* shuttle = nullptr;
      for (const Shuttle& s : kShuttles) {
        const bool has = s.needs == 'S' ? standard : s.needs == 'X' ? xy : s.needs == 'B' ? box : boxXy;
        if (couplerTag(c) == s.selected && has) {
          shuttle = &s;
          break;
        }
      }
      if (shuttle == nullptr || tried.count(shuttle->newTag) != 0) return;

      // The direction is read from the entry text, so this literal must stay equal to the one in
      // kShuttles, or the wrong question is shown.
      const bool toXy = std::string(shuttle->entry) == "No standard shuttle";
      c.CLEANINFOEVENT();
      const int answer = c.DECISIONEVENT(
          "IMEI: " + phoneImei(c) + "\n\n" +
          GetSpecialUserEntryList("InformationBoxes", shuttle->entry, toXy ? kNoStandardShuttle : kNoXyShuttle));
      // Answer 2 ends the whole run through the stop flag. Any answer other than 1 or 2 only
      // leaves this method, with the coupler tag unchanged.
      if (answer == 2) {
        rundatanames::stopFlag(c) = true;
        return;
      }
      if (answer != 1) return;
      c.send2SBC733Event("LOCK:RELease");
      // This file remembers the tag of the shuttle last mounted. Each line overwrites the hint
      // tag, so the last line counts; a missing or empty file leaves the hint tag as it was.
      const std::string memory = platform::resolvePath(databasePath("luc.1"));
      {
        std::string bytes;
        platform::readWholeFile(memory, bytes);
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line)) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          hintCouplerTag(c) = line;
        }
      }
      couplerTag(c) = shuttle->newTag;
      // The user is asked to change the shuttle only if the remembered one differs from the wanted
      // one. Otherwise just the tag changes and the next pass reads the other section.
      if (hintCouplerTag(c) != couplerTag(c)) {
        const std::string tag = couplerTag(c);
        const bool standardWanted = tag == "(C716)" || tag == "(C716SBC721)" || tag == "(SBC73132TCK)";
        c.CONTINUEEVENT(standardWanted ? GetSpecialUserEntryList("InformationBoxes", "Exchange XY shuttle", kExchangeXy)
                                       : GetSpecialUserEntryList("InformationBoxes", "Exchange standard shuttle",
                                                                 kExchangeStandard));
        c.CLEANINFOEVENT();
      }
      // The shuttle now mounted; a failed write only loses the memory.
      if (!platform::writeFileAtomically(memory, couplerTag(c) + "\r\n"))
        LOG4CXX_INFO(support::menueLogger(), "Cannot write the shuttle memory " + memory);
    }
  } catch (...) {
    support::rethrowAsProductModuleError();
  }
}

void Session::ComposeLteLosses(int band, const std::string& position) {
  m_dT790_Loss_TX = 0.0;
  m_dT790_Loss_RX = 0.0;
  // Any text other than "LOW" and "HIGH" selects the mid channel.
  const size_t index = position == "LOW" ? 0 : position == "HIGH" ? 2 : 1;
  // A band outside the tables has no coupling, offset or splitter loss.
  const bool known = band >= 0 && band < 50;
  // Row 0 is only a placeholder for an unknown band: every table access below first asks known and
  // yields 0.0 without it.
  const size_t b = known ? static_cast<size_t>(band) : 0;
  auto at = [&](const std::array<std::array<double, 3>, 50>& table) { return known ? table[b][index] : 0.0; };
  if (m_bCouplingAuto || m_bCouplingModel) {
    logStep("| Coupling Auto True: Adding CPL_DB Loss");
    logStep("| m_dLteRxCPLLoss = " + DoubleToStringPrec(at(m_adLteUlCouplingLoss), 2) +
            " m_dLteTxCPLLoss = " + DoubleToStringPrec(at(m_adLteDlCouplingLoss), 2));
    m_dT790_Loss_TX = at(m_adLteUlCouplingLoss);
    m_dT790_Loss_RX = at(m_adLteDlCouplingLoss);
  }
  const RunState& s = run_.state;
  const double ulOffset = known ? s.lteUlCouplingOffset[b] : 0.0;
  const double dlOffset = known ? s.lteDlCouplingOffset[b] : 0.0;
  const double ulSplitter = known ? s.lteUlSplitterLoss[b] : 0.0;
  const double dlSplitter = known ? s.lteDlSplitterLoss[b] : 0.0;
  m_dT790_Loss_RX += dlOffset;
  m_dT790_Loss_TX += ulOffset;
  // A power class no int holds (NaN, an infinity, 9.91E+37) or a negative one is no class: 0, as
  // when none is known.
  if (CommonTechnology* c = common()) {
    const std::optional<int> powerClass = platform::wholeNumber<int>(uePowerClass(*c));
    uePowerClassNumber(*c) = powerClass && *powerClass > 0 ? *powerClass : 0;
  }
  logStep("|LTE Coupling Offset: DownLink = " + DoubleToStringPrec(dlOffset, 2) +
          " UpLink = " + DoubleToStringPrec(ulOffset, 2));
  logStep("| TwoBox Solution: Adding SplitterLoss");
  logStep("| SplitterLoss Dl = " + DoubleToStringPrec(dlSplitter, 0) + " Ul = " + DoubleToStringPrec(ulSplitter, 0));
  m_dT790_Loss_TX += ulSplitter;
  m_dT790_Loss_RX += dlSplitter;
  // Logged before the hand-over, because the sums are set to zero once the T790 has accepted them.
  logStep(platform::formatC("|LTE : m_dT790_Loss_TX = %f  m_dT790_Loss_RX = %f", m_dT790_Loss_TX, m_dT790_Loss_RX));
  // Accepted losses are applied by the T790 itself; the measurements must not correct again.
  if (SetT790ExternalLosses(m_dT790_Loss_TX, m_dT790_Loss_RX) == 0) m_dT790_Loss_TX = m_dT790_Loss_RX = 0.0;
}

}  // namespace t790
