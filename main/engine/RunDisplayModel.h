#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

// What the Running tab and the compact window show, without their widgets: the result rows, the
// two progress bars, the texts beside them, the current test's label, the overall result and the
// phone's picture and information text. The Running tab keeps one and draws it; the compact
// window draws the same state while it is open. The display rules (padding, capping, colours) are
// here so that both windows apply them alike. Colours are 0xRRGGBB.
struct ProgressRange {
  int maximum = 0;  // the range is 0..maximum; 0..0 is a reset bar
  int position = 0;
};

struct RunDisplayModel {
  using Row = std::array<std::string, 6>;  // item, lower limit, upper limit, value, unit, verdict

  std::vector<Row> rows;
  ProgressRange step, complete;
  std::string stepText, completeText;
  std::string stepLabel = "XXX Test";
  // The result box's text as shown (padded).
  std::string resultText;
  std::string phoneInfo = "INFO";
  // The picture file shown ("" or unreadable: the default picture).
  std::string phonePicture;

  // A bar of 0..maximum at the position, capped at the maximum.
  static ProgressRange progress(int position, int maximum);
  // A non-empty text shorter than 12 characters gets one blank on both sides (12 - length) / 2
  // times; anything else is shown as it is.
  static std::string paddedResultText(const std::string& text);
  // The text colour of a result row by its verdict: "FAIL" red, empty blue, anything else green.
  static unsigned rowColour(const std::string& verdict);
  // The result box's background on the Running tab (white text on it).
  static unsigned resultBoxColour(const std::string& shownText);
  // The result box's background in the compact window; none keeps the window's own background.
  static std::optional<unsigned> compactResultBoxColour(const std::string& shownText);
  // The background of a station identifier "1" to "4"; none for any other identifier.
  static std::optional<unsigned> stationColour(const std::string& identifier);
};
