#pragma once
#include <memory>
#include <string>
#include <vector>

// A small document object model over the XML parser: the operations the settings files and their
// wrappers need. Nodes share their document, so a node keeps its document alive. Text is kept as the
// bytes it was read as (no code-page conversion).
//
// Node handles stay safe when nodes go away: a handle to a node that is taken out of its document
// (removeChild, replaceChild, setText on its parent or an ancestor: the node with everything below
// it), or to any node of a document that is loaded anew (load, loadText, even when the load fails),
// becomes empty from then on: valid() is false and every operation gives an empty result. It never
// reaches the freed node. Handles to nodes that stay in the document keep working. A document and
// its node handles are used by one thread at a time (making a handle records it in the document).
namespace platform::xml {

struct DocumentState;
struct NodeLife;
class Document;

// A node of a document (element, text, comment, ...) or an attribute. A default-constructed node
// is empty (not valid); every operation on an empty node gives an empty result.
class Node {
 public:
  Node();
  ~Node();
  Node(const Node&);
  Node& operator=(const Node&);

  bool valid() const;
  bool operator==(const Node& other) const;

  // "element", "text", "cdatasection", "comment", "processinginstruction", "document", "attribute".
  std::string typeText() const;
  std::string name() const;      // qualified name ("x:a")
  std::string baseName() const;  // name without namespace prefix ("a")
  // The text of the node and all its descendants joined; writing replaces every child by one
  // text node (for an attribute: its value).
  std::string text() const;
  void setText(const std::string& text);
  std::string xml() const;  // the node serialised without formatting

  int childCount() const;
  Node child(int index) const;
  Node parent() const;
  Node previousSibling() const;
  Node nextSibling() const;
  Document ownerDocument() const;

  int attributeCount() const;
  std::string attributeName(int index) const;
  std::string attributeValue(int index) const;
  Node attributeNode(int index) const;
  // The value of the named attribute; found (optional) tells whether it exists.
  std::string attribute(const std::string& name, bool* found = nullptr) const;
  // Creates or replaces the attribute; false when the node is no element.
  bool setAttribute(const std::string& name, const std::string& value);

  // A new element inserted before the child at index, or appended when there is none there.
  Node insertElement(int index, const std::string& name);
  // A deep copy of other (from any document) inserted as insertElement places it.
  Node insertCopy(int index, const Node& other);
  // A new element, or a deep copy of a node, placed before / after one of this node's children.
  Node insertElementBefore(const Node& reference, const std::string& name);
  Node insertElementAfter(const Node& reference, const std::string& name);
  Node insertCopyAfter(const Node& reference, const Node& other);
  // Takes a child out of the document. The result is a detached copy of it, in a document of its own;
  // handles to the child and to the nodes below it become empty.
  Node removeChild(const Node& child);
  // Puts replacement where oldChild stands (moved when it stands in this document, else a copy) and
  // takes oldChild out; the result is the inserted node.
  Node replaceChild(const Node& oldChild, const Node& replacement);

  // XPath 1.0 with this node as context. An expression that does not compile sets error (optional)
  // and gives nothing.
  std::vector<Node> selectNodes(const std::string& xpath, std::string* error = nullptr) const;
  Node selectNode(const std::string& xpath, std::string* error = nullptr) const;

 private:
  friend class Document;
  friend struct NodeAccess;
  std::shared_ptr<DocumentState> doc_;
  std::shared_ptr<NodeLife> life_;  // ends when the node leaves the document
  void* node_ = nullptr;            // the parser's node
  void* attr_ = nullptr;            // the parser's attribute, for attribute nodes
};

// The nodes of the list that do not lie below another node of the list (an attribute lies below
// its element), in list order: what remains to be taken out when every node of the list goes.
std::vector<Node> outermostNodes(const std::vector<Node>& nodes);

// A document. Copies share the same document (like reference-counted interface pointers).
class Document {
 public:
  Document();              // a new, empty document
  static Document none();  // holds no document (not valid)
  ~Document();
  Document(const Document&);
  Document& operator=(const Document&);

  bool valid() const;
  // Replace the content with a file / a text; false (content emptied) when missing, when the
  // whole-file reader does not read the file (platform/profile/atomicfile.h: no regular file, too
  // large, cannot be opened) or when the text is not well-formed: what the raw text's check finds
  // (wellformed.h: a control character, an undeclared entity, an attribute given twice, a
  // declaration of the document type that is not well-formed, ...), a parse error, no document
  // element or a second one, text (other than white space) before or after it. The XML
  // declaration, comments, processing instructions, a document type declaration and white space
  // around the document element are allowed.
  bool load(const std::string& path);
  bool loadText(const std::string& text);
  // Why the last load or loadText failed: "no file <path>"; the reader's reason, which does not
  // name the file ("it holds more than the 256 MiB ...", "it is a folder, not a regular file", "it
  // cannot be opened: " and the system's text); what is not well-formed with its byte offset, "a
  // second document element <z>", "text after the document element". "" after a success.
  std::string loadError() const;
  enum class LoadOutcome { Loaded, NoFile, Unreadable, NotWellFormed };
  // What the last load or loadText came to (a document that was never loaded: Loaded; none():
  // NoFile): no path or nothing at it, a file the reader does not read, or a text that is not a
  // well-formed document.
  LoadOutcome loadOutcome() const;
  // Writes the document through writeFileAtomically (a temporary file beside path renamed over
  // it), so a reader never sees half a file and a failed write leaves the old file whole. An empty
  // path means the path the document was loaded from or last saved to. False when the folder is
  // missing or the file cannot be written.
  bool save(const std::string& path = "");
  // Serialised as save writes it: indented by tabs down to the 64th level, each element deeper
  // down on one line without indentation.
  std::string xml() const;
  std::string url() const;  // the path of the last load or save; "" for none
  Node documentElement() const;
  Node documentNode() const;  // the document itself, parent of the document element
  Document clone() const;     // a deep copy, independent of this one

 private:
  friend class Node;
  friend struct NodeAccess;
  explicit Document(std::shared_ptr<DocumentState> state);
  // Parses text as the content; on success url becomes the document's url.
  bool loadParsed(const std::string& text, const std::string& url);
  std::shared_ptr<DocumentState> state_;
};

}  // namespace platform::xml
