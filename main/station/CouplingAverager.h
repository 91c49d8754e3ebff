#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Colours of grid cells as 0xRRGGBB values; kDefaultColour leaves the list's own colour.
namespace cplcolour {
constexpr int kDefaultColour = -1;
constexpr int kOutOfRangeText = 0xC90000;  // RGB (201, 0, 0)
constexpr int kRed = 0xFF0000;
constexpr int kYellow = 0xFFFF00;
constexpr int kWhite = 0xFFFFFF;
constexpr int kBlack = 0x000000;
}  // namespace cplcolour

struct CouplingGridCell {
  std::string text;
  int textColour = cplcolour::kDefaultColour;
  int backColour = cplcolour::kDefaultColour;
};

// One row of a coupling grid: the band key and the low, middle and high value cells.
struct CouplingGridRow {
  std::string key;
  std::array<CouplingGridCell, 3> cells;
};

// The rows of a coupling text ("KEY=low,mid,high\n" lines; a last line without "\n" is left out),
// values at or above upperLimit or below 0 coloured as out of range. outOfRange tells whether any
// value was.
std::vector<CouplingGridRow> CouplingGridRows(const std::string& text, float upperLimit, bool& outOfRange);

// The continue-average page's bookkeeping: the runs measured so far, the run shown, the averages
// over all runs on the power scale with their deviation colours, the averaged coupling text and
// the TACs of the phones measured.
class CouplingAverager {
 public:
  CouplingAverager() { Reset(); }
  // The page's initialisation: no runs, run count and next run number 1.
  void Reset();

  // The value lines of a result text; lines without "," are dropped (on the first run they become
  // the header text).
  std::string SplitResultText(std::string text);
  // Shows a run in the measurements grid; a new run also gets its run-list entry, its key rows in
  // the averages grid and its phone's TAC. True when every value is in range.
  bool AddMeasurement(const std::string& text, bool newRun, const std::string& phoneIdentity);
  // Stores the run's values under the next run number and refreshes averages and colours.
  void AccumulateValues(const std::string& text);
  // Undoes the counters of a run that brought no result.
  void DropLastMeasurement();
  // Another run follows: next run number and run count go up.
  void ContinueAverage();
  // Deletes the run of the selected run-list entry; the last run stays. True when one was deleted.
  bool DeleteMeasurement(int selectedEntry);
  // Shows the run of a run-list entry.
  void SelectRun(int entry);
  // The collected TACs assigned to model in the TAC file (TAC6USER.DAT); false when a write failed.
  bool AssignCollectedTacs(const std::string& tacFile, const std::string& model) const;

  // The averages with their texts and the averaged coupling text (header lines first).
  void UpdateAverages();
  void MarkDeviations();
  std::string AveragedText() const;

  float upperLimit = 40.0f;
  bool outOfRange = false;
  int runCount = 1;
  int rowCount = 0;
  int nextRunNumber = 1;
  std::string tacList;
  std::string headerText;
  std::vector<std::string> runTexts;
  std::vector<std::string> runList;  // entries of the run list: the run numbers
  int selectedRun = -1;              // the selected run-list entry
  std::map<int, std::vector<float>> runValues;
  std::vector<CouplingGridRow> measurements;
  std::vector<CouplingGridRow> averages;
};
