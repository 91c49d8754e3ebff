#pragma once
#include <functional>
#include <string>
#include <vector>

// Step lines as the editor takes them apart and the conversion of old step lines to the current
// command standard. A step line is a command word and its comma-separated fields; a line that
// begins with "," is a disabled step.

namespace editing {

// The word is the first piece between commas, leading commas skipped (a disabled step yields its
// own word); the parameters are everything after the comma that ends the word, empty when none.
void splitStepLine(const std::string& line, std::string& word, std::string& parameters);

// The field list of the parameters: none for an empty text, else every piece between commas,
// empty pieces kept.
std::vector<std::string> splitStepFields(const std::string& parameters);

// The lines of a text: pieces ended by "\n" (a final piece without one included), each without a
// trailing "\r".
std::vector<std::string> textLines(const std::string& text);

bool isDisabledStep(const std::string& line);
// Puts "," in front of an enabled step, takes the first character off a disabled one.
std::string toggleStepEnabled(const std::string& line);

// The entries of commands.ini. An entry "NAME,f1,f2,..." gives the current fields of NAME: "?"
// keeps the old field of that place, "-" drops it, any other text is written. An entry
// "$OLD;NEW,f1,..." renames OLD to NEW with the fields after it.
class StepConversion {
 public:
  // The non-empty lines of the (unscrambled) commands.ini text.
  explicit StepConversion(const std::string& commandsText);

  // The converted line for an entry: template field 0, then per further template field i: "?" the
  // step's field i (empty when it has fewer), "-" nothing, else the text.
  static std::string BuildConvertedStepLine(const std::string& line, const std::string& templateLine);

  // Converts the rows in order. Before the first conversion the question is asked once; when it is
  // not confirmed the rows from that one on stay as they are. Returns how many rows changed.
  int convertRows(std::vector<std::string>& rows, const std::function<bool()>& confirm) const;

  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// The conversion question of a load.
extern const char* const kConvertQuestion;

}  // namespace editing
