/*
 * Maps the text names of test limits to the CommonTechnology members that hold them. A single
 * catalogue, built on first use, pairs each name with a small function that writes a lower and an
 * upper value into whatever object it is given. applyItem looks a name up and runs its function
 * with values parsed from text, while resetLimits runs all the functions with zeros. itemNames
 * lists the names in the order in which they were added. The catalogue holds no limit values
 * itself, so one instance serves any number of CommonTechnology objects.
 */
#include "LimitCatalogue.h"

#include <functional>
#include <unordered_map>

#include "CommonTechnology.h"
#include "platform/text/numtext.h"

namespace limitcatalogue {
namespace {

using CT = CommonTechnology;
using Store = std::function<void(CT&, double lower, double upper)>;

// One limit: its lookup name and the function that stores its two values. The target object is
// passed at call time and never captured.
struct Item {
  std::string name;
  Store store;
};

// Keeps the items in the order of adding, with a hash index from name to position. The index holds
// positions rather than pointers because the vector moves its elements when it grows. The helper
// methods differ only in which kind of member their store function writes.
struct Catalogue {
  std::vector<Item> items;
  std::unordered_map<std::string, size_t> byName;  // the first item of a name wins

  void add(std::string name, Store store) {
    // Has to run before push_back: items.size() is then the position the new item is about to
    // take, and name has not been moved away yet. If a name came twice, the index would keep the
    // first position, but both items would stay in the vector and both would run in resetLimits.
    byName.emplace(name, items.size());
    items.push_back({std::move(name), std::move(store)});
  }
  // For limits held in two plain double members. The pointers to members are bound to an object
  // only when the store function runs.
  void pair(std::string name, double CT::*lower, double CT::*upper) {
    add(std::move(name), [lower, upper](CT& c, double lo, double hi) {
      c.*lower = lo;
      c.*upper = hi;
    });
  }
  // For limits held at index k of two arrays. N is deduced from both, so the lower and upper
  // arrays must have the same length. The index is not checked against N; the caller has to pass
  // one that fits.
  template <size_t N>
  void element(std::string name, double (CT::*lower)[N], double (CT::*upper)[N], size_t k) {
    add(std::move(name), [lower, upper, k](CT& c, double lo, double hi) {
      (c.*lower)[k] = lo;
      (c.*upper)[k] = hi;
    });
  }
  // For limits kept in a shared array instead of members of their own. Throughput pairs are rows
  // of a two-dimensional array, while inner loop pairs lie flat, lower before upper: pairIndex 3
  // writes hsdpaThroughputLimits[3][0] and [3][1], or innerLoopValues[6] and [7].
  void group(std::string name, size_t pairIndex, bool throughput) {
    add(std::move(name), [pairIndex, throughput](CT& c, double lo, double hi) {
      if (throughput) {
        c.hsdpaThroughputLimits[pairIndex][0] = lo;
        c.hsdpaThroughputLimits[pairIndex][1] = hi;
      } else {
        c.innerLoopValues[2 * pairIndex] = lo;
        c.innerLoopValues[2 * pairIndex + 1] = hi;
      }
    });
  }
  // For limits without a lower bound. The first value is ignored but still has to be present: the
  // values "0", "2.5" store 2.5, whereas "2.5" alone stores 0.0, because the missing second value
  // counts as 0.0.
  void upperOnly(std::string name, double CT::*upper) {
    add(std::move(name), [upper](CT& c, double, double hi) { c.*upper = hi; });
  }
};

// Builds both member names from one base by adding _L and _H, and expects a Catalogue called cat
// in scope. Members named in another way need cat.pair with both pointers written out.
#define PAIR(item, base) cat.pair(item, &CT::base##_L, &CT::base##_H)

// The static local is filled by the lambda on the first call, and the language guarantees that
// this happens once even with several threads. It is const from then on and lives until the
// program ends, so references into it stay valid.
const Catalogue& catalogue() {
  static const Catalogue instance = [] {
    Catalogue cat;
    // WLAN
    PAIR("WiFi TX Power", Li_Wifi_Pow);
    PAIR("WiFi TX PER", Li_Wifi_TxPer);
    PAIR("WiFi RX PER", Li_Wifi_RxPer);
    cat.add("WiFi Ping", [](CT& c, double lo, double) {
      // Converting a double outside the range of int is undefined, so such values become 0, and so
      // does NaN, for which both comparisons are false. The bounds lie one beyond the int range
      // because the cast cuts off the fraction: 2147483647.5 still gives 2147483647, and 3.9 gives
      // 3.
      c.wifiCounts[0] = (lo > -2147483649.0 && lo < 2147483648.0) ? static_cast<int>(lo) : 0;
      // The second count is fixed and the given upper value is ignored. Even a store with zeros
      // therefore leaves 10 here, which resetLimits has to correct.
      c.wifiCounts[1] = 10;
    });

    // GSM, GPRS, EDGE and audio
    PAIR("Phase Error RMS", Li_ph_rms);
    PAIR("Phase Error Peak", Li_ph_peak);
    PAIR("Frequency Error (GSM850,GSM900)", Li_fr900_error);
    PAIR("Frequency Error (GSM1800)", Li_fr1800_error);
    PAIR("Frequency Error (GSM1900)", Li_fr1900_error);
    // The power level is the array index itself, so elements 0 to 4 have no item and are never
    // written through the catalogue.
    for (int k = 5; k <= 19; ++k)
      cat.element("Power Level " + std::to_string(k) + " (GSM850,GSM900)", &CT::Li_pow_900_L, &CT::Li_pow_900_H, k);
    // Levels 5 to 15 occur in both loops; only the band suffix keeps the names apart, so it has to
    // be part of the lookup text.
    for (int k = 0; k <= 15; ++k)
      cat.element("Power Level " + std::to_string(k) + " (GSM1800,GSM1900)", &CT::Li_pow_1800_L, &CT::Li_pow_1800_H, k);
    // These members have no underscore before L and H, so PAIR cannot form their names.
    cat.pair("Power Time Template", &CT::Ptt_checkL, &CT::Ptt_checkH);
    PAIR("Frame Erasure Rate", Li_rber_fer);
    cat.pair("Frame Erasure Rate(>-80dBm)", &CT::Li_rber_fer_L_80, &CT::Li_rber_fer_H_80);
    PAIR("Bit Error Rate Class 1b", Li_rber_Ib);
    cat.pair("Bit Error Rate Class 1b(>-80dBm)", &CT::Li_rber_Ib_L_80, &CT::Li_rber_Ib_H_80);
    PAIR("Bit Error Rate Class 2", Li_rber_II);
    cat.pair("Bit Error Rate Class 2(>-80dBm)", &CT::Li_rber_II_L_80, &CT::Li_rber_II_H_80);
    PAIR("Block Error Rate USF", Li_bler_usf);
    // The name carries the minus sign but the index does not: "RX Level (-75dBm)" writes element
    // 75. The arrays must reach index 110.
    for (int k = 40; k <= 110; ++k)
      cat.element("RX Level (-" + std::to_string(k) + "dBm)", &CT::Li_rx_lev_L, &CT::Li_rx_lev_H, k);
    PAIR("RX Quality", Li_rx_qual);
    PAIR("GSM Sensitivity", Li_GSM_SENS);
    // Offsets in kHz, stored at a tenth of their value: 250 goes to element 25 and 1800 to element
    // 180. A new offset should be a multiple of 10, since the integer division would otherwise let
    // it share an element with a neighbour. Elements between the listed offsets have no item.
    static const int kModOffsets[] = {0, 100, 200, 250, 400, 600, 800, 1000, 1200, 1400, 1600, 1800};
    static const int kTransOffsets[] = {0, 400, 600, 1200, 1800};
    for (int f : kModOffsets)
      cat.element("ACPM Modulation (" + std::to_string(f) + "kHz)", &CT::Li_acpm_mod_L, &CT::Li_acpm_mod_H, f / 10);
    for (int f : kTransOffsets)
      cat.element("ACPM Transient 850/900 (" + std::to_string(f) + "kHz)", &CT::Li_acpm_trans_L, &CT::Li_acpm_trans_H,
                  f / 10);
    // Same offsets as the 850/900 items but a separate pair of arrays, so the two band groups can
    // have different limits.
    for (int f : kTransOffsets)
      cat.element("ACPM Transient 1800/1900 (" + std::to_string(f) + "kHz)", &CT::Li_acpm_trans_1800_L,
                  &CT::Li_acpm_trans_1800_H, f / 10);
    PAIR("Audio Volume", Li_Audio_volume);
    PAIR("AF Demod Peak", Li_af_vpp);
    PAIR("AF Demod RMS", Li_af_vrms);
    PAIR("AF Frequency", Li_af_freq);
    PAIR("AF Distortion", Li_af_dist);
    PAIR("AF Sinad", Li_af_sinad);
    PAIR("Timing Advance", Li_time_advance);
    PAIR("Timing Advance Bits", Li_tadv_bits);
    PAIR("EDGE Error Vector Magnitude RMS", Li_edge_rms);
    PAIR("EDGE Error Vector Magnitude Peak", Li_edge_peak);
    PAIR("EDGE Error Vector Magnitude 95th%", Li_edge_evm95);
    PAIR("EDGE Origin Offset", Li_edge_offset);
    PAIR("EDGE Burst Length", Li_edge_burst_sec);
    PAIR("EDGE Burst Length Bits", Li_edge_burst_bit);
    PAIR("EDGE Phase Error RMS", Li_edge_phase_rms);
    PAIR("EDGE Phase Error Peak", Li_edge_phase_peak);
    // The EDGE items reuse the offset tables above, so a change to those tables adds or removes
    // GSM and EDGE items together.
    for (int f : kTransOffsets)
      cat.element("EDGE ACPM Transient 850/900 (" + std::to_string(f) + "kHz)", &CT::Li_edge_acpm_trans_L,
                  &CT::Li_edge_acpm_trans_H, f / 10);
    for (int f : kTransOffsets)
      cat.element("EDGE ACPM Transient 1800/1900 (" + std::to_string(f) + "kHz)", &CT::Li_edge_acpm_trans_1800_L,
                  &CT::Li_edge_acpm_trans_1800_H, f / 10);
    for (int f : kModOffsets)
      cat.element("EDGE ACPM Modulation (" + std::to_string(f) + "kHz)", &CT::Li_edge_acpm_mod_L,
                  &CT::Li_edge_acpm_mod_H, f / 10);

    // WCDMA, HSDPA and TD-SCDMA
    PAIR("Spectrum Emission Mask", Li_wcdma_SEM);
    PAIR("Peak Code Domain Error", Li_wcdma_PCDE);
    PAIR("TDSCDMA Peak Code Domain Error", Li_tdscdma_PCDE);
    PAIR("Open Loop Power Control (OLPC)", Li_Open_Loop);
    PAIR("TDSCDMA Open Loop Power Control (OLPC)", Li_tdscdma_Open_Loop);
    PAIR("Inner Loop (High Level Service) DOWN", Li_Closed_Loop_DOWN);
    PAIR("Inner Loop (High Level Service) UP", Li_Closed_Loop_UP);
    PAIR("Inner Loop (Go/NoGo) DOWN", Li_Closed_LoopII_DOWN);
    PAIR("Inner Loop (Go/NoGo) UP", Li_Closed_LoopII_UP);
    // The number is the position of the pair, not the order of the letters: sequences C and E use
    // pair 3, after H with pair 2. Sequences listed in one name share their limits and cannot be
    // set separately.
    cat.group("Inner Loop (Sequence A)", 0, false);
    cat.group("Inner Loop (Sequence B,D,F)", 1, false);
    cat.group("Inner Loop (Sequence H)", 2, false);
    cat.group("Inner Loop (Sequence C,E)", 3, false);
    cat.group("Inner Loop (Sequence G)", 4, false);
    // Counting down affects only the order in which itemNames lists the classes. The class number
    // is the index, so element 0 has no item.
    for (int k = 4; k >= 1; --k)
      cat.element("Uplink Power MAX (Class " + std::to_string(k) + ")", &CT::UL_pow_MAX_L, &CT::UL_pow_MAX_H, k);
    for (int k = 4; k >= 1; --k)
      cat.element("HSDPA Power MAX (Class " + std::to_string(k) + ")", &CT::Hsdpa_pow_MAX_L, &CT::Hsdpa_pow_MAX_H, k);
    for (int k = 4; k >= 1; --k)
      cat.element("TDSCDMA Power MAX (Class " + std::to_string(k) + ")", &CT::Tdscdma_pow_MAX_L, &CT::Tdscdma_pow_MAX_H,
                  k);
    PAIR("Uplink Power MIN", UL_pow_MIN);
    PAIR("TDSCDMA Power MIN", Tdscdma_pow_MIN);
    PAIR("Uplink Power MEAN", Li_wcdma_Pow_chan);
    PAIR("TDSCDMA Power MEAN", Li_tdscdma_Pow_chan);
    PAIR("TDSCDMA Power OFF", Li_tdscdma_pow_OFF);
    PAIR("WCDMA Occupied Bandwidth", Li_wcdma_OBW);
    PAIR("HSDPA Occupied Bandwidth", Li_hsdpa_OBW);
    PAIR("TDSCDMA Occupied Bandwidth", Li_tdscdma_OBW);
    PAIR("WCDMA Error Vector Magnitude RMS", Li_EVM_RMS);
    PAIR("HSDPA Error Vector Magnitude RMS", Li_HSDPA_EVM_RMS);
    PAIR("TDSCDMA Error Vector Magnitude RMS", Li_tdscdma_EVM_RMS);
    PAIR("WCDMA Error Vector Magnitude Peak", Li_EVM_PEAK);
    PAIR("HSDPA Error Vector Magnitude Peak", Li_HSDPA_EVM_PEAK);
    PAIR("TDSCDMA Error Vector Magnitude Peak", Li_tdscdma_EVM_PEAK);
    PAIR("WCDMA Magnitude Error RMS", Li_MErrRMS);
    PAIR("HSDPA Magnitude Error RMS", Li_HSDPA_MErrRMS);
    PAIR("TDSCDMA Magnitude Error RMS", Li_tdscdma_MErrRMS);
    PAIR("WCDMA Magnitude Error Peak", Li_MErrPeak);
    PAIR("HSDPA Magnitude Error Peak", Li_HSDPA_MErrPeak);
    PAIR("TDSCDMA Magnitude Error Peak", Li_tdscdma_MErrPeak);
    PAIR("WCDMA Phase Error RMS", Li_WPhaseRMS);
    PAIR("HSDPA Phase Error RMS", Li_HSDPA_WPhaseRMS);
    PAIR("TDSCDMA Phase Error RMS", Li_tdscdma_WPhaseRMS);
    PAIR("WCDMA Phase Error Peak", Li_WPhasePeak);
    PAIR("HSDPA Phase Error Peak", Li_HSDPA_WPhasePeak);
    PAIR("TDSCDMA Phase Error Peak", Li_tdscdma_WPhasePeak);
    // Sets the limits of all four band groups at once. The order of applyItem calls therefore
    // matters: a band item applied afterwards refines its own group, while this item applied last
    // overwrites whatever the band items had set.
    cat.add("WCDMA Frequency Error", [](CT& c, double lo, double hi) {
      c.Li_wcdma_Freq_L1_2 = c.Li_wcdma_Freq_L3_4_9_10 = c.Li_wcdma_Freq_L5_6_8 = c.Li_wcdma_Freq_L7 = lo;
      c.Li_wcdma_Freq_H1_2 = c.Li_wcdma_Freq_H3_4_9_10 = c.Li_wcdma_Freq_H5_6_8 = c.Li_wcdma_Freq_H7 = hi;
    });
    cat.pair("WCDMA Frequency Error Band I+II", &CT::Li_wcdma_Freq_L1_2, &CT::Li_wcdma_Freq_H1_2);
    cat.pair("WCDMA Frequency Error Band III+IV+IX+X", &CT::Li_wcdma_Freq_L3_4_9_10, &CT::Li_wcdma_Freq_H3_4_9_10);
    cat.pair("WCDMA Frequency Error Band V+VI+VIII", &CT::Li_wcdma_Freq_L5_6_8, &CT::Li_wcdma_Freq_H5_6_8);
    cat.pair("WCDMA Frequency Error Band VII", &CT::Li_wcdma_Freq_L7, &CT::Li_wcdma_Freq_H7);
    // Works like the WCDMA item on the HSDPA members: apply it before the band items below, or
    // their values are lost.
    cat.add("HSDPA Frequency Error", [](CT& c, double lo, double hi) {
      c.Li_HSDPA_Freq_L1_2 = c.Li_HSDPA_Freq_L3_4_9_10 = c.Li_HSDPA_Freq_L5_6_8 = c.Li_HSDPA_Freq_L7 = lo;
      c.Li_HSDPA_Freq_H1_2 = c.Li_HSDPA_Freq_H3_4_9_10 = c.Li_HSDPA_Freq_H5_6_8 = c.Li_HSDPA_Freq_H7 = hi;
    });
    cat.pair("HSDPA Frequency Error Band I+II", &CT::Li_HSDPA_Freq_L1_2, &CT::Li_HSDPA_Freq_H1_2);
    cat.pair("HSDPA Frequency Error Band III+IV+IX+X", &CT::Li_HSDPA_Freq_L3_4_9_10, &CT::Li_HSDPA_Freq_H3_4_9_10);
    cat.pair("HSDPA Frequency Error Band V+VI+VIII", &CT::Li_HSDPA_Freq_L5_6_8, &CT::Li_HSDPA_Freq_H5_6_8);
    cat.pair("HSDPA Frequency Error Band VII", &CT::Li_HSDPA_Freq_L7, &CT::Li_HSDPA_Freq_H7);
    PAIR("TDSCDMA Frequency Error", Li_tdscdma_Freq);
    PAIR("WCDMA Rho", Li_wcdma_Rho);
    PAIR("HSDPA Rho", Li_HSDPA_Rho);
    PAIR("TDSCDMA Rho", Li_tdscdma_Rho);
    PAIR("WCDMA IQ Offset", Li_IQoffset);
    PAIR("WCDMA IQ Imbalance", Li_IQimbalance);
    PAIR("HSDPA IQ Offset", Li_HSDPA_IQoffset);
    PAIR("HSDPA IQ Imbalance", Li_HSDPA_IQimbalance);
    PAIR("TDSCDMA IQ Offset", Li_tdscdma_IQoffset);
    PAIR("TDSCDMA IQ Imbalance", Li_tdscdma_IQimbalance);
    // Here the index is just the position of the adjacent channel, 0 for the nearer offset and 1
    // for the farther one, unlike the ACPM items, where it is derived from the frequency.
    cat.element("WCDMA ACLR(5MHz)", &CT::Li_aclr_L, &CT::Li_aclr_H, 0);
    cat.element("WCDMA ACLR(10MHz)", &CT::Li_aclr_L, &CT::Li_aclr_H, 1);
    cat.element("HSDPA ACLR(5MHz)", &CT::Li_Hsdpaaclr_L, &CT::Li_Hsdpaaclr_H, 0);
    cat.element("HSDPA ACLR(10MHz)", &CT::Li_Hsdpaaclr_L, &CT::Li_Hsdpaaclr_H, 1);
    // The same two positions, at the narrower TD-SCDMA channel spacing.
    cat.element("TDSCDMA ACLR(1.6MHz)", &CT::Li_tdscdma_aclr_L, &CT::Li_tdscdma_aclr_H, 0);
    cat.element("TDSCDMA ACLR(3.2MHz)", &CT::Li_tdscdma_aclr_L, &CT::Li_tdscdma_aclr_H, 1);
    PAIR("RSCP (normal condition)", Li_RSCP_Norm);
    PAIR("RSCP (extreme condition)", Li_RSCP_Ext);
    PAIR("TDSCDMA RSCP (normal condition)", Li_tdscdma_RSCP_Norm);
    PAIR("TDSCDMA RSCP (extreme condition)", Li_tdscdma_RSCP_Ext);
    PAIR("WCDMA Bit Error Rate", Li_WCDMA_BER);
    PAIR("TDSCDMA Bit Error Rate", Li_tdscdma_ber);
    PAIR("WCDMA Block Error Rate", Li_WCDMA_BLER);
    PAIR("HSDPA Block Error Rate", Li_hsdpa_bler);
    PAIR("TDSCDMA Block Error Rate", Li_tdscdma_bler);
    PAIR("WCDMA Sensitivity", Li_WCDMA_SENS);
    // The position in this list is the row in hsdpaThroughputLimits, so "9" writes row 4. Joined
    // categories share a row and are found only under the joined name: "HSDPA Throughput Category
    // 8" is unknown, "HSDPA Throughput Category 7 & 8" is not. The loop bound has to match the
    // number of labels.
    static const char* const kThroughput[] = {"1 & 2", "3 & 4", "5 & 6", "7 & 8", "9", "10", "11", "12"};
    for (size_t p = 0; p < 8; ++p) cat.group(std::string("HSDPA Throughput Category ") + kThroughput[p], p, true);

    // CDMA, EV-DO and AMPS
    PAIR("CDMA US800 Power Class 1", Li_cdma_US800_PC1);
    // Every band and class has its own pair of members, so these items are written out instead of
    // being generated in a loop. US800 has classes 1 to 3, NMT450 has 1 to 4 and the other CDMA
    // bands have 1 to 5; a class beyond that is an unknown name for applyItem.
    PAIR("CDMA US800 Power Class 2", Li_cdma_US800_PC2);
    PAIR("CDMA US800 Power Class 3", Li_cdma_US800_PC3);
    PAIR("CDMA USPCS Power Class 1", Li_cdma_USPCS_PC1);
    PAIR("CDMA USPCS Power Class 2", Li_cdma_USPCS_PC2);
    PAIR("CDMA USPCS Power Class 3", Li_cdma_USPCS_PC3);
    PAIR("CDMA USPCS Power Class 4", Li_cdma_USPCS_PC4);
    PAIR("CDMA USPCS Power Class 5", Li_cdma_USPCS_PC5);
    PAIR("CDMA KPCS Power Class 1", Li_cdma_KPCS_PC1);
    PAIR("CDMA KPCS Power Class 2", Li_cdma_KPCS_PC2);
    PAIR("CDMA KPCS Power Class 3", Li_cdma_KPCS_PC3);
    PAIR("CDMA KPCS Power Class 4", Li_cdma_KPCS_PC4);
    PAIR("CDMA KPCS Power Class 5", Li_cdma_KPCS_PC5);
    PAIR("CDMA NMT450 Power Class 1", Li_cdma_NMT450_PC1);
    PAIR("CDMA NMT450 Power Class 2", Li_cdma_NMT450_PC2);
    PAIR("CDMA NMT450 Power Class 3", Li_cdma_NMT450_PC3);
    PAIR("CDMA NMT450 Power Class 4", Li_cdma_NMT450_PC4);
    PAIR("CDMA AWS Power Class 1", Li_cdma_AWS_PC1);
    PAIR("CDMA AWS Power Class 2", Li_cdma_AWS_PC2);
    PAIR("CDMA AWS Power Class 3", Li_cdma_AWS_PC3);
    PAIR("CDMA AWS Power Class 4", Li_cdma_AWS_PC4);
    PAIR("CDMA AWS Power Class 5", Li_cdma_AWS_PC5);
    PAIR("CDMA IMT2000 Power Class 1", Li_cdma_IMT2000_PC1);
    PAIR("CDMA IMT2000 Power Class 2", Li_cdma_IMT2000_PC2);
    PAIR("CDMA IMT2000 Power Class 3", Li_cdma_IMT2000_PC3);
    PAIR("CDMA IMT2000 Power Class 4", Li_cdma_IMT2000_PC4);
    PAIR("CDMA IMT2000 Power Class 5", Li_cdma_IMT2000_PC5);
    PAIR("CDMA Open Loop Estimate", Li_cdma_OpenLoopEst);
    PAIR("CDMA Minimum Power", Li_cdma_MinPow);
    PAIR("CDMA Standby Power", Li_cdma_StandbyPow);
    PAIR("CDMA Access Power", Li_cdma_AccessPow);
    PAIR("CDMA Closed Loop Range", Li_cdma_ClosedLoopRange);
    PAIR("CDMA Freq. Error US800", Li_cdma_Freq_US800);
    // Unlike WCDMA and HSDPA, CDMA has no item that sets the frequency error of all bands
    // together; each band has to be given.
    PAIR("CDMA Freq. Error USPCS", Li_cdma_Freq_USPCS);
    PAIR("CDMA Freq. Error KPCS", Li_cdma_Freq_KPCS);
    PAIR("CDMA Freq. Error NMT450", Li_cdma_Freq_NMT450);
    PAIR("CDMA Freq. Error AWS", Li_cdma_Freq_AWS);
    PAIR("CDMA Freq. Error IMT2000", Li_cdma_Freq_IMT2000);
    PAIR("CDMA Waveform Quality", Li_cdma_WaveQuality);
    PAIR("CDMA Time Error", Li_cdma_TimeError);
    PAIR("CDMA Carrier FeedThrough", Li_cdma_CarrierFeedThrough);
    PAIR("CDMA I/Q Imbalance", Li_cdma_IQimbalance);
    PAIR("CDMA Peak Phase Error", Li_cdma_PhasePeak);
    PAIR("CDMA RMS Phase Error", Li_cdma_PhaseRMS);
    PAIR("CDMA Peak EVM", Li_cdma_EVM_PEAK);
    PAIR("CDMA RMS EVM", Li_cdma_EVM_RMS);
    PAIR("CDMA Peak Mag. Error", Li_cdma_MErrPeak);
    PAIR("CDMA RMS Mag. Error", Li_cdma_MErrRMS);
    PAIR("CDMA FER Frame Error Rate", Li_cdma_FER);
    PAIR("CDMA FER Confidence Level", Li_cdma_FER_Confidence);
    // The frame count is kept as a double like the other pairs, because pair accepts only double
    // members.
    PAIR("CDMA FER Max. Frames", Li_cdma_FER_MaxFrames);
    PAIR("CDMA AGPS Latitude", Li_cdma_AGPS_Latitude);
    PAIR("CDMA AGPS Longitude", Li_cdma_AGPS_Longitude);
    PAIR("CDMA AGPS Altitude", Li_cdma_AGPS_Altitude);
    PAIR("CDMA AGPS 2D Error", Li_cdma_AGPS_2D_Error);
    // The EV-DO items repeat the CDMA measurements on members of their own, without the power
    // classes and the AGPS items. Setting a CDMA limit leaves its EV-DO counterpart unchanged.
    PAIR("EVDO Open Loop Estimate", Li_evdo_OpenLoopEst);
    PAIR("EVDO Minimum Power", Li_evdo_MinPow);
    PAIR("EVDO Standby Power", Li_evdo_StandbyPow);
    PAIR("EVDO Access Power", Li_evdo_AccessPow);
    PAIR("EVDO Closed Loop Range", Li_evdo_ClosedLoopRange);
    PAIR("EVDO Freq. Error US800", Li_evdo_Freq_US800);
    PAIR("EVDO Freq. Error USPCS", Li_evdo_Freq_USPCS);
    PAIR("EVDO Freq. Error KPCS", Li_evdo_Freq_KPCS);
    PAIR("EVDO Freq. Error NMT450", Li_evdo_Freq_NMT450);
    PAIR("EVDO Freq. Error AWS", Li_evdo_Freq_AWS);
    PAIR("EVDO Freq. Error IMT2000", Li_evdo_Freq_IMT2000);
    PAIR("EVDO Waveform Quality", Li_evdo_WaveQuality);
    PAIR("EVDO Time Error", Li_evdo_TimeError);
    PAIR("EVDO Carrier FeedThrough", Li_evdo_CarrierFeedThrough);
    PAIR("EVDO I/Q Imbalance", Li_evdo_IQimbalance);
    PAIR("EVDO Peak Phase Error", Li_evdo_PhasePeak);
    PAIR("EVDO RMS Phase Error", Li_evdo_PhaseRMS);
    PAIR("EVDO Peak EVM", Li_evdo_EVM_PEAK);
    PAIR("EVDO RMS EVM", Li_evdo_EVM_RMS);
    PAIR("EVDO Peak Mag. Error", Li_evdo_MErrPeak);
    PAIR("EVDO RMS Mag. Error", Li_evdo_MErrRMS);
    PAIR("EVDO FER Frame Error Rate", Li_evdo_FER);
    PAIR("EVDO FER Confidence Level", Li_evdo_FER_Confidence);
    PAIR("EVDO FER Max. Frames", Li_evdo_FER_MaxFrames);
    // Levels 0 to 7 are separate members rather than array elements, so a loop over an index is
    // not possible here.
    PAIR("AMPS Power Level 0", Li_amps_Pow_0);
    PAIR("AMPS Power Level 1", Li_amps_Pow_1);
    PAIR("AMPS Power Level 2", Li_amps_Pow_2);
    PAIR("AMPS Power Level 3", Li_amps_Pow_3);
    PAIR("AMPS Power Level 4", Li_amps_Pow_4);
    PAIR("AMPS Power Level 5", Li_amps_Pow_5);
    PAIR("AMPS Power Level 6", Li_amps_Pow_6);
    PAIR("AMPS Power Level 7", Li_amps_Pow_7);
    PAIR("AMPS Freq. Error", Li_amps_Freq);
    PAIR("AMPS SAT Freq. Error", Li_amps_SAT_Freq);
    PAIR("AMPS SAT Deviation", Li_amps_SAT_Dev);
    PAIR("AMPS ST Freq. Error", Li_amps_ST_Freq);
    PAIR("AMPS ST Deviation", Li_amps_ST_Dev);
    PAIR("AMPS RX SINAD", Li_amps_RX_SINAD);
    PAIR("AMPS Peak Audio Deviation", Li_amps_AudioDev);
    PAIR("AMPS BS Level Sensitivity", Li_amps_BS_Sens);

    // LTE
    PAIR("LTE Power MAX (Class 3)", Li_LTE_Pow_Max);
    PAIR("LTE Power MIN", Li_LTE_Pow_Min);
    PAIR("LTE Average Power", Li_LTE_Av_Pow);
    PAIR("LTE Error Vector Magnitude RMS", Li_LTE_EVM_RMS);
    PAIR("LTE Frequency Error", Li_LTE_Freq);
    // The bandwidth in brackets is part of the key, so the name without it is not found.
    PAIR("LTE Occupied Bandwidth (5MHz)", Li_LTE_Occ_Band);
    PAIR("LTE Reference Sensitivity", Li_LTE_REF_SENS);
    PAIR("LTE Adjacent Channel Selectivity", Li_LTE_A_CH_SEL);
    PAIR("LTE Carrier Leakage IQOffset1", Li_LTE_CAR_LEAK_OFF_1);
    PAIR("LTE Carrier Leakage IQOffset2", Li_LTE_CAR_LEAK_OFF_2);
    PAIR("LTE Carrier Leakage IQOffset3", Li_LTE_CAR_LEAK_OFF_3);
    PAIR("LTE Inband EmissionsForNonAllocatedRB1", Li_LTE_OUT_IMAGE_LEAK_1);
    PAIR("LTE Inband EmissionsForNonAllocatedRB2", Li_LTE_OUT_IMAGE_LEAK_2);
    PAIR("LTE Inband EmissionsForNonAllocatedRB3", Li_LTE_OUT_IMAGE_LEAK_3);
    // The item texts say RB where the members say RP. The text is what callers look up, so
    // bringing the two into line here would break existing limit names.
    PAIR("LTE Spectrum Flatness Normal RB1", Li_LTE_SEP_FLAT_RP_1_NORM);
    PAIR("LTE Spectrum Flatness Normal RB2", Li_LTE_SEP_FLAT_RP_2_NORM);
    PAIR("LTE Spectrum Flatness Extreme RB1", Li_LTE_SEP_FLAT_RP_1_EXTR);
    PAIR("LTE Spectrum Flatness Extreme RB2", Li_LTE_SEP_FLAT_RP_2_EXTR);
    // Only the upper member is written, yet the limit still has to arrive as the second value.
    cat.upperOnly("LTE Spectrum Ripple1 Upperlimit RP1", &CT::Li_LTE_RIPPLE_RP1_H);
    cat.upperOnly("LTE Spectrum Ripple2 Upperlimit RP2", &CT::Li_LTE_RIPPLE_RP2_H);
    cat.upperOnly("LTE Spectrum Ripple12 Upperlimit RP12", &CT::Li_LTE_RIPPLE_RP12_H);
    cat.upperOnly("LTE Spectrum Ripple21 Upperlimit RP21", &CT::Li_LTE_RIPPLE_RP21_H);

    // TD-SCDMA spectrum emission mask
    PAIR("TDSCDMA SEM Range1", Li_tdscdma_SEM1);
    PAIR("TDSCDMA SEM Range2", Li_tdscdma_SEM2);
    PAIR("TDSCDMA SEM Range3", Li_tdscdma_SEM3);
    // Handing the catalogue out of the lambda is harmless to the items: their functions capture
    // member pointers, indices and flags, never the catalogue.
    return cat;
  }();
  return instance;
}

#undef PAIR

// A value missing from the list counts as 0.0, so a short or empty list is allowed.
double valueAt(const std::vector<std::string>& values, size_t i) {
  return i < values.size() ? platform::parseDoubleC(values[i]) : 0.0;
}

}  // namespace

// Stores the first two values of the list as lower and upper limit and ignores further ones. The
// name must match exactly, including case, spaces and brackets; an unknown name returns false and
// leaves data untouched. Both limits are replaced on success, so a list with the single value "3"
// gives lower 3 and upper 0 for an ordinary pair.
bool applyItem(CommonTechnology& data, const std::string& item, const std::vector<std::string>& values) {
  const Catalogue& cat = catalogue();
  auto it = cat.byName.find(item);
  if (it == cat.byName.end()) return false;
  cat.items[it->second].store(data, valueAt(values, 0), valueAt(values, 1));
  return true;
}

// Returns copies in the order of adding, which the hash index could not provide.
std::vector<std::string> itemNames() {
  std::vector<std::string> names;
  for (const Item& item : catalogue().items) names.push_back(item.name);
  return names;
}

// Reuses the store functions, so a newly added item is reset without a change here. Array elements
// without an item keep their values.
void resetLimits(CommonTechnology& data) {
  for (const Item& item : catalogue().items) item.store(data, 0.0, 0.0);
  // Needed after the loop, since the "WiFi Ping" item stores 10 in the second count whatever it is
  // given.
  data.wifiCounts[0] = 0;
  data.wifiCounts[1] = 0;
}

}  // namespace limitcatalogue
