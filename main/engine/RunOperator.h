#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Everything a test run asks of the technician: modal boxes and dialogs. The windows implement it
// with the run's dialogs (every box titled "T55X Talvir"); tests with a scripted operator. Each call
// returns only when the technician has answered; the implementation keeps the window alive
// meanwhile (the Stop button may be pressed while a box is open).
// Texts are bytes in the station's code page (Windows-1252); the windows convert them.
class RunOperator {
 public:
  virtual ~RunOperator() = default;

  enum class Icon { Information, Error, Stop, Warning };

  // A message box with an OK button.
  virtual void messageBox(const std::string& text, Icon icon) = 0;

  // A message box with OK and Cancel and the error icon: true for OK, false for Cancel.
  virtual bool okCancelBox(const std::string& text) = 0;

  // The decision box: with messageOnly one CONTINUE button (the answer is ignored); otherwise the
  // left and the right button with these labels. 1 left, 2 right, 0 closed otherwise.
  virtual int decisionBox(const std::string& text, bool messageOnly, const std::string& leftLabel,
                          const std::string& rightLabel) = 0;

  // A question box with Yes and No and the question icon: true for Yes.
  virtual bool yesNoQuestion(const std::string& text) = 0;

  // The three-button decision box: 1 left, 3 middle, 2 right, 0 closed otherwise.
  virtual int decision3Box(const std::string& text, const std::string& leftLabel, const std::string& middleLabel,
                           const std::string& rightLabel) = 0;

  // The input box. A non-empty lastValue adds the "&Last IMEI" button; password masks the entry.
  struct Input {
    enum class Button { Ok, LastValue, Cancel };
    Button button = Button::Cancel;
    std::string text;  // what was typed (Ok)
  };
  virtual Input inputBox(const std::string& prompt, const std::string& lastValue, bool password) = 0;
  // The print program's INPUT: the input box without a last value, beside which the window stays
  // usable (the run panel's Stop can be pressed); it ends as cancelled once ended() says so (the
  // Stop has ended the program).
  virtual Input programInputBox(const std::string& prompt, bool password, const std::function<bool()>& ended) = 0;

  // The list box with the prompt and the entries (the first preselected): the chosen index, or -1
  // when cancelled.
  virtual int listBox(const std::string& prompt, const std::vector<std::string>& entries) = 0;

  // The TAC assignment dialog: the TAC (up to 8 characters), the choices, and two further texts
  // of the module (models and pictures). The chosen entry, or nothing when cancelled.
  virtual std::optional<std::string> assignBox(const std::string& tac, const std::vector<std::string>& choices,
                                               const std::string& models, const std::string& pictures) = 0;

  // "IMEI Comparison Failed": 1 "Continue Test", 2 "Stop Test", 5 "Swap Phone".
  virtual int imeiCompareBox(const std::string& phoneImei, const std::string& scannedImei,
                             const std::string& message) = 0;

  // The folder chooser with the prompt and the folder selected when it opens: the chosen folder,
  // empty when none was chosen.
  virtual std::string folderBox(const std::string& prompt, const std::string& initialFolder) = 0;

  // "Option not available" with the option's text and two texts of the module.
  virtual void missingOptionBox(const std::string& option, const std::string& instrument,
                                const std::string& serialNumber) = 0;

  // A picture dialog. Empty texts and pictures show nothing in their place.
  struct Pictures {
    enum class Kind { Single, Two, Instruction, InstructionCompact };
    Kind kind = Kind::Single;
    std::string picture, secondPicture, text, secondText;
  };
  virtual void pictureBox(const Pictures& request) = 0;

  // The technology-assignment dialog "Tech2Test" of an X2T file: given the file's name, the title,
  // the scope text and the phone's systems, the (possibly edited) systems and the chosen script, or
  // nothing when it was not left with Assign.
  struct TechAssignment {
    std::string systems, script;
  };
  virtual std::optional<TechAssignment> techAssignBox(const std::string& fileName, const std::string& title,
                                                      const std::string& scopeText, const std::string& systems) = 0;
};
