#pragma once
#include <string>
#include <vector>

// What the coupling factor wizard hands to the user phone databases when the technician saves
// its values: the phone's identity, the model record's general keys, how it was measured and
// the coupling text (one "KEY=low,mid,high" line per band key, single-value lines among them).
struct CouplingRecord {
  int wizardMode = 1;           // 1 CPL tab, 2/3 CDMA measured/by hand, 4/5 TETRA measured/by hand
  std::string technology;       // the Model Editor's technology text ("CDMA / LTE", ...)
  bool cdma = false;            // MPCUSER.DAT (else MPTUSER.DAT) for the grouped writers
  std::string tac;              // the first 8 digits of the phone's identity
  std::string modelName;        // MPUSER.DAT record and TAC entry; changed to capitals by the writers
  std::string group, subgroup;  // the Model Editor's selection: block and record of MPCUSER/MPTUSER
  std::string bands, dataModes, instructions, comment, picture;
  int couplerKind = 0;  // 0..9 in the order of the coupling-method page
  bool manualPosition = false;
  int positionNumber = 0;                     // 0 no positioning, 1..5
  int positionLetter = 0;                     // 0..4 for A..E
  std::vector<std::string> singleValueLines;  // result lines without a comma
  std::string couplingText;
};

// A writer's outcome: written, or refused / failed with the text to show (empty: refused silently,
// the wizard closes with Cancel).
struct CouplingWriteResult {
  bool written = false;
  std::string message;
};

// The record writers behind the wizard's Save Values.
class CouplingRecordWriter {
 public:
  virtual ~CouplingRecordWriter() = default;
  // Stores the values as a new or replaced model record (and the TAC for GSM/WCDMA/LTE phones).
  virtual CouplingWriteResult SaveValues(CouplingRecord& record) = 0;
  // Merges the values into the stored record of the model, refusing a different position or
  // power class.
  virtual CouplingWriteResult AddValues(CouplingRecord& record) = 0;
};
