#include "TacTableScanner.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "platform/text/numtext.h"

namespace {

// A table's identity: its real path, so that two spellings of one file are one table.
std::string tableIdentity(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  return (ec ? path : real).string();
}

std::string withoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}

// The text after the first '=' or, without one, after the first comma.
std::string valueAfterSeparator(const std::string& line) {
  size_t at = line.find('=');
  if (at == std::string::npos) at = line.find(',');
  return at == std::string::npos ? std::string() : line.substr(at + 1);
}

}  // namespace

std::optional<long long> readTac(const std::string& field) {
  size_t consumed = 0;
  const double value = platform::parseDoubleC(field, &consumed);
  // An IMEI typed in full has 15 digits; anything beyond 1e18 would not fit the conversion.
  if (consumed == 0 || !std::isfinite(value) || std::fabs(value) >= 1e18) return std::nullopt;
  return static_cast<long long>(value);
}

std::string TacLine::value() const { return valueAfterSeparator(number < 0 ? withoutBlanks(text) : text); }

std::string TacLine::model() const {
  size_t comma = text.find(',');
  if (comma == std::string::npos) return std::string();
  std::string out = text.substr(comma + 1);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

TacDirective TacLine::directive() const {
  if (!hasNumber || number >= 0 || number < -9) return TacDirective::None;
  if (number == -5) return TacDirective::Comment;
  return static_cast<TacDirective>(number);
}

TacAction TacLine::action() const {
  if (directive() != TacDirective::Action) return TacAction::None;
  const std::string word = value();
  if (word == "ANT") return TacAction::Assign;
  if (word == "STD") return TacAction::Standard;
  if (word == "SUWN") return TacAction::SwitchToDelivered;
  if (word == "SUWS") return TacAction::SkipNext;
  return TacAction::None;
}

std::string tacDatabaseLabel(const std::string& fileName) {
  static const std::pair<const char*, const char*> kLabels[] = {
      {"MPN.DAT", "Nokia"},     {"MPMOT.DAT", "Motorola"}, {"MPSE.DAT", "Sony Ericsson"},   {"MPLG.DAT", "LG"},
      {"MPSAM.DAT", "Samsung"}, {"MPSI.DAT", "Siemens"},   {"MPUSER.DAT", "User Database"}, {"MPHTC.DAT", "HTC"},
      {"MPRIM.DAT", "RIM"}};
  for (const auto& [file, label] : kLabels)
    if (fileName == file) return label;
  return "Various";
}

TacTableScanner::TacTableScanner(log4cxx::LoggerPtr logger, const std::string& path) : logger_(std::move(logger)) {
  open(path);
}

void TacTableScanner::open(const std::string& path) {
  const std::filesystem::path real = platform::resolvePath(path);
  visited_.insert(tableIdentity(real));
  // Read whole: a named pipe under the table's name is never waited on.
  std::string bytes;
  open_ = platform::readWholeFile(real.string(), bytes);
  in_.clear();
  in_.str(std::move(bytes));
}

bool TacTableScanner::next(TacLine& line) {
  if (ended_ || !open_) return false;
  if (!std::getline(in_, line.text)) {
    ended_ = true;
    return false;
  }
  if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
  if (line.text.size() > kMaxLineLength) {
    ended_ = true;
    return false;
  }
  const std::optional<long long> tac = readTac(line.text.substr(0, line.text.find(',')));
  line.hasNumber = tac.has_value();
  line.number = tac.value_or(0);
  return true;
}

void TacTableScanner::skipLine() {
  if (ended_ || !open_) return;
  std::string dropped;
  std::getline(in_, dropped);
}

bool TacTableScanner::continueWith(const std::string& path) {
  if (ended_) return false;
  if (visited_.count(tableIdentity(platform::resolvePath(path))) != 0) {
    LOG4CXX_ERROR(logger_, "TAC table " << path
                                        << " is read a second time in one look-up; the look-up ends without "
                                           "a match");
    open_ = false;
    ended_ = true;
    cycled_ = true;
    return false;
  }
  open(path);
  return true;
}
