#pragma once
#include <string>
#include <vector>

// The channel-configuration step editor: the channel (an entry of the channel list, or "CHANNEL"
// with a channel number), the timeslot and the levels of the GSM, GPRS/EGPRS, TD-SCDMA and TETRA
// channel and level steps. Which inputs a word shows and how its line is written depend on the word.

namespace editing {

struct ChannelConfigForm {
  std::string word;
  std::string description;
  std::string channel;  // an entry's text as read, or "CHANNEL" with the channel number
  std::string timeslot;
  double bsLevel = 0, msLevel13 = 0, msLevel24 = 0;
  int channelNumber = 0;
};

// What the dialog shows for a word: the channel list with its number field, the inputs of the MS
// levels 1/3 and 2/4, of the BS level, the timeslot list, and the texts of their statics.
struct ChannelConfigLayout {
  bool channel = true;
  bool msLevel13 = false, msLevel24 = false, bsLevel = false, timeslot = false;
  std::string msLevel13Label = "MS Level (1 and 3)";
  std::string msLevel24Label = "MS Level  (2 and 4)";
  std::string bsLevelLabel = "BS Level";
};

ChannelConfigLayout channelConfigLayout(const std::string& word);
// The channel list of a word, in list order.
std::vector<std::string> channelConfigChannels(const std::string& word);
extern const std::vector<std::string> kChannelTimeslots;

// The form of a step: the fields by the word's reading; a channel that no list entry begins with
// becomes "CHANNEL" with its text as the channel number.
ChannelConfigForm FillChannelConfigForm(const std::string& word, const std::vector<std::string>& fields,
                                        const std::string& description);
// The list entry selected for the form's channel (the first beginning with it, case ignored; none
// for an empty channel).
int channelConfigSelection(const ChannelConfigForm& form);
std::string ChannelConfigLine(const ChannelConfigForm& form);

}  // namespace editing
