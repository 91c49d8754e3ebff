#include "xml/XmlSettingsFile.h"

namespace {

// Depth-first, pre-order search for the first element with that base name (case-sensitive).
CXmlNodeWrapper findElement(CXmlNodeWrapper node, const std::string& name) {
  if (!node.IsValid()) return CXmlNodeWrapper();
  if (node.GetNodeType() == "element" && node.GetName() == name) return node;
  int count = node.GetChildCount();
  for (int i = 0; i < count; ++i) {
    CXmlNodeWrapper found = findElement(node.GetChild(i), name);
    if (found.IsValid()) return found;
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
