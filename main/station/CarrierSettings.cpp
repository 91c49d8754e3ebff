#include "CarrierSettings.h"

#include "filehelpers.h"
#include "scrambler.h"
#include "stringhelpers.h"

bool EntrySettings::Load(const std::string& path) {
  std::string raw;
  if (!ReadTextFile(path, raw)) return false;
  std::string text;
  for (char c : AsciiUpper(descrambleTextLines(raw)))
    if (c != '\r') text.push_back(c);
  entries.clear();
  int position = 0;
  while (FindSeparator(text, "[", position, position)) {
    int close = 0;
    if (!FindSeparator(text, "]", position + 1, close)) break;
    entries.addHeader(
        TrimBlanksAndTabs(text.substr(static_cast<size_t>(position) + 1, static_cast<size_t>(close - position) - 1)));
    size_t next = text.find('[', static_cast<size_t>(close));
    if (next == std::string::npos) next = text.size();
    std::string body = text.substr(static_cast<size_t>(close) + 1, next - static_cast<size_t>(close) - 1);
    if (!body.empty() && body.front() == '\n') body.erase(0, 1);
    for (const std::string& line : TrimmedLines(body)) entries.addLine(line);
    position = close;
  }
  return true;
}

bool EntrySettings::Save(const std::string& path) const {
  std::string text;
  for (const std::string& line : entries.lines) text += line + "\n";
  return WriteTextFile(path, descrambleTextLines(text));
}

std::vector<std::string> EntrySettings::Names() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < entries.rows.size(); ++i)
    if (entries.rows[i].find(',') == std::string::npos) names.push_back(entries.shown[i].value);
  return names;
}

bool EntrySettings::AddEntry(const std::string& name) {
  if (HasReservedNameCharacter(name)) return false;
  entries.addHeader(AsciiUpper(name));
  // The stored lines lack the ranges of the typed rows: the ranges reach the file only once a
  // field is edited and the lines are regenerated.
  for (const DefaultField& field : defaults()) {
    entries.lines.push_back(field.line);
    entries.rows.push_back(field.row);
    const std::string row = field.row;
    const size_t first = row.find(',');
    const size_t second = row.find(',', first + 1);
    entries.shown.push_back({row.substr(first + 1, second - first - 1), ShownValueText(row.substr(second + 1))});
  }
  return true;
}

bool EntrySettings::DeleteEntry(size_t index) {
  size_t found = 0;
  for (size_t begin = 0; begin < entries.rows.size(); ++begin) {
    if (entries.rows[begin].find(',') != std::string::npos) continue;
    if (found++ != index) continue;
    size_t end = begin + 1;
    while (end < entries.rows.size() && entries.rows[end].find(',') != std::string::npos) ++end;
    const auto first = static_cast<std::ptrdiff_t>(begin), last = static_cast<std::ptrdiff_t>(end);
    entries.rows.erase(entries.rows.begin() + first, entries.rows.begin() + last);
    entries.shown.erase(entries.shown.begin() + first, entries.shown.begin() + last);
    // The stored lines may hold lines without "=" that have no row: cut them at the headers.
    size_t header = 0, lineBegin = entries.lines.size();
    for (size_t i = 0; i < entries.lines.size(); ++i) {
      const std::string& line = entries.lines[i];
      if (line.empty() || line.front() != '[' || line.find('=') != std::string::npos) continue;
      if (header++ == index) {
        lineBegin = i;
        break;
      }
    }
    if (lineBegin < entries.lines.size()) {
      size_t lineEnd = lineBegin + 1;
      while (lineEnd < entries.lines.size() &&
             (entries.lines[lineEnd].empty() || entries.lines[lineEnd].front() != '[' ||
              entries.lines[lineEnd].find('=') != std::string::npos))
        ++lineEnd;
      entries.lines.erase(entries.lines.begin() + static_cast<std::ptrdiff_t>(lineBegin),
                          entries.lines.begin() + static_cast<std::ptrdiff_t>(lineEnd));
    }
    return true;
  }
  return false;
}

std::string CarrierSettings::FilePath() { return GetInitDataPath("carrier.ini"); }
std::string ChannelSettings::FilePath() { return GetInitDataPath("channelsettings.ini"); }

std::vector<EntrySettings::DefaultField> CarrierSettings::defaults() const {
  return {
      {"CDMA BAND&=US800,USPCS,KPCS,NMT450,AWS,IMT2000", "3,CDMA BAND,US800,USPCS,KPCS,NMT450,AWS,IMT2000"},
      {"CDMA CONTROL CHANNEL=384", "0,CDMA CONTROL CHANNEL,384"},
      {"CDMA SID=80", "0,CDMA SID,80"},
      {"CDMA MCC=1", "0,CDMA MCC,1"},
      {"CDMA MNC=0", "0,CDMA MNC,0"},
      {"CDMA NID=0", "0,CDMA NID,0"},
      {"EVDO CONTROL CHANNEL=589", "0,EVDO CONTROL CHANNEL,589"},
      {"EVDO SECTOR ID$=00800580000000000000000000000000", "1,EVDO SECTOR ID,00800580000000000000000000000000"},
      {"EVDO SUBNET MASK=104", "0,EVDO SUBNET MASK,104,0,128"},
      {"EVDO MCC=310", "0,EVDO MCC,310,0,999"},
      {"EVDO COLOR CODE=64", "0,EVDO COLOR CODE,64,0,255"},
      {"EVDO PROTOCOL REVISION&=REV0,REVA", "3,EVDO PROTOCOL REVISION,REV0,REVA"},
      {"EVDO CONTROL CHANNEL DATA RATE&=R76800,R38400", "3,EVDO CONTROL CHANNEL DATA RATE,R76800,R38400"},
  };
}

std::vector<EntrySettings::DefaultField> ChannelSettings::defaults() const {
  return {
      {"MCC=262", "0,MCC,262,0,1023"},
      {"MNC=1234", "0,MNC,1234,0,16383"},
      {"BCC=1", "0,BCC,1,0,63"},
      {"LAREA=1", "0,LAREA,1,0,16383"},
      {"MAIN CARRIER CHANNEL=3600", "0,MAIN CARRIER CHANNEL,3600,0,3999"},
      {"LOW CHANNEL=3600", "0,LOW CHANNEL,3600,0,3999"},
      {"MID CHANNEL=3800", "0,MID CHANNEL,3800,0,3999"},
      {"HIGH CHANNEL=3999", "0,HIGH CHANNEL,3999,0,3999"},
      {"FREQUENCY BAND&=400MHZ,300MHZ,800MHZ,900MHZ", "3,FREQUENCY BAND,400MHZ,300MHZ,800MHZ,900MHZ"},
      {"CHANNEL OFFSET&=12.5KHZ,6.25KHZ,0KHZ,-6.25KHZ", "3,CHANNEL OFFSET,12.5KHZ,6.25KHZ,0KHZ,-6.25KHZ"},
      {"DUPLEX SPACING&=10MHZ,45MHZ", "3,DUPLEX SPACING,10MHZ,45MHZ"},
  };
}

std::string RemoveListedName(const std::string& text, const std::string& key, const std::string& name) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    const size_t at = line.find(key);
    if (at != std::string::npos) {
      std::vector<std::string> items;
      int count = 0;
      SplitString(line.substr(at + key.size()), items, ',', count);
      std::string kept;
      for (const std::string& item : items) {
        if (TrimBlanksAndTabs(item) == name) continue;
        kept += (kept.empty() ? "" : ",") + item;
      }
      line = line.substr(0, at + key.size()) + kept;
    }
    out += line;
    if (end < text.size()) out.push_back('\n');
    start = end + 1;
  }
  return out;
}
