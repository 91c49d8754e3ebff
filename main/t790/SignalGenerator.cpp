// The interferer of the receiver tests: an ARB waveform of the T790's signal generator played at a
// frequency and level, and stopped again; and the SIB2 spectrum-emission value with the paging of
// the phone that makes it read the new system information.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CommonTechnology.h"
#include "Forwarders.h"
#include "RunConfigFields.h"
#include "Session.h"

namespace t790 {
namespace {

// The generator's failures go to standard output only; the caller decides what the user sees.
int reportSgen(const char* name, int code) {
  std::printf("sgenctl_%s returned %d", name, code);
  std::fflush(stdout);
  return code;
}

int32_t textLength(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

}  // namespace

int Session::playArbFileOnSigGen(int instance, double frequencyHz, double levelDbm, const std::string& name) {
  int r = sgenctl_Frequency_Set(instance, frequencyHz);
  if (r < 0) return reportSgen("Frequency_Set", r);
  r = sgenctl_Level_Set(instance, levelDbm);
  if (r < 0) return reportSgen("Level_Set", r);
  r = sgenctl_ModulationSource_Set(instance, 1);
  if (r < 0) return reportSgen("ModulationSource_Set", r);
  r = sgenctl_ArbWaveform_RescanAvailableFiles(instance);
  if (r < 0) return reportSgen("ArbWaveform_RescanAvailableFiles", r);
  int32_t count = 0;
  r = sgenctl_ArbWaveform_Count_Get(instance, &count);
  if (r < 0) return reportSgen("ArbWaveform_Count_Get", r);

  int found = -1;
  for (int32_t index = 0; index < count && found < 0; ++index) {
    int32_t length = 0;
    r = sgenctl_ArbWaveform_NameLength_Get(instance, index, &length);
    if (r < 0) return reportSgen("ArbWaveform_NameLength_Get", r);
    if (length < 0) length = 0;
    // The library needs room for the terminating NUL: the whole buffer's size is passed.
    std::vector<char> buffer(static_cast<size_t>(length) + 2, '\0');
    r = sgenctl_ArbWaveform_Name_Get(instance, index, buffer.data(), length + 2);
    if (r < 0) return reportSgen("ArbWaveform_Name_Get", r);
    buffer.back() = '\0';
    std::printf("Index %d Filename %s\n", index, buffer.data());
    std::fflush(stdout);
    if (std::strstr(buffer.data(), name.c_str()) != nullptr) found = index;
  }
  if (found < 0) return -1;

  r = sgenctl_ArbWaveform_ActiveIndex_Set(instance, found);
  if (r < 0) return reportSgen("ArbWaveform_ActiveIndex_Set", r);
  const int play = sgenctl_ArbWaveform_PlayingState_Set(instance, -1);
  sgenctl_RFState_Set(instance, -1);
  if (play < 0) return reportSgen("ArbWaveform_PlayingState_Set", play);
  return 0;
}

int Session::StopSignalGenerator(int instance) {
  sgenctl_ArbWaveform_PlayingState_Set(instance, 0);
  sgenctl_RFState_Set(instance, 0);
  return 0;
}

std::string Session::pagingIdentity(const std::string& imsi) {
  // The IMSI is read as its digits, the remainder kept as they are taken, so any length is exact.
  // Blanks around it are skipped; a text that is not all digits (a sign, a point, an exponent) is no
  // IMSI and pages as the empty one: 0.
  const size_t first = imsi.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "0";
  const size_t last = imsi.find_last_not_of(" \t\r\n");
  unsigned remainder = 0;
  for (const char digit : imsi.substr(first, last - first + 1)) {
    if (digit < '0' || digit > '9') return "0";
    remainder = (remainder * 10u + static_cast<unsigned>(digit - '0')) % 1024u;
  }
  return std::to_string(remainder);
}

int Session::SetSib2SpectrumEmission(int value) {
  const std::string v = std::to_string(value);
  const char* sib2 = "systeminformationblocktype2.xml";
  const char* node = "additionalSpectrumEmission";
  int rc = rrcfront_SetXmlNodeValue(sib2, textLength(sib2), node, textLength(node), v.c_str(),
                                    static_cast<int32_t>(v.size()));
  if (rc == 0) logStep("rrcfront_SetXmlNodeValue::SIB2-additionalSpectrumEmission to" + v + " successful");
  const char* bcch = "MacConfigDlDBcch_SI_SIB2.xml";
  rc = rrcfront_SendCommandXML(bcch, textLength(bcch), 2, sib2, textLength(sib2), -1, "", 0, 50000);
  if (rc != 0) return rc;
  const char* activate = "FORW TE Activate -1";
  rc = rrcfront_SendCommand(activate, textLength(activate), 50000);
  if (rc != 0) return rc;

  const std::string paging = pagingIdentity(common() != nullptr ? runconfig::imsi(*common()) : std::string());
  const char* pcch = "MacConfigDlPcch.xml";
  const char* ueId = "pagingDrxUeId";
  if (rrcfront_SetXmlNodeValue(pcch, textLength(pcch), ueId, textLength(ueId), paging.c_str(),
                               static_cast<int32_t>(paging.size())) != 0)
    rc = -1;
  if (rc == 0 && rrcfront_SendCommandXML(pcch, textLength(pcch), -1, "", 0, -1, "", 0, 50000) != 0) rc = -1;
  const char* activateXml = "Activate.xml";
  if (rc == 0 && rrcfront_SendCommandXML(activateXml, textLength(activateXml), -1, "", 0, -1, "", 0, 50000) != 0)
    rc = -1;
  if (rc == 0) {
    const char* request = "FORW TE DLSIGDATAREQ 0 -1 0 1 20";
    rc = rrcfront_SendCommand(request, textLength(request), 50000);
  }
  return rc;
}

}  // namespace t790
