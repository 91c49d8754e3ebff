#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/xml/xml.h"

// Thin wrappers over the XML document object model. A wrapper is valid when it holds a document,
// node or list; every node-returning operation gives a new wrapper (empty when there is no such
// node) and every text-returning operation gives "" on an empty wrapper. A node wrapper whose node
// has been taken out of the document (RemoveChild, ReplaceChild, SetText or RemoveNodes above it),
// or whose document has been loaded anew, turns empty (IsValid false); it never reaches freed nodes.

class CXmlNodeWrapper;
class CXmlNodeListWrapper;

class CXmlDocumentWrapper {
 public:
  CXmlDocumentWrapper();  // a new, empty document
  explicit CXmlDocumentWrapper(const platform::xml::Document& document);
  virtual ~CXmlDocumentWrapper();

  bool IsValid() const;
  bool Load(const std::string& path);  // synchronous; false when missing or not well-formed
  bool LoadXml(const std::string& text);
  bool Save(const std::string& path = "");  // "" means the document's own url
  CXmlNodeWrapper GetDocumentElement();
  std::string GetXml();
  std::string GetUrl();
  platform::xml::Document Clone();
  platform::xml::Document Interface();
  platform::xml::Document Detach();  // hands the document out and empties the wrapper

 private:
  platform::xml::Document document;
};

class CXmlNodeWrapper {
 public:
  CXmlNodeWrapper();
  CXmlNodeWrapper(const platform::xml::Node& node, bool autoRelease = true);
  virtual ~CXmlNodeWrapper();
  CXmlNodeWrapper(const CXmlNodeWrapper&) = default;
  CXmlNodeWrapper& operator=(const CXmlNodeWrapper&) = default;
  CXmlNodeWrapper& operator=(const platform::xml::Node& node);

  bool IsValid() const;
  std::string GetName();      // base name, without namespace prefix
  std::string GetNodeType();  // "element", "text", "attribute", ...
  std::string GetText();      // the text of the node and all its descendants
  void SetText(const std::string& text);
  std::string GetXml();
  int GetChildCount();
  CXmlNodeWrapper GetChild(int index);
  CXmlNodeWrapper SelectNode(const std::string& xpath);
  CXmlNodeListWrapper SelectNodes(const std::string& xpath);
  CXmlNodeWrapper GetParent();
  CXmlNodeWrapper GetPrevSibling();
  CXmlNodeWrapper GetNextSibling();
  platform::xml::Document GetOwnerDocument();

  std::string GetAttribute(const std::string& name);
  void SetAttribute(const std::string& name, const std::string& value);
  void SetAttribute(const std::string& name, const char* value);
  void SetAttribute(const std::string& name, int value);     // "%ld"
  void SetAttribute(const std::string& name, long value);    // "%ld"
  void SetAttribute(const std::string& name, short value);   // "%hd"
  void SetAttribute(const std::string& name, double value);  // "%f"
  void SetAttribute(const std::string& name, float value);   // "%f"
  void SetAttribute(const std::string& name, bool value);    // "True" / "False"
  int GetAttributeCount();
  std::string GetAttributeName(int index);
  std::string GetAttributeValue(int index);

  CXmlNodeWrapper InsertElement(int index, const std::string& name);
  CXmlNodeWrapper InsertClone(int index, CXmlNodeWrapper& other);
  CXmlNodeWrapper InsertBefore(CXmlNodeWrapper& refChild, const std::string& name);
  CXmlNodeWrapper InsertAfter(CXmlNodeWrapper& refChild, const std::string& name);
  CXmlNodeWrapper InsertAfter(CXmlNodeWrapper& refChild, CXmlNodeWrapper& node);
  CXmlNodeWrapper RemoveChild(CXmlNodeWrapper& node);
  void ReplaceChild(CXmlNodeWrapper& oldChild, CXmlNodeWrapper& newChild);
  // Removes every node the expression selects; a node that lies below another selected node goes
  // with that one. A node that cannot be removed is logged and skipped.
  void RemoveNodes(const std::string& xpath);

  platform::xml::Node Interface();
  platform::xml::Node Detach();

 private:
  bool autoRelease = true;  // kept for the interface; nodes are shared, so nothing is released by hand
  platform::xml::Node node;
};

// Walks a subtree in document order without recursing (a file may nest deeper than the stack
// allows): the node after `node`, where `depth` counts the levels below the walk's start node (0 at
// the start, kept by the caller). An invalid node when the subtree is done.
CXmlNodeWrapper NextInSubtree(CXmlNodeWrapper node, int& depth);

class CXmlNodeListWrapper {
 public:
  CXmlNodeListWrapper();
  explicit CXmlNodeListWrapper(const std::vector<platform::xml::Node>& nodes);
  virtual ~CXmlNodeListWrapper();

  bool IsValid() const;
  int GetCount();
  CXmlNodeWrapper GetItem(int index);
  CXmlNodeWrapper Next();  // the list's own iteration; empty after the last node
  void Reset();
  // A new document "<NodeList>...</NodeList>" holding a deep copy of every node in list order.
  platform::xml::Document AsDocument();

 private:
  std::optional<std::vector<platform::xml::Node>> list;
  size_t position = 0;
};
