/*
 * Generates the event raisers and fills the start values of the shared run data. Each entry of
 * Events.def expands to a member function that builds a temporary EventRaiser from the event's
 * current list head and calls it at once, so the handlers run before the raiser returns. The
 * constructor applies only the member initialisers; setRunDataDefaults has to follow it, and it
 * ends in defaultLimitInitialization, which can also be called alone to put limits and coupling
 * losses back.
 */
#include "CommonTechnology.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "LimitCatalogue.h"

CommonTechnology::CommonTechnology() = default;
// Hooked nodes are not freed here: copies of the object share them, so deleting them in one copy
// would leave the others with dangling list heads.
CommonTechnology::~CommonTechnology() = default;

// Raisers: walk the list, giving each node its own copies of the by-value arguments.
#define EV(no, name, R, params, args) \
  R CommonTechnology::name params { return EventRaiser<R params>{name##_head} args; }
#include "Events.def"
#undef EV

// Overwrites just the members named below, so a second call does not clear other run data.
void CommonTechnology::setRunDataDefaults() {
  std::fill(std::begin(runFlags), std::end(runFlags), false);
  runFlags[11] = true;
  runFlags[13] = true;

  // Band bit values of the technologies, run after run.
  static const int kBandWords[] = {1,   2,   4,   8,  16,  32,  64,  128,  512, 1024,        //
                                   1,   2,   4,   8,  16,  32,                               //
                                   8,   16,  32,  64, 128, 256, 512, 1024,                   //
                                   1,   2,   8,   16, 32,  64,  128, 256,  512,              //
                                   1,   2,   4,                                              //
                                   1,   2,                                                   //
                                   1,   2,   4,   8,  16,  32,  64,  128,  256, 512,         //
                                   1,   2,   4,   8,  16,  32,  64,  128,  256, 512,  1024,  //
                                   104, 300, 310, 64, -1};
  const size_t kFirst = std::size(bandWordsB);
  // Stops the build if the table outgrows the two arrays together; the loop itself has no bounds
  // check.
  static_assert(std::size(kBandWords) <= std::extent_v<decltype(bandWordsB)> + std::extent_v<decltype(bandWordsC)>);
  for (size_t i = 0; i < std::size(kBandWords); ++i) {
    // The table runs on from bandWordsB into bandWordsC: the value at index kFirst lands in
    // bandWordsC[0].
    if (i < kFirst)
      bandWordsB[i] = kBandWords[i];
    else
      bandWordsC[i - kFirst] = kBandWords[i];
  }
  static const double kTechDefaults[] = {-15.6, 25.0, 3.0, 2.0, 3.0, 2.0, 2.0, 2.0, 589.0};
  std::copy(std::begin(kTechDefaults), std::end(kTechDefaults), techDefaults);

  WCDMA_Band = 1;
  Gsm_triple = -1;
  prt_cpl = 1;
  bandNumber = -1;
  stopWatchState = 1;
  couplingHostValue = 40.0;
  bandName = "-1";
  starText = "*";
  blankText = " ";
  ESN = "12345678";
  ftapDataRate = "QPSK307";
  rtapDataRate = "BPSK9";
  CM_Line = "CDMA network activated";
  controlBand = "US800";
  sectorId = "00000000008005800000000ACC820000";
  protocolRevision = "REV0";
  rateText = "R76800";
  evdoStatusText = "EVDO Network switched on";
  Dialed_no = "  ";
  // Drops earlier results and leaves 51 empty strings, so indices 0 to 50 can be assigned
  // directly.
  resultsBuffer.assign(51, std::string());
  defaultLimitInitialization();
}

void CommonTechnology::defaultLimitInitialization() {
  limitcatalogue::resetLimits(*this);
  // Has to come after resetLimits, which leaves both counts at 0.
  wifiCounts[0] = 1;
  wifiCounts[1] = 10;
  // Pointers to whole arrays keep the length 3 in the type, so std::end works and an array of
  // another length would not compile.
  for (double(*losses)[3] :
       {&RX450,        &TX450,        &RX800,         &TX800,         &RX850,        &TX850,          &RX900,
        &TX900,        &RX1800,       &TX1800,        &RX1900,        &TX1900,       &RXE900,         &TXE900,
        &RXR900,       &TXR900,       &DLWCDMA,       &ULWCDMA,       &RXNMT450,     &TXNMT450,       &RXKPCS,
        &TXKPCS,       &RXUSPCS,      &TXUSPCS,       &RXUS800,       &TXUS800,      &RXAWS,          &TXAWS,
        &RXIMT2000,    &TXIMT2000,    &EVDORX_NMT450, &EVDOTX_NMT450, &EVDORX_KPCS,  &EVDOTX_KPCS,    &EVDORX_USPCS,
        &EVDOTX_USPCS, &EVDORX_US800, &EVDOTX_US800,  &EVDORX_AWS,    &EVDOTX_AWS,   &EVDORX_IMT2000, &EVDOTX_IMT2000,
        &DLWCDMA2,     &ULWCDMA2,     &DLWCDMA3,      &ULWCDMA3,      &DLWCDMA4,     &ULWCDMA4,       &DLWCDMA5,
        &ULWCDMA5,     &DLWCDMA6,     &ULWCDMA6,      &DLWCDMA7,      &ULWCDMA7,     &DLWCDMA8,       &ULWCDMA8,
        &DLWCDMA9,     &ULWCDMA9,     &DLWCDMA10,     &ULWCDMA10,     &DLTDSCDMA_33, &ULTDSCDMA_33,   &DLTDSCDMA_34,
        &ULTDSCDMA_34, &DLTDSCDMA_35, &ULTDSCDMA_35,  &DLTDSCDMA_36,  &ULTDSCDMA_36, &DLTDSCDMA_37,   &ULTDSCDMA_37,
        &DLTDSCDMA_39, &ULTDSCDMA_39})
    std::fill(std::begin(*losses), std::end(*losses), 0.0);
}
