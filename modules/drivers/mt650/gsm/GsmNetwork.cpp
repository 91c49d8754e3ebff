// GSM and GPRS network selection, channel allocation, BCCH, cell codes, BS level, traffic and GPRS
// channels with the phone's power level, path attenuation, timing advance, TCH type and BER loop,
// in the band-prefix dialect.
#include <cmath>

#include "DriverUtils.h"
#include "MT650.h"
#include "RunHooks.h"

namespace {

int decimalValue(const std::string& text) { return wholeNumberOf(text).value_or(0); }

std::string fixed(double value, int decimals) { return doubleToFixedString(value, decimals); }

std::string plain(double value) { return doubleToString(value); }

// These are the two names svGsmNetwork stores. "GPRS" is not among them, which keeps the
// circuit-switched channel commands from being sent in that mode.
bool isGsmNetwork(const std::string& name) { return name == "GSM 900/1800" || name == "GSM 850/900/1900"; }

}  // namespace

void MT650::rememberBand(double channel) {
  // The old band must be saved before rememberCoupling runs, since callers compare bandNumber with
  // previousBand afterwards to find a band change. Another call overwrites previousBand, so that
  // comparison has to come before it.
  previousBand = bandNumber;
  rememberCoupling(channel);
}

double MT650::levelCeiling() const {
  return bandNumber == 1800 || bandNumber == 1900 ? rows().highBandCeiling : rows().lowBandCeiling;
}

std::string MT650::bsLevelHead() const {
  const std::string word = bandWord(bandNumber);
  // A band without a command word falls back to GSM, so a level can be sent before a valid band is
  // set.
  return "RFG:" + (word.empty() ? std::string("GSM") : word) + ":LEV ";
}

// Sends the level in the form the model needs. The appended *ESR? turns the command into a query,
// so the driver waits for an answer before it goes on.
void MT650::sendBsLevel(const std::string& level) {
  if (!rows().pairedLevelCommands) {
    sendSCPIAsk(bsLevelHead() + level + ";*ESR?");
    return;
  }
  // On these models the lower bands and 1800 are set together, one command for each cell system;
  // 1900 takes a single command, and an unknown band sends nothing.
  if (bandNumber == 850 || bandNumber == 900 || bandNumber == 1800) {
    sendSCPIAsk("RFG:GSM:LEV " + level + ";*ESR?");
    sendSCPIAsk("RFG:PCN:LEV " + level + ";*ESR?");
  } else if (bandNumber == 1900) {
    sendSCPIAsk("RFG:PCS:LEV " + level + ";*ESR?");
  }
}

double MT650::channelWithParity(double channel) const { return parityChannel(rows(), bandNumber, channel); }

void MT650::svGsmNetwork(std::string network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGsmNetwork", [&] {
    // A text that is no whole number becomes 0 and ends in the wrong-parameter branch below.
    const int n = decimalValue(network);
    if (sv_option_gsm != 1) {
      getMissingOption("GSM_CALL_MODE");
      return;
    }
    // Makes the next call setup ask for registration again, because the phone has to find the new
    // cell.
    registrationCount = 0;
    svSetIMSI(imsiText);
    if (stopFlag) return;
    currentBsLevel() = 0.0;
    // Together with the level of 0 this makes svConfigBsLevel send the next non-zero level: NaN
    // equals nothing, not even itself, so an old request cannot match.
    lastBsLevelRequest = std::nan("");
    const std::string system = sendSCPIAsk(":CONFigure:CSYStem?");
    if (n == 900 || n == 1800 || n == 850 || n == 1900) {
      const bool pcs = n == 850 || n == 1900;
      const std::string word = pcs ? "PCS" : "PCN";
      // The cell system is switched just when the answer does not already name the wanted one.
      if (system.find(word) == std::string::npos)
        commandOnWorker(std::string(":CONFigure:CSYStem ") + cellSystemOf(n), "Setup Network");
      const std::string pair = pcs ? "GSM 850/1900" : "GSM 900/1800";
      results.push_back("NETWORK," + pair);
      SENDRESULTEVENT(pair);
      // The stored name differs from the pair in the result row, and it is the stored one that
      // isGsmNetwork, svSwitchBerLoop and the loop-back compare, so its spelling must stay as it
      // is.
      Sv_network_type = bandName = pcs ? "GSM 850/900/1900" : "GSM 900/1800";
    } else {
      logMessage("ERR: Wrong parameter for Network selection");
      callLostFlag = 1;
    }
    // The first selection is kept for the preload; later ones do not replace it.
    if (preloadTechnology.empty()) {
      preloadTechnology = "GSM";
      preloadArgument = network;
    }
  });
}

// Selects the cell system for GPRS without setting bandNumber, so the caller has to do that, as
// GPRS_GprsType does.
void MT650::svGprsNetwork(int network, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svGprsNetwork", [&] {
    if (!hasGprsOption()) {
      getMissingOption("GPRS_GO_NOGO");
      return;
    }
    svSetIMSI(imsiText);
    if (stopFlag) return;
    const std::string system = sendSCPIAsk(":CONFigure:CSYStem?");
    if (network == 900 || network == 1800 || network == 850 || network == 1900) {
      const bool pcs = network == 850 || network == 1900;
      if (system.find(pcs ? "PCS" : "PCN") == std::string::npos)
        commandOnWorker(std::string(":CONFigure:CSYStem ") + cellSystemOf(network), "Setup Network");
      const std::string pair = pcs ? "GSM 850/1900" : "GSM 900/1800";
      results.push_back("NETWORK," + pair);
      SENDRESULTEVENT(pair);
    } else {
      logMessage("ERR: Wrong parameter for GPRS Network selection");
      callLostFlag = 1;
    }
    // With this name svConfigTchMsLevel no longer sends its channel commands; GPRS channels are
    // set through svConfigMslTchMSlevel.
    Sv_network_type = "GPRS";
    if (preloadTechnology.empty()) {
      preloadTechnology = "GPRS";
      preloadArgument = std::to_string(network);
    }
    svCheckSystemError(results);
  });
}

void MT650::setChannelAllocation(std::string network) {
  bandName = network;
  svChannelAllocation(network);
}

void MT650::svChannelAllocation(const std::string& network) {
  const double gsm900[4] = {EGsm900LowChannel, EGsm900MidChannel, EGsm900HighChannel, EGsm900BcchChannel};
  const double gsm850[4] = {Gsm850LowChannel, Gsm850MidChannel, Gsm850HighChannel, Gsm850BcchChannel};
  const double dcs1800[4] = {Gsm1800LowChannel, Gsm1800MidChannel, Gsm1800HighChannel, Gsm1800BcchChannel};
  const double pcs1900[4] = {Gsm1900LowChannel, Gsm1900MidChannel, Gsm1900HighChannel, Gsm1900BcchChannel};
  // Each band fills one row with its low, middle, high and BCCH channels. Rows that the chosen
  // network does not name keep the values of an earlier allocation.
  auto fill = [&](int row, const double* band) {
    for (int i = 0; i < 4; ++i) allocatedChannels[row][i] = band[i];
  };
  if (network == "GSM850") {
    fill(0, gsm850);
  } else if (network == "GSM8501900") {
    fill(0, gsm850);
    fill(1, pcs1900);
  } else if (network == "GSM900") {
    fill(0, gsm900);
    // The single-band 900 network also takes over the BCCH channel of 1800; the other three
    // entries of that row are left alone.
    allocatedChannels[1][3] = dcs1800[3];
  } else if (network == "GSM1800") {
    fill(1, dcs1800);
  } else if (network == "GSM1900") {
    fill(1, pcs1900);
  } else if (network == "GSM9001800" || network == "E-GSM9001800") {
    fill(0, gsm900);
    fill(1, dcs1800);
  } else if (network == "GSM9001900" || network == "E-GSM9001900") {
    fill(0, gsm900);
    fill(1, pcs1900);
  } else if (network == "E-GSM90018001900") {
    fill(0, gsm900);
    fill(1, dcs1800);
    fill(2, pcs1900);
  } else {
    LOG4CXX_ERROR(logger, "ERR: Wrong parameter for channel allocation");
  }
}

// Returns true when the step must be given up: the band is 850 and its option is absent. Callers
// need bandNumber set for the new channel first.
bool MT650::bandWithoutOption() {
  if (gsm850Option != 0 || bandNumber != 850) return false;
  getMissingOption("GSM_850");
  stopFlag = true;
  return true;
}

bool MT650::channelOutsideBands(double channel) {
  // bandWord gives an empty C string for a band the model does not know, so the first character
  // tells.
  if (*bandWord(bandNumber) != '\0') return false;
  logMessage("ERR: channel " + plain(channel) + " lies in no band of the " + rows().modelName);
  SENDRESULTEVENT("Channel " + plain(channel) + " not in a " + rows().modelName + " band,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  stopFlag = true;
  return true;
}

void MT650::setBcch(std::string channel) {
  MT610_WRAP(WrapForm::CatchOnly, "setBcch", [&] { svSetBcch(channelOfWord(channel)); });
}

void MT650::svSetBcch(double channel) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetBcch", [&] {
    rememberBand(channel);
    // The checks read bandNumber, so they follow rememberBand, and they come before the first
    // command so that an unusable channel leaves the test set as it was.
    if (bandWithoutOption() || channelOutsideBands(channel)) return;
    channel = channelWithParity(channel);
    // Keeps the channel after the parity rule, the same one that is sent, so svGetMSInfoAll
    // reports the real BCCH.
    currentBcch = channel;
    commandOnWorker(std::string("CONF:") + bandWord(bandNumber) + ":BS:CCH:ARFCn " + fixed(channel, 0), "Set BCCH");
  });
}

void MT650::svSetIMSI(const std::string& imsi) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetIMSI", [&] {
    // The test set takes the cell's country and network codes; the IMSI itself is not sent.
    if (!stopFlag) commandOnWorker("CALL:CELL:LAI:MCC " + stringMid(imsi, 0, 3), "Set MCC");
    // The network code is taken as two digits at position 3: "001011234567890" gives 001 and 01.
    // stopFlag is tested again because the command before may have set it.
    if (!stopFlag) commandOnWorker("CALL:CELL:LAI:MNC " + stringMid(imsi, 3, 2), "Set MNC");
  });
}

void MT650::svTchType(const std::string& type, vs&) {
  logMessage("Set TCH Type to " + type);
  // Anything other than "FR" selects the enhanced-rate loop-back command; nothing is sent here,
  // svAudioSpeechLoopback reads the flag later.
  fullRateCodec = type == "FR";
}

void MT650::svSwitchBerLoop(int frames, vs&) {
  MT610_WRAP(WrapForm::CatchOnly, "svSwitchBerLoop", [&] {
    // The time-out grows with the frame count above a base of 30: 1000 frames give 30, 10000 give
    // 6.75 + 30 = 36.75, cut to 36.
    berTimeout = static_cast<int>((frames - 1000) * 0.00075 + 30);
    const std::string second = Sv_network_type == "GSM 850/900/1900" ? "PCS" : "PCN";
    const std::string count = plain(frames);
    commandOnWorker("CONF:GSM:BER:ERR:COUN " + count, "Switch BER Loop GSM");
    commandOnWorker("CONF:GSM:BER:FER:COUN " + count, "Switch FER Loop GSM");
    commandOnWorker("CONF:" + second + ":BER:ERR:COUN " + count, "Switch BER Loop " + second);
    commandOnWorker("CONF:" + second + ":BER:FER:COUN " + count, "Switch FER Loop " + second);
  });
}

void MT650::svConfigBsLevel(double level, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigBsLevel", [&] {
    logMessage("Config_BS_Level(" + fixed(level, 1) + ")");
    // The same level again in the same band sends nothing, also when the ceiling had lowered it.
    const bool sameLevel =
        level == currentBsLevel() || (level == lastBsLevelRequest && currentBsLevel() == lastBsLevelSent);
    // The second half of the test covers a lowered level: a repeated request is skipped as long as
    // the level last sent still holds. If sendPathAttenuation has changed it since, the level is
    // sent again.
    if (sameLevel && bandNumber == previousBand) return;
    const double requested = level;
    const double attenuation = stringToDouble(sendSCPIAsk("SYST:SETT:PATT:LEV?"), 0);
    // The level is raised by the attenuation on its way out, so their sum must stay under the
    // ceiling. With a ceiling of -10 and an attenuation of 15, a request of -20 would reach -5 and
    // is lowered to -25.
    if (level + attenuation > levelCeiling()) level = levelCeiling() - attenuation;
    sendBsLevel(fixed(level, 1));
    currentBsLevel() = level;
    lastBsLevelRequest = requested;
    lastBsLevelSent = level;
    SENDRESULTEVENT("BS-LEVEL: " + fixed(level, 0) + "dBm");
    resultPrefix = fixed(currentBsLevel(), 1) + "," + plain(currentMsLevel()) + "," + plain(currentChannel()) + ",";
    svCheckSystemError(results);
  });
}

void MT650::sendPathAttenuation(double rx, double tx) {
  // The level is lowered before the larger attenuation is sent, so the sum does not pass the
  // ceiling in between.
  if (rx + currentBsLevel() > levelCeiling()) {
    const std::string level = fixed(levelCeiling() - rx, 1);
    sendBsLevel(level);
    // Stores the rounded text that was sent, not the exact difference, so later comparisons see
    // the level the test set has.
    currentBsLevel() = stringToDouble(level, 0);
  }
  sendSCPICmd("SYST:SETT:PATT:LEV " + fixed(rx, 1) + "," + fixed(tx, 1));
}

void MT650::applyChannelAttenuation(double channel) {
  if (autoCouplingEnabled == 1) {
    double rx = 0.0, tx = 0.0;
    GetChanAtten(channel, bandNumber, rx, tx);
    // After a failed lookup rx and tx may not be usable, so nothing is sent.
    if (stopFlag) return;
    sendPathAttenuation(rx, tx);
  } else {
    sendPathAttenuation(15.0, 15.0);
  }
}

void MT650::svConfigTchMsLevel(double msLevel, double channel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigTchMsLevel", [&] {
    // With level and channel unchanged no command goes out, but the bookkeeping and the result
    // prefix below are still renewed.
    if (msLevel != currentMsLevel() || channel != currentChannel()) {
      rememberBand(channel);
      if (bandWithoutOption() || channelOutsideBands(channel)) return;
      const double sent = channelWithParity(channel);
      const std::string row = "MS: " + fixed(msLevel, 0) + " ; TCH: " + fixed(sent, 0);
      // The model decides whether the row appears for every network or just for the GSM ones; the
      // two conditions exclude each other, so it is written at most once.
      if (!rows().tchRowOnGsmNetworkOnly) SENDRESULTEVENT(row);
      logMessage("Config_TCH_MSlevel(..)");
      if (isGsmNetwork(Sv_network_type)) {
        if (rows().tchRowOnGsmNetworkOnly) SENDRESULTEVENT(row);
        const std::string head = std::string("CONF:") + bandWord(bandNumber);
        commandOnWorker(head + ":BS:TCH:ARFC " + fixed(sent, 0), "Config TCH");
        commandOnWorker(head + ":MS:CCH:PLEV " + fixed(msLevel, 0), "Config_CCH_MSlevel");
        commandOnWorker(head + ":MS:TCH:PLEV " + fixed(msLevel, 0), "Config_TCH_MSlevel");
        applyChannelAttenuation(channel);
        // Leaves before the current channel and level are updated, so the same request is sent in
        // full next time.
        if (stopFlag) return;
      }
    }
    // The channel the test set took (the model's parity rule) is the current one and the data lines'
    // channel; a request for a channel the rule moves is therefore configured again.
    const double taken = channelWithParity(channel);
    currentChannel() = taken;
    currentMsLevel() = msLevel;
    resultPrefix = fixed(currentBsLevel(), 1) + "," + fixed(msLevel, 0) + "," + fixed(taken, 0) + ",";
    svCheckSystemError(results);
  });
}

void MT650::svConfigChannel(double level, double msLevel, double channel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigChannel", [&] {
    logMessage("Config_Channel(" + fixed(level, 1) + "," + plain(msLevel) + "," + plain(channel) + ")");
    rememberBand(channel);
    // A channel the test set cannot serve stops the test before anything is sent.
    if (bandWithoutOption() || channelOutsideBands(channel)) return;
    // This comparison has to stay ahead of svConfigTchMsLevel, which may call rememberBand again
    // and so overwrite previousBand.
    if (level != currentBsLevel() || bandNumber != previousBand) {
      const double attenuation = stringToDouble(sendSCPIAsk("SYST:SETT:PATT:LEV?"), 0);
      if (level + attenuation > levelCeiling()) level = levelCeiling() - attenuation;
      if (rows().pairedLevelCommands)
        sendBsLevel(fixed(level, 1));
      else
        queryOnWorker(bsLevelHead() + fixed(level, 1) + ";*ESR?", "Config Channel");
      logMessage("  BS_Level =" + fixed(level, 1) + " dBm");
      currentBsLevel() = level;
      SENDRESULTEVENT("BS-LEVEL: " + fixed(level, 1) + "dBm");
      svCheckSystemError(results);
    }
    // Comes after the level, because the result prefix built there contains currentBsLevel.
    svConfigTchMsLevel(msLevel, channel, results);
  });
}

void MT650::configCh(vs args, vs& results) {
  if (args.size() < 3) {
    numberParameterError("CONFIG_CH", "BS level, MS level and channel");
    return;
  }
  // The channel may be a word as well as a number, while the two levels are converted directly and
  // a text without a number counts as 0.
  const double channel = channelOrNumber(args[2]);
  svConfigChannel(stringToDouble(args[0], 0), stringToDouble(args[1], 0), channel, results);
}

void MT650::svConfigMSLChannel(std::string level, std::string msLevel, std::string third, double channel, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigMSLChannel", [&] {
    logMessage("Config_MSL_Channel(" + level + "," + msLevel + "," + third + "," + plain(channel) + ")");
    // A stop the operator asked for stays.
    if (!runhooks::stopRequested()) stopFlag = false;
    // The levels go to the test set as written: whole numbers only.
    if (!isWholeNumberText(level) || !isWholeNumberText(msLevel)) {
      numberParameterError("CONFIG_GPRS_CHANNEL", level + "," + msLevel);
      return;
    }
    // previousBand still holds the band from before GPRS_GprsType here; rememberBand runs later,
    // in svConfigMslTchMSlevel.
    if (stringToDouble(level, 0) != currentBsLevel() || bandNumber != previousBand) {
      const double attenuation = stringToDouble(sendSCPIAsk("SYST:SETT:PATT:LEV?"), 0);
      if (stringToDouble(level, 0) + attenuation > levelCeiling()) level = fixed(levelCeiling() - attenuation, 2);
      queryOnWorker(bsLevelHead() + level + ";*ESR?", "Configure GPRS BS Level");
      SENDRESULTEVENT("BS-LEVEL: " + level + "dBm");
    }
    // Reads the text back after a possible lowering, so the stored level is the one that was sent.
    currentBsLevel() = stringToDouble(level, 0);
    svConfigMslTchMSlevel(channel, msLevel, third, results);
  });
}

void MT650::svConfigMslTchMSlevel(double channel, std::string msLevel, std::string, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svConfigMslTchMSlevel", [&] {
    logMessage("Config_MSL_TCH_MSlevel(..)");
    rememberBand(channel);
    const double level = stringToDouble(msLevel, 0);
    if (level != currentMsLevel() || channel != currentGprsChannel) {
      if (bandWithoutOption() || channelOutsideBands(channel)) return;
      SENDRESULTEVENT("MS: " + msLevel + " ; TCH: " + fixed(channel, 0));
      const std::string head = std::string("CONF:") + bandWord(bandNumber);
      // Without the GPRS option the same steps use the ordinary traffic channel commands.
      const bool gprs = sv_option_gprs == 1;
      queryOnWorker(head + (gprs ? ":BS:GPRS:PDTCH:ARFCn " : ":BS:TCH:ARFCn ") + plain(channel) + ";*ESR?",
                    "Configure GPRS Trafficchannel");
      queryOnWorker(head + (gprs ? ":MS:GPRS:PDTCH:PLEV " : ":MS:TCH:PLEV ") + msLevel + ";*ESR?",
                    "Configure GPRS MS Level");
      applyChannelAttenuation(channel);
      // The bookkeeping below is skipped on a stop, so a repeated request does not look already
      // configured.
      if (stopFlag) return;
    }
    currentGprsChannel = channel;
    currentChannel() = channel;
    currentMsLevel() = level;
    // This prefix has four fields, one more than that of svConfigTchMsLevel, with the GPRS channel
    // at the end.
    resultPrefix = fixed(currentBsLevel(), 1) + "," + plain(currentMsLevel()) + "," + plain(currentChannel()) + "," +
                   plain(currentGprsChannel) + ",";
    svCheckSystemError(results);
  });
}

void MT650::svSetTimingAdvance(int timingAdvance, vs& results) {
  MT610_WRAP(WrapForm::CatchOnly, "svSetTimingAdvance", [&] {
    logMessage("Set TADV (" + fixed(timingAdvance, 0) + ")");
    const std::string word = bandWord(bandNumber);
    sendSCPICmd(":CONF:" + (word.empty() ? std::string("GSM") : word) + ":MS:TADVance " + fixed(timingAdvance, 0));
    // The status query makes the driver wait until the test set answers again; the answer itself
    // is not used.
    sendSCPIAsk("*STB?");
    svCheckSystemError(results);
  });
}

// Reports an unusable script argument to the operator, the log and the results, counts one fault
// and sets stopFlag. It does not leave the calling step, so callers return right after it.
void MT650::numberParameterError(const std::string& step, const std::string& text) {
  CONTINUEEVENT("\nERROR ! \n Error - wrong parameter in " + step + ": " + text +
                "\nThe values must be whole numbers.");
  logMessage("Parameter Error " + step + ": " + text);
  SENDRESULTEVENT("Parameter Error,,,,,FAIL");
  addFailureCode("9-0,");
  ++Sv_Pfc;
  stopFlag = true;
}
