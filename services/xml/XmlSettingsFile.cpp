#include "xml/XmlSettingsFile.h"

#include <log4cxx/logger.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>

#include "platform/fs/paths.h"

namespace {

// Why a settings file that is there could not be loaded: the whole-file reader's reason (too
// large, no regular file, cannot be opened) or what keeps it from being well-formed XML; "" when it
// loads or there is no file (a missing file reads as empty without a word). The document is left
// loaded when it loads.
std::string unreadable(CXmlDocumentWrapper& document, const std::string& fileName, bool& loaded) {
  loaded = document.Load(fileName);
  const platform::xml::Document read = document.Interface();
  switch (read.loadOutcome()) {
    case platform::xml::Document::LoadOutcome::Unreadable:
      return read.loadError();
    case platform::xml::Document::LoadOutcome::NotWellFormed:
      return "not well-formed XML: " + read.loadError();
    case platform::xml::Document::LoadOutcome::Loaded:
    case platform::xml::Document::LoadOutcome::NoFile:
      break;
  }
  return "";
}

// Names a settings file that is there but cannot be read in the log at ERROR: once for each state
// of the file (its size and time of change), since every read loads the file anew.
void reportUnreadable(const std::string& fileName, const std::string& why) {
  const std::string path = platform::resolvePath(fileName);
  struct stat st {};
  ::stat(path.c_str(), &st);
  using State = std::tuple<ino_t, off_t, long long, long>;
  const State state{st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
  static std::mutex mutex;
  static std::map<std::string, State> reported;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto [at, added] = reported.emplace(path, state);
    if (!added && at->second == state) return;
    at->second = state;
  }
  LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"),
                "The settings file " << path << " cannot be read (" << why
                                     << "): its settings read as empty and it is not written");
}

// Loads the file; false (the failure logged when the file is there) when it cannot be loaded.
bool loadSettings(CXmlDocumentWrapper& document, const std::string& fileName) {
  bool loaded = false;
  const std::string why = unreadable(document, fileName, loaded);
  if (!why.empty()) reportUnreadable(fileName, why);
  return loaded;
}

// Depth-first, pre-order search for the first element with that base name (case-sensitive). It
// walks by first child, next sibling and parent instead of recursing: a file may nest deeper than
// the call stack reaches.
CXmlNodeWrapper findElement(CXmlNodeWrapper node, const std::string& name) {
  for (int depth = 0; node.IsValid(); node = NextInSubtree(node, depth)) {
    if (node.GetNodeType() == "element" && node.GetName() == name) return node;
  }
  return CXmlNodeWrapper();
}

}  // namespace

XmlSettingsFile::XmlSettingsFile() : document(new CXmlDocumentWrapper()) {}
XmlSettingsFile::XmlSettingsFile(const std::string& fileName)
    : fileName(fileName), document(new CXmlDocumentWrapper()) {}
XmlSettingsFile::~XmlSettingsFile() { delete document; }

std::string XmlSettingsFile::ReadProblem() {
  try {
    bool loaded = false;
    return unreadable(*document, fileName, loaded);
  } catch (...) {
    return "";
  }
}

std::string XmlSettingsFile::GetValue(const std::string& key) {
  try {
    if (!loadSettings(*document, fileName)) return "";
    CXmlNodeWrapper found = findElement(document->GetDocumentElement(), key);
    return found.IsValid() ? found.GetText() : "";
  } catch (...) {
    return "";
  }
}

void XmlSettingsFile::SetValue(const std::string& key, const std::string& value) {
  try {
    if (!loadSettings(*document, fileName)) return;
    CXmlNodeWrapper found = findElement(document->GetDocumentElement(), key);
    if (found.IsValid()) found.SetText(value);
    document->Save(fileName);
  } catch (...) {
  }
}

void XmlSettingsFile::AddElement(const std::string& parent, const std::string& name, const std::string& value) {
  try {
    if (!loadSettings(*document, fileName)) return;
    CXmlNodeWrapper found = findElement(document->GetDocumentElement(), parent);
    if (found.IsValid()) found.InsertElement(0, name);
    if (!document->Save(fileName)) return;
  } catch (...) {
    return;
  }
  SetValue(name, value);
}
