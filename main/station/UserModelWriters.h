#pragma once
#include <string>

#include "CouplingRecordWriter.h"

// The user phone databases in the coupling database folder as the wizard writes them:
// TAC6USER.DAT (the TAC entry), MPUSER.DAT (GSM/WCDMA/LTE records, the LTE part of CDMA / LTE),
// MPCUSER.DAT and MPTUSER.DAT (records in "{group}" blocks). Every file is read for a rewrite
// (capitals, blanks around the first "=" and "," dropped) and written whole.
class UserModelWriters : public CouplingRecordWriter {
 public:
  // folder: the coupling database folder without a trailing separator.
  explicit UserModelWriters(std::string folder);

  CouplingWriteResult SaveValues(CouplingRecord& record) override;
  CouplingWriteResult AddValues(CouplingRecord& record) override;

  CouplingWriteResult SaveUserModel(CouplingRecord& record);
  CouplingWriteResult SaveCdmaLteModel(CouplingRecord& record);
  CouplingWriteResult SaveGroupedModel(CouplingRecord& record);
  CouplingWriteResult AddValuesToUserModel(CouplingRecord& record);
  CouplingWriteResult AddValuesToGroupedModel(CouplingRecord& record);

  // The LTE lines of a coupling text (each band's DL then UL line, bands in ascending order, keys
  // compared whole), and the CDMA lines (per band the EV-DO pair when present, else the CDMA pair).
  static std::string GetLteCouplingLines(const std::string& couplingText);
  static std::string GetCdmaCouplingLines(const std::string& couplingText);
  // The coupler tag of a kind ("C716XY" for 1; "USER" for unknown kinds).
  static std::string CouplerTag(int kind);

 private:
  std::string path(const char* name) const;
  std::string folder_;
};
