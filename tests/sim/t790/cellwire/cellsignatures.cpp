#include "cellsignatures.h"

namespace t790sim::cellwire {

const SignatureTable& signatures() {
  static const SignatureTable table(
      "cellwire_",
      {// connection and the cell-state callback
       "Initialise", "Shutdown", "RemoteConnection_Set i>", "GetServerVersion", "Install:CallboxState",
       // error texts, test scripts, cell state, measurements
       "GetErrorMsgLength i>i", "GetErrorMsg ii>s", "Initialize >", "DeInitialize >", "NumTestGroups_Get >i",
       "Group_NameLength_Get i>i", "Group_Name_Get ii>s", "Group_TestCount_Get i>i", "TestInfo_NameLength_Get ii>i",
       "TestInfo_Name_Get iii>s", "RunTestScript sisi>", "TX_Frequency_Get i>d", "TX_ReferenceLevel_Get i>d",
       "TX_ReferenceLevelStep_Get i>d", "RX_Frequency_Get i>d", "RX_Level_Get i>d", "RX_HandoverFrequency_Get i>d",
       "HardwareMode_Get >i", "DMRS_Get i>i", "DeltaSequenceShiftPattern_Get i>i", "UlBandwidth_Get i>i",
       "CyclicPrefix_Get i>i", "CellID_Get i>i", "CallboxMode_StartStop i>", "RunScenario sisi>", "GetState ii>i",
       "IMSI_GetLength i>i", "IMSI_Get ii>s", "RRC_State_Get >ii", "SystemOperatingMode_Set i>",
       "SystemOperatingMode_Get >i", "GetUEMeasurements_TypeLong i>i", "getEPSAttachTypeWrapper i>s",
       "IsCombinedAttachWrapper >", "getRSRP_RSRQ >dd", "SetHRPDParams iiii>", "CreateLists2X2MIMO i>",
       "CreateLists i>", "ChannelChange ii>"});
  return table;
}

}  // namespace t790sim::cellwire
