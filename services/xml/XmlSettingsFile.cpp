#include "xml/XmlSettingsFile.h"

namespace {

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

std::string XmlSettingsFile::GetValue(const std::string& key) {
  try {
    if (!document->Load(fileName)) return "";
    CXmlNodeWrapper found = findElement(document->GetDocumentElement(), key);
    return found.IsValid() ? found.GetText() : "";
  } catch (...) {
    return "";
  }
}

void XmlSettingsFile::SetValue(const std::string& key, const std::string& value) {
  try {
    if (!document->Load(fileName)) return;
    CXmlNodeWrapper found = findElement(document->GetDocumentElement(), key);
    if (found.IsValid()) found.SetText(value);
    document->Save(fileName);
  } catch (...) {
  }
}

void XmlSettingsFile::AddElement(const std::string& parent, const std::string& name, const std::string& value) {
  try {
    if (!document->Load(fileName)) return;
    CXmlNodeWrapper found = findElement(document->GetDocumentElement(), parent);
    if (found.IsValid()) found.InsertElement(0, name);
    if (!document->Save(fileName)) return;
  } catch (...) {
    return;
  }
  SetValue(name, value);
}
