#include "CouplingAverager.h"

#include <cmath>

#include "PhoneDbText.h"
#include "filehelpers.h"
#include "platform/text/numtext.h"
#include "stringhelpers.h"

namespace cplaverage {

namespace {

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines of a text that end with "\n" (a last line without one is left out).
std::vector<std::string> endedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Key and values of a coupling line: blanks around "=" and the commas dropped; an empty last
// value does not count.
void splitLine(const std::string& line, std::string& key, std::vector<std::string>& values) {
  values.clear();
  const size_t equals = line.find('=');
  key = trimmed(line.substr(0, equals));
  if (equals == std::string::npos) return;
  const std::string rest = line.substr(equals + 1);
  for (size_t start = 0;;) {
    const size_t comma = rest.find(',', start);
    const std::string value =
        trimmed(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) {
      if (!value.empty()) values.push_back(value);
      break;
    }
    values.push_back(value);
    start = comma + 1;
  }
}

float valueOf(const std::string& text) { return static_cast<float>(platform::atofC(text.c_str())); }

bool outside(float value, float upperLimit) { return value >= upperLimit || value < 0.0f; }

}  // namespace

}  // namespace cplaverage

std::vector<CouplingGridRow> CouplingGridRows(const std::string& text, float upperLimit, bool& outOfRange) {
  outOfRange = false;
  std::vector<CouplingGridRow> rows;
  for (const std::string& line : cplaverage::endedLines(text)) {
    CouplingGridRow row;
    std::vector<std::string> values;
    cplaverage::splitLine(line, row.key, values);
    for (size_t j = 0; j < values.size() && j < row.cells.size(); ++j) {
      row.cells[j].text = values[j];
      if (cplaverage::outside(cplaverage::valueOf(values[j]), upperLimit)) {
        row.cells[j].textColour = cplcolour::kOutOfRangeText;
        outOfRange = true;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

void CouplingAverager::Reset() {
  runCount = 1;
  nextRunNumber = 1;
  rowCount = 0;
  outOfRange = false;
  tacList.clear();
  headerText.clear();
  runTexts.clear();
  runList.clear();
  selectedRun = -1;
  runValues.clear();
  measurements.clear();
  averages.clear();
}

std::string CouplingAverager::SplitResultText(std::string text) {
  if (runCount == 1) headerText.clear();
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    if (line.find(',') == std::string::npos) {
      if (runCount == 1) headerText += line + "\n";
      text.erase(start, end - start + 1);
      start = 0;
    } else {
      start = end + 1;
    }
  }
  return text;
}

bool CouplingAverager::AddMeasurement(const std::string& text, bool newRun, const std::string& phoneIdentity) {
  measurements = CouplingGridRows(text, upperLimit, outOfRange);
  if (newRun) {
    averages.clear();
    runList.push_back(std::to_string(nextRunNumber));
    selectedRun = runCount - 1;
    const std::string tac = phoneIdentity.substr(0, 8);
    if (!phoneIdentity.empty() && tacList.find(tac) == std::string::npos) tacList += tac + ",";
    for (const CouplingGridRow& row : measurements) averages.push_back(CouplingGridRow{row.key, {}});
  }
  rowCount = static_cast<int>(measurements.size());
  return !outOfRange;
}

void CouplingAverager::AccumulateValues(const std::string& text) {
  std::vector<float> values;
  for (const std::string& line : cplaverage::endedLines(text)) {
    std::string key;
    std::vector<std::string> texts;
    cplaverage::splitLine(line, key, texts);
    for (const std::string& value : texts) values.push_back(cplaverage::valueOf(value));
  }
  runValues[nextRunNumber] = values;
  UpdateAverages();
  MarkDeviations();
}

void CouplingAverager::DropLastMeasurement() {
  --nextRunNumber;
  --runCount;
  if (runCount >= 0 && static_cast<size_t>(runCount) < runList.size()) runList.erase(runList.begin() + runCount);
}

void CouplingAverager::ContinueAverage() {
  ++nextRunNumber;
  ++runCount;
}

bool CouplingAverager::DeleteMeasurement(int selectedEntry) {
  if (selectedEntry < 0 || static_cast<size_t>(selectedEntry) >= runList.size()) return false;
  if (runCount == 1) return false;
  const int runNumber = std::atoi(runList[static_cast<size_t>(selectedEntry)].c_str());
  --runCount;
  runList.erase(runList.begin() + selectedEntry);
  selectedRun = 0;
  if (static_cast<size_t>(selectedEntry) < runTexts.size()) runTexts.erase(runTexts.begin() + selectedEntry);
  if (!runTexts.empty()) AddMeasurement(runTexts.front(), false, std::string());
  runValues.erase(runNumber);
  UpdateAverages();
  MarkDeviations();
  return true;
}

void CouplingAverager::SelectRun(int entry) {
  if (entry < 0 || static_cast<size_t>(entry) >= runTexts.size()) return;
  selectedRun = entry;
  AddMeasurement(runTexts[static_cast<size_t>(entry)], false, std::string());
  MarkDeviations();
}

// Averages on the power scale: 10 * log10 of the mean of 10^(value / 10). A run that lacks a value
// (a shorter result) is left out of that cell's mean rather than read past its end.
void CouplingAverager::UpdateAverages() {
  for (int i = 0; i < rowCount && static_cast<size_t>(i) < averages.size(); ++i) {
    for (size_t j = 0; j < 3; ++j) {
      const size_t index = 3 * static_cast<size_t>(i) + j;
      float sum = 0.0f;
      int runs = 0;
      for (const auto& [number, values] : runValues) {
        if (index >= values.size()) continue;
        sum += static_cast<float>(std::pow(10.0, values[index] / 10.0));
        ++runs;
      }
      CouplingGridCell& cell = averages[static_cast<size_t>(i)].cells[j];
      if (runs == 0) {
        cell.text.clear();
        continue;
      }
      const float average = sum / static_cast<float>(runs);
      cell.text = platform::formatC("%.1f", static_cast<double>(static_cast<float>(10.0f * std::log10(average))));
    }
  }
}

std::string CouplingAverager::AveragedText() const {
  std::string text = headerText;
  for (const CouplingGridRow& row : averages)
    text += row.key + "=" + row.cells[0].text + "," + row.cells[1].text + "," + row.cells[2].text + "\n";
  return text;
}

// Deviations compare the averages as shown (one decimal) with the runs' values.
void CouplingAverager::MarkDeviations() {
  if (runCount == 1) return;
  for (int i = 0; i < rowCount && static_cast<size_t>(i) < averages.size(); ++i) {
    for (size_t j = 0; j < 3; ++j) {
      CouplingGridCell& cell = averages[static_cast<size_t>(i)].cells[j];
      if (cell.text.empty()) continue;
      const float average = cplaverage::valueOf(cell.text);
      const int redText = cplaverage::outside(average, upperLimit) ? cplcolour::kWhite : cplcolour::kBlack;
      if (static_cast<size_t>(i) < measurements.size()) {
        CouplingGridCell& shown = measurements[static_cast<size_t>(i)].cells[j];
        const float difference = std::fabs(average - cplaverage::valueOf(shown.text));
        if (difference > 4.0f) {
          shown.backColour = cplcolour::kRed;
          shown.textColour = redText;
        } else {
          shown.backColour = difference > 2.0f ? cplcolour::kYellow : cplcolour::kWhite;
          shown.textColour = cplcolour::kBlack;
        }
      }
      const size_t index = 3 * static_cast<size_t>(i) + j;
      bool yellow = false;
      for (const auto& [number, values] : runValues) {
        if (index >= values.size()) continue;
        const float difference = std::fabs(average - values[index]);
        if (difference > 4.0f) {
          cell.backColour = cplcolour::kRed;
          cell.textColour = redText;
          break;
        }
        if (difference > 2.0f) {
          cell.backColour = cplcolour::kYellow;
          cell.textColour = cplcolour::kBlack;
          yellow = true;
        } else if (!yellow) {
          cell.backColour = cplcolour::kWhite;
          cell.textColour = cplcolour::kBlack;
        }
      }
    }
  }
}

bool CouplingAverager::AssignCollectedTacs(const std::string& tacFile, const std::string& model) const {
  const std::string name = AsciiUpper(model);
  for (size_t start = 0; start < tacList.size();) {
    size_t comma = tacList.find(',', start);
    if (comma == std::string::npos) comma = tacList.size();
    const std::string tac = tacList.substr(start, comma - start);
    start = comma + 1;
    if (tac.empty()) continue;
    std::string text;
    if (!ReadIniText(tacFile, text)) text.clear();
    std::string plain;
    for (char c : text)
      if (c != '\r') plain.push_back(c);
    if (!WriteTextFile(tacFile, InsertTacEntry(AsciiUpper(plain), AsciiUpper(tac), name))) return false;
  }
  return true;
}
