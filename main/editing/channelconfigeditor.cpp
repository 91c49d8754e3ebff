/*
 * Turns the fields of a channel or level step into a form and the form back into a step line, with
 * the word deciding the inputs shown, the channel list and the field order. FillChannelConfigForm
 * and ChannelConfigLine mirror each other branch by branch, so a new field order for a word has to
 * go into both. Between them the entry "CHANNEL" stands for a channel given by number, and the
 * number itself travels in channelNumber.
 */
#include "channelconfigeditor.h"

#include "platform/text/numtext.h"
#include "stepeditors.h"
#include "valuechecks.h"

namespace editing {

namespace chconfig {

const char* const kChannel = "CHANNEL";

double numberOr(const std::vector<std::string>& fields, size_t k) {
  return platform::atofC(fieldOr(fields, k, "0").c_str());
}
// Whole-number levels are read as integers although the form keeps them as doubles; a missing
// field counts as 0.
double integerOr(const std::vector<std::string>& fields, size_t k) { return leadingInteger(fieldOr(fields, k, "0")); }

bool isGprsChannelWord(const std::string& word) { return word == "CONFIG_EGPRS_CH" || word == "CONFIG_GPRS_CH"; }

}  // namespace chconfig

const std::vector<std::string> kChannelTimeslots = {"2", "3", "4"};

// A word without a branch here, such as SET_BCCH, shows the channel list alone.
ChannelConfigLayout channelConfigLayout(const std::string& word) {
  ChannelConfigLayout layout;
  if (word == "CONFIG_TCH_MSLEVEL") {
    layout.msLevel13 = true;
  } else if (chconfig::isGprsChannelWord(word)) {
    layout.msLevel13 = layout.msLevel24 = layout.bsLevel = true;
  } else if (word == "CONFIG_CH" || word == "TDSCDMA_CONFIG_CH") {
    layout.msLevel13Label = "MS Level";
    layout.msLevel13 = layout.bsLevel = true;
  } else if (word == "TETRA_CONFIG_CH") {
    // The timeslot list has no label of its own in the layout, so it borrows the label of MS
    // levels 1 and 3, whose input stays hidden for this word.
    layout.msLevel13Label = "Timeslot";
    layout.bsLevel = layout.timeslot = true;
  } else if (word == "TETRA_PAGING_SENSITIVITY") {
    layout.channel = false;
    layout.msLevel13Label = "StartLevel";
    layout.msLevel24Label = "StopLevel";
    layout.bsLevelLabel = "StepWidth";
    layout.msLevel13 = layout.msLevel24 = layout.bsLevel = true;
  }
  return layout;
}

std::vector<std::string> channelConfigChannels(const std::string& word) {
  std::vector<std::string> channels = {"LOW", "MID", "HIGH", "LOW_UP", "MID_UP", "HIGH_UP", chconfig::kChannel};
  // Positions 3 to 5 are the three _UP entries, so these words keep LOW, MID, HIGH and CHANNEL.
  // The erase goes by position and depends on the order of the list above.
  if (word == "TDSCDMA_CONFIG_CH" || word == "TETRA_CONFIG_CH") channels.erase(channels.begin() + 3, channels.begin() + 6);
  if (word == "SET_BCCH") channels.insert(channels.end(), {"BCCH", "BCCH_UP"});
  return channels;
}

ChannelConfigForm FillChannelConfigForm(const std::string& word, const std::vector<std::string>& fields,
                                        const std::string& description) {
  ChannelConfigForm form;
  form.word = word;
  form.description = description;
  form.timeslot = "2";
  if (word == "SET_BCCH") {
    form.channel = fieldOr(fields, 1, chconfig::kChannel);
  } else if (word == "CONFIG_TCH_MSLEVEL") {
    form.channel = fieldOr(fields, 1, chconfig::kChannel);
    form.msLevel13 = chconfig::integerOr(fields, 2);
  } else if (chconfig::isGprsChannelWord(word)) {
    form.bsLevel = chconfig::numberOr(fields, 1);
    form.msLevel13 = chconfig::integerOr(fields, 2);
    form.msLevel24 = chconfig::integerOr(fields, 3);
    form.channel = fieldOr(fields, 4, chconfig::kChannel);
  } else if (word == "TETRA_CONFIG_CH") {
    form.bsLevel = chconfig::numberOr(fields, 1);
    form.timeslot = fieldOr(fields, 2, "2");
    form.channel = fieldOr(fields, 3, chconfig::kChannel);
  } else if (word == "TETRA_PAGING_SENSITIVITY") {
    // No channel is read for this word: form.channel stays empty, which also skips the conversion
    // to a channel number below.
    form.msLevel13 = chconfig::numberOr(fields, 1);
    form.msLevel24 = chconfig::numberOr(fields, 2);
    form.bsLevel = chconfig::numberOr(fields, 3);
  } else {
    form.bsLevel = chconfig::numberOr(fields, 1);
    form.msLevel13 = chconfig::integerOr(fields, 2);
    form.channel = fieldOr(fields, 3, chconfig::kChannel);
  }
  if (!form.channel.empty() && channelConfigSelection(form) < 0) {
    // The number has to be taken before the text is replaced. No entry begins with "512", for
    // example, so that field becomes channelNumber 512 with channel "CHANNEL".
    form.channelNumber = leadingInteger(form.channel);
    form.channel = chconfig::kChannel;
  }
  return form;
}

int channelConfigSelection(const ChannelConfigForm& form) {
  // An empty channel selects no entry: the list shows what OK writes.
  if (form.channel.empty()) return -1;
  return selectChoice(channelConfigChannels(form.word), form.channel);
}

std::string ChannelConfigLine(const ChannelConfigForm& f) {
  const char* word = f.word.c_str();
  const bool numbered = f.channel == chconfig::kChannel;
  const std::string channel = numbered ? std::to_string(f.channelNumber) : f.channel;
  // The casts cut off decimals, so 5.9 is written as 5; only the words written with %.1f keep one
  // decimal for these levels.
  const int ms13 = static_cast<int>(f.msLevel13), ms24 = static_cast<int>(f.msLevel24);
  if (f.word == "SET_BCCH") return platform::formatC("%s,%s", word, channel.c_str());
  if (f.word == "CONFIG_TCH_MSLEVEL") return platform::formatC("%s,%s,%d", word, channel.c_str(), ms13);
  if (f.word == "TETRA_CONFIG_CH")
    return platform::formatC("%s,%.1f,%s,%s", word, f.bsLevel, f.timeslot.c_str(), channel.c_str());
  if (chconfig::isGprsChannelWord(f.word))
    return platform::formatC("%s,%.1f,%d,%d,%s", word, f.bsLevel, ms13, ms24, channel.c_str());
  if (f.word == "TETRA_PAGING_SENSITIVITY")
    return platform::formatC("%s,%.1f,%.1f,%.1f", word, f.msLevel13, f.msLevel24, f.bsLevel);
  // For CONFIG_CH the fields "-85", "5" and "512" at indexes 1 to 3 come back as
  // "CONFIG_CH,-85.0,5,512".
  return platform::formatC("%s,%.1f,%d,%s", word, f.bsLevel, ms13, channel.c_str());
}

}  // namespace editing
