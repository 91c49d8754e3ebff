#include "signaturetable.h"

#include <stdexcept>

namespace t790sim {

SignatureTable::SignatureTable(const std::string& prefix, const std::vector<std::string>& rows) {
  for (const std::string& text : rows) {
    if (text.rfind("Install:", 0) == 0) {
      std::string name = prefix + "Install_" + text.substr(8) + "_HandlerCallback";
      signatures_.push_back({name, name, "ii", ""});
      continue;
    }
    size_t blank = text.find(' ');
    if (blank == std::string::npos) {
      signatures_.push_back({prefix + text, "", "", ""});
      continue;
    }
    size_t arrow = text.find('>');
    if (arrow == std::string::npos || arrow < blank) throw std::invalid_argument("bad signature row " + text);
    std::string name = prefix + text.substr(0, blank);
    signatures_.push_back({name, name, text.substr(blank + 1, arrow - blank - 1), text.substr(arrow + 1)});
  }
}

const ExportSignature& SignatureTable::of(const std::string& exportName) const {
  for (const ExportSignature& s : signatures_) {
    if (s.exportName == exportName) return s;
  }
  throw std::out_of_range("no signature for " + exportName);
}

void SignatureTable::scriptAll(T790Server& server, int32_t code) const {
  for (const ExportSignature& s : signatures_) {
    if (s.wireName.empty()) continue;
    std::vector<Value> outs;
    for (char kind : s.outs) outs.push_back(sampleOf(kind, 0));
    server.onCall(s.wireName, static_cast<int>(s.args.size()), Reply::result(code, outs));
  }
}

void SignatureTable::script(T790Server& server, const std::string& exportName, int32_t code,
                            const std::vector<Value>& outs) const {
  const ExportSignature& s = of(exportName);
  server.onCall(s.wireName, static_cast<int>(s.args.size()), Reply::result(code, outs));
}

Value sampleOf(char kind, double number, int count) {
  switch (kind) {
    case 'i':
      return Value::int32(static_cast<int64_t>(number));
    case 'f':
      return Value::float32(static_cast<float>(number));
    case 'd':
      return Value::float64(number);
    case 'B': {
      std::vector<int64_t> bytes;
      for (int i = 0; i < count; ++i) bytes.push_back((static_cast<int64_t>(number) + i) & 0x7f);
      return Value::integerArray(1, bytes);
    }
    case 'D': {
      std::vector<double> reals;
      for (int i = 0; i < count; ++i) reals.push_back(number + i);
      return Value::doubleArray(reals);
    }
    default:
      return Value::str(std::string(static_cast<size_t>(count), 'x'));
  }
}

}  // namespace t790sim
