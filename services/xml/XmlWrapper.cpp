#include "xml/XmlWrapper.h"

#include <log4cxx/logger.h>

#include "platform/text/numtext.h"

using platform::xml::Document;
using platform::xml::Node;

// ---- CXmlDocumentWrapper ----

CXmlDocumentWrapper::CXmlDocumentWrapper() = default;
CXmlDocumentWrapper::CXmlDocumentWrapper(const Document& document) : document(document) {}
CXmlDocumentWrapper::~CXmlDocumentWrapper() = default;

bool CXmlDocumentWrapper::IsValid() const { return document.valid(); }
bool CXmlDocumentWrapper::Load(const std::string& path) { return document.load(path); }
bool CXmlDocumentWrapper::LoadXml(const std::string& text) { return document.loadText(text); }
bool CXmlDocumentWrapper::Save(const std::string& path) {
  try {
    return document.save(path);
  } catch (...) {
    return false;
  }
}
CXmlNodeWrapper CXmlDocumentWrapper::GetDocumentElement() { return CXmlNodeWrapper(document.documentElement()); }
std::string CXmlDocumentWrapper::GetXml() { return document.xml(); }
std::string CXmlDocumentWrapper::GetUrl() { return document.url(); }
Document CXmlDocumentWrapper::Clone() { return document.valid() ? document.clone() : Document::none(); }
Document CXmlDocumentWrapper::Interface() { return document; }
Document CXmlDocumentWrapper::Detach() {
  Document out = document;
  document = Document::none();
  return out;
}

// ---- CXmlNodeWrapper ----

CXmlNodeWrapper::CXmlNodeWrapper() = default;
CXmlNodeWrapper::CXmlNodeWrapper(const Node& node, bool autoRelease) : autoRelease(autoRelease), node(node) {}
CXmlNodeWrapper::~CXmlNodeWrapper() = default;
CXmlNodeWrapper& CXmlNodeWrapper::operator=(const Node& other) {
  node = other;
  return *this;
}

bool CXmlNodeWrapper::IsValid() const { return node.valid(); }
std::string CXmlNodeWrapper::GetName() { return node.baseName(); }
std::string CXmlNodeWrapper::GetNodeType() { return node.typeText(); }
std::string CXmlNodeWrapper::GetText() { return node.text(); }
void CXmlNodeWrapper::SetText(const std::string& text) { node.setText(text); }
std::string CXmlNodeWrapper::GetXml() { return node.xml(); }
int CXmlNodeWrapper::GetChildCount() { return node.childCount(); }
CXmlNodeWrapper CXmlNodeWrapper::GetChild(int index) { return CXmlNodeWrapper(node.child(index)); }
CXmlNodeWrapper CXmlNodeWrapper::SelectNode(const std::string& xpath) {
  return CXmlNodeWrapper(node.selectNode(xpath));
}

CXmlNodeListWrapper CXmlNodeWrapper::SelectNodes(const std::string& xpath) {
  if (!node.valid()) return CXmlNodeListWrapper();
  std::string error;
  std::vector<Node> nodes = node.selectNodes(xpath, &error);
  return error.empty() ? CXmlNodeListWrapper(nodes) : CXmlNodeListWrapper();
}

CXmlNodeWrapper CXmlNodeWrapper::GetParent() { return CXmlNodeWrapper(node.parent()); }
CXmlNodeWrapper CXmlNodeWrapper::GetPrevSibling() { return CXmlNodeWrapper(node.previousSibling()); }
CXmlNodeWrapper CXmlNodeWrapper::GetNextSibling() { return CXmlNodeWrapper(node.nextSibling()); }
Document CXmlNodeWrapper::GetOwnerDocument() { return node.ownerDocument(); }

std::string CXmlNodeWrapper::GetAttribute(const std::string& name) { return node.attribute(name); }
void CXmlNodeWrapper::SetAttribute(const std::string& name, const std::string& value) {
  node.setAttribute(name, value);
}
void CXmlNodeWrapper::SetAttribute(const std::string& name, const char* value) {
  node.setAttribute(name, value ? value : "");
}
void CXmlNodeWrapper::SetAttribute(const std::string& name, int value) {
  node.setAttribute(name, platform::formatC("%ld", static_cast<long>(value)));
}
void CXmlNodeWrapper::SetAttribute(const std::string& name, long value) {
  node.setAttribute(name, platform::formatC("%ld", value));
}
void CXmlNodeWrapper::SetAttribute(const std::string& name, short value) {
  node.setAttribute(name, platform::formatC("%hd", value));
}
void CXmlNodeWrapper::SetAttribute(const std::string& name, double value) {
  node.setAttribute(name, platform::formatC("%f", value));
}
void CXmlNodeWrapper::SetAttribute(const std::string& name, float value) {
  node.setAttribute(name, platform::formatC("%f", static_cast<double>(value)));
}
void CXmlNodeWrapper::SetAttribute(const std::string& name, bool value) {
  node.setAttribute(name, value ? "True" : "False");
}
int CXmlNodeWrapper::GetAttributeCount() { return node.attributeCount(); }
std::string CXmlNodeWrapper::GetAttributeName(int index) { return node.attributeName(index); }
std::string CXmlNodeWrapper::GetAttributeValue(int index) { return node.attributeValue(index); }

CXmlNodeWrapper CXmlNodeWrapper::InsertElement(int index, const std::string& name) {
  return CXmlNodeWrapper(node.insertElement(index, name));
}
CXmlNodeWrapper CXmlNodeWrapper::InsertClone(int index, CXmlNodeWrapper& other) {
  return CXmlNodeWrapper(node.insertCopy(index, other.node));
}
CXmlNodeWrapper CXmlNodeWrapper::InsertBefore(CXmlNodeWrapper& refChild, const std::string& name) {
  return CXmlNodeWrapper(node.insertElementBefore(refChild.node, name));
}
CXmlNodeWrapper CXmlNodeWrapper::InsertAfter(CXmlNodeWrapper& refChild, const std::string& name) {
  return CXmlNodeWrapper(node.insertElementAfter(refChild.node, name));
}
CXmlNodeWrapper CXmlNodeWrapper::InsertAfter(CXmlNodeWrapper& refChild, CXmlNodeWrapper& other) {
  return CXmlNodeWrapper(node.insertCopyAfter(refChild.node, other.node));
}
CXmlNodeWrapper CXmlNodeWrapper::RemoveChild(CXmlNodeWrapper& child) {
  return CXmlNodeWrapper(node.removeChild(child.node));
}
void CXmlNodeWrapper::ReplaceChild(CXmlNodeWrapper& oldChild, CXmlNodeWrapper& newChild) {
  node.replaceChild(oldChild.node, newChild.node);
}

void CXmlNodeWrapper::RemoveNodes(const std::string& xpath) {
  // A node below another selected node leaves with it: removing it on its own would remove it twice.
  for (Node& found : platform::xml::outermostNodes(node.selectNodes(xpath))) {
    Node parent = found.parent();
    if (!parent.valid() || !parent.removeChild(found).valid()) {
      LOG4CXX_ERROR(log4cxx::Logger::getLogger("Menue"), "Cannot remove XML node " << found.name());
    }
  }
}

Node CXmlNodeWrapper::Interface() { return node; }
Node CXmlNodeWrapper::Detach() {
  Node out = node;
  node = Node();
  return out;
}

// ---- CXmlNodeListWrapper ----

CXmlNodeListWrapper::CXmlNodeListWrapper() = default;
CXmlNodeListWrapper::CXmlNodeListWrapper(const std::vector<Node>& nodes) : list(nodes) {}
CXmlNodeListWrapper::~CXmlNodeListWrapper() = default;

bool CXmlNodeListWrapper::IsValid() const { return list.has_value(); }
int CXmlNodeListWrapper::GetCount() { return list ? static_cast<int>(list->size()) : 0; }
CXmlNodeWrapper CXmlNodeListWrapper::GetItem(int index) {
  if (!list || index < 0 || static_cast<size_t>(index) >= list->size()) return CXmlNodeWrapper();
  return CXmlNodeWrapper((*list)[index]);
}
CXmlNodeWrapper CXmlNodeListWrapper::Next() {
  if (!list || position >= list->size()) return CXmlNodeWrapper();
  return CXmlNodeWrapper((*list)[position++]);
}
void CXmlNodeListWrapper::Reset() { position = 0; }

Document CXmlNodeListWrapper::AsDocument() {
  Document doc;
  doc.loadText("<NodeList></NodeList>");
  Node root = doc.documentElement();
  if (list) {
    for (const Node& n : *list) root.insertCopy(root.childCount(), n);
  }
  return doc;
}

CXmlNodeWrapper NextInSubtree(CXmlNodeWrapper node, int& depth) {
  CXmlNodeWrapper next = node.GetChild(0);
  if (next.IsValid()) {
    ++depth;
    return next;
  }
  for (; depth > 0; --depth, node = node.GetParent()) {
    next = node.GetNextSibling();
    if (next.IsValid()) return next;
  }
  return CXmlNodeWrapper();
}
