#include "platform/xml/xml.h"

#include <cerrno>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "platform/xml/wellformed.h"

namespace platform::xml {

// Whether the node or attribute a handle was made for is still in its document. Every handle to
// one node shares one record; a node that leaves the document ends its record, so its handles
// turn empty instead of reaching the freed node.
struct NodeLife {
  bool alive = true;
};

struct DocumentState {
  pugi::xml_document doc;
  std::string url;
  std::string loadError;
  Document::LoadOutcome loadOutcome = Document::LoadOutcome::Loaded;
  // The records of the nodes and attributes handles were made for, by the parser's object.
  std::unordered_map<const void*, std::weak_ptr<NodeLife>> lives;

  std::shared_ptr<NodeLife> lifeOf(const void* object) {
    std::weak_ptr<NodeLife>& slot = lives[object];
    std::shared_ptr<NodeLife> life = slot.lock();
    if (!life) {
      life = std::make_shared<NodeLife>();
      slot = life;
    }
    return life;
  }

  void endLife(const void* object) {
    auto it = lives.find(object);
    if (it == lives.end()) return;
    if (std::shared_ptr<NodeLife> life = it->second.lock()) life->alive = false;
    lives.erase(it);
  }

  // Before the whole content goes (load, reset).
  void endAllLives() {
    for (auto& entry : lives)
      if (std::shared_ptr<NodeLife> life = entry.second.lock()) life->alive = false;
    lives.clear();
  }

  // Takes a node with everything below it out of the document. Leaves go first, one at a time, so
  // neither this nor the parser's own clean-up recurses as deep as the tree.
  void destroy(pugi::xml_node top) {
    pugi::xml_node n = top;
    for (;;) {
      while (n.first_child()) n = n.first_child();
      pugi::xml_node parent = n.parent();
      if (!lives.empty()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) endLife(a.internal_object());
        endLife(n.internal_object());
      }
      parent.remove_child(n);
      if (n == top) return;
      n = parent;
    }
  }
};

// Bytes are kept as they are: files in the Windows code page read and write back unchanged.
// Parsed as a fragment so that text outside the document element is kept as a node (a document
// parse skips it unseen) and wellFormed can refuse it.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;
constexpr unsigned kSaveFlags = pugi::format_default | pugi::format_no_declaration;

// Elements deeper than this are written without indentation: indenting every level makes a file
// nested thousands deep grow with the square of its depth on each save.
constexpr unsigned kIndentedLevels = 64;

// Whether the text is a well-formed document, parsed into doc when it is: nothing the raw text's
// check finds (wellFormednessFault), no parse error and, outside the one document element,
// nothing but the declaration, processing instructions, comments and white space (a document type
// declaration is parsed but not kept). why tells what is wrong ("" when nothing).
bool parseWellFormed(pugi::xml_document& doc, const std::string& text, std::string& why) {
  why = wellFormednessFault(text);
  if (!why.empty()) return false;
  const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  if (!result) {
    why = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    return false;
  }
  int elements = 0;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) {
      if (++elements > 1) {
        why = "a second document element <" + std::string(n.name()) + ">";
        return false;
      }
    } else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      why = std::string("text ") + (elements == 0 ? "before" : "after") + " the document element";
      return false;
    }
  }
  if (elements == 0) {
    why = "no document element";
    return false;
  }
  return true;
}

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// The elements at depth kIndentedLevels (the document element at 0) that have children, in
// document order.
std::vector<pugi::xml_node> deepElements(const pugi::xml_document& doc) {
  std::vector<pugi::xml_node> found;
  pugi::xml_node n = doc.first_child();
  unsigned depth = 0;
  while (n) {
    if (n.type() == pugi::node_element && n.first_child()) {
      if (depth < kIndentedLevels) {
        n = n.first_child();
        ++depth;
        continue;
      }
      found.push_back(n);
    }
    while (!n.next_sibling()) {
      n = n.parent();
      if (n == doc) return found;
      --depth;
    }
    n = n.next_sibling();
  }
  return found;
}

// Writes the document to out indented down to kIndentedLevels, each of the deep elements (those
// of deepElements) on one line in raw form: each is moved aside for the indented pass, a childless
// marker element standing in its place, and its raw text then takes the marker's place. The
// document is back as it was when this returns. False (out unspecified) when the marker's text
// also occurs elsewhere in the output (in a comment, say).
bool writeDeepRaw(pugi::xml_document& doc, const std::vector<pugi::xml_node>& deep, std::string& out) {
  // A name no parsed document holds (a control character cannot start a name).
  static const char* const kMarkerName =
      "\x01"
      "deep";
  static const std::string kMarkerTag = std::string("<") + kMarkerName + " />";

  struct Aside {
    pugi::xml_document& doc;
    pugi::xml_node holder;
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> moved;  // marker, element
    ~Aside() {
      for (auto& [marker, element] : moved) {
        pugi::xml_node parent = marker.parent();
        parent.insert_move_before(element, marker);
        parent.remove_child(marker);
      }
      doc.remove_child(holder);
    }
  } aside{doc, doc.append_child(pugi::node_element), {}};
  if (!aside.holder) return false;
  aside.moved.reserve(deep.size());
  for (pugi::xml_node element : deep) {
    pugi::xml_node marker = element.parent().insert_child_before(pugi::node_element, element);
    if (!marker) return false;
    aside.moved.emplace_back(marker, element);
    if (!marker.set_name(kMarkerName) || !aside.holder.append_move(element)) return false;
  }

  std::string shallow;
  StringWriter shallowWriter(shallow);
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
    if (c != aside.holder) c.print(shallowWriter, "\t", kSaveFlags, pugi::encoding_utf8, 0);

  std::vector<size_t> places;
  for (size_t at = shallow.find(kMarkerTag); at != std::string::npos; at = shallow.find(kMarkerTag, at + 1))
    places.push_back(at);
  if (places.size() != deep.size()) return false;
  StringWriter writer(out);
  size_t from = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    out.append(shallow, from, places[i] - from);
    aside.moved[i].second.print(writer, "", kSaveFlags | pugi::format_raw, pugi::encoding_utf8, 0);
    from = places[i] + kMarkerTag.size();
  }
  out.append(shallow, from);
  return true;
}

std::string serialise(pugi::xml_document& doc) {
  std::string out;
  const std::vector<pugi::xml_node> deep = deepElements(doc);
  if (!deep.empty() && writeDeepRaw(doc, deep, out)) return out;
  out.clear();
  StringWriter writer(out);
  doc.save(writer, "\t", kSaveFlags, pugi::encoding_utf8);
  return out;
}

struct NodeAccess {
  static pugi::xml_node node(const Node& n) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(n.node_)); }
  static pugi::xml_attribute attr(const Node& n) {
    return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(n.attr_));
  }
  static Node make(const std::shared_ptr<DocumentState>& doc, pugi::xml_node node,
                   pugi::xml_attribute attr = pugi::xml_attribute()) {
    Node n;
    if (!doc || (!node && !attr)) return n;
    n.doc_ = doc;
    n.node_ = node.internal_object();
    n.attr_ = attr.internal_object();
    n.life_ = doc->lifeOf(object(n));
    return n;
  }
  static const std::shared_ptr<DocumentState>& state(const Node& n) { return n.doc_; }
  // What identifies the node in its document: the attribute, else the node.
  static const void* object(const Node& n) { return n.attr_ ? n.attr_ : n.node_; }
  static const std::shared_ptr<DocumentState>& state(const Document& d) { return d.state_; }
};

namespace {

pugi::xml_node element(const Node& n) {
  if (!n.valid() || NodeAccess::attr(n)) return pugi::xml_node();
  return NodeAccess::node(n);
}

// The texts below node in document order, through elements only. Walked without recursion: a
// file may nest deeper than the call stack reaches.
void appendText(pugi::xml_node node, std::string& out) {
  pugi::xml_node c = node.first_child();
  while (c) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      out += c.value();
    } else if (c.type() == pugi::node_element && c.first_child()) {
      c = c.first_child();
      continue;
    }
    while (!c.next_sibling()) {
      c = c.parent();
      if (c == node) return;
    }
    c = c.next_sibling();
  }
}

pugi::xml_node childAt(pugi::xml_node parent, int index) {
  if (index < 0) return pugi::xml_node();
  pugi::xml_node c = parent.first_child();
  for (int i = 0; c && i < index; ++i) c = c.next_sibling();
  return c;
}

pugi::xml_attribute attributeAt(pugi::xml_node node, int index) {
  if (index < 0) return pugi::xml_attribute();
  pugi::xml_attribute a = node.first_attribute();
  for (int i = 0; a && i < index; ++i) a = a.next_attribute();
  return a;
}

// Whether a node of another node's document may be moved instead of copied.
bool sameDocumentAttached(const Node& a, const Node& b) {
  return NodeAccess::state(a) == NodeAccess::state(b) && element(b) && element(b).parent();
}

}  // namespace

// ---- Node ----

Node::Node() = default;
Node::~Node() = default;
Node::Node(const Node&) = default;
Node& Node::operator=(const Node&) = default;

bool Node::valid() const { return doc_ && life_ && life_->alive; }

// One record per node while it lives: handles made later for a new node at a freed node's address
// get a record of their own.
bool Node::operator==(const Node& other) const { return doc_ == other.doc_ && life_ == other.life_; }

std::string Node::typeText() const {
  if (!valid()) return "";
  if (attr_) return "attribute";
  switch (NodeAccess::node(*this).type()) {
    case pugi::node_element:
      return "element";
    case pugi::node_pcdata:
      return "text";
    case pugi::node_cdata:
      return "cdatasection";
    case pugi::node_comment:
      return "comment";
    case pugi::node_pi:
    case pugi::node_declaration:
      return "processinginstruction";
    case pugi::node_doctype:
      return "documenttype";
    case pugi::node_document:
      return "document";
    default:
      return "";
  }
}

std::string Node::name() const {
  if (!valid()) return "";
  if (attr_) return NodeAccess::attr(*this).name();
  pugi::xml_node n = NodeAccess::node(*this);
  switch (n.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    case pugi::node_document:
      return "#document";
    default:
      return n.name();
  }
}

std::string Node::baseName() const {
  std::string full = name();
  if (!full.empty() && full[0] == '#') return "";
  size_t colon = full.find(':');
  return colon == std::string::npos ? full : full.substr(colon + 1);
}

std::string Node::text() const {
  if (!valid()) return "";
  if (attr_) return NodeAccess::attr(*this).value();
  pugi::xml_node n = NodeAccess::node(*this);
  if (n.type() == pugi::node_element || n.type() == pugi::node_document) {
    std::string out;
    appendText(n, out);
    return out;
  }
  return n.value();
}

void Node::setText(const std::string& text) {
  if (!valid()) return;
  if (attr_) {
    NodeAccess::attr(*this).set_value(text.c_str());
    return;
  }
  pugi::xml_node n = NodeAccess::node(*this);
  if (n.type() != pugi::node_element) {
    n.set_value(text.c_str());
    return;
  }
  while (n.first_child()) doc_->destroy(n.first_child());
  if (!text.empty()) n.append_child(pugi::node_pcdata).set_value(text.c_str());
}

std::string Node::xml() const {
  if (!valid()) return "";
  if (attr_) {
    pugi::xml_attribute a = NodeAccess::attr(*this);
    std::ostringstream out;
    pugi::xml_document tmp;
    tmp.append_child("a").append_attribute(a.name()).set_value(a.value());
    tmp.first_child().print(out, "", pugi::format_raw);
    std::string s = out.str();  // <a name="value"/>
    return s.size() > 5 ? s.substr(3, s.size() - 5) : s;
  }
  std::ostringstream out;
  NodeAccess::node(*this).print(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

int Node::childCount() const {
  pugi::xml_node n = element(*this);
  int count = 0;
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) ++count;
  return count;
}

Node Node::child(int index) const { return NodeAccess::make(doc_, childAt(element(*this), index)); }
Node Node::parent() const { return attr_ ? Node() : NodeAccess::make(doc_, element(*this).parent()); }
Node Node::previousSibling() const { return NodeAccess::make(doc_, element(*this).previous_sibling()); }
Node Node::nextSibling() const { return NodeAccess::make(doc_, element(*this).next_sibling()); }
Document Node::ownerDocument() const { return doc_ ? Document(doc_) : Document(std::shared_ptr<DocumentState>()); }

int Node::attributeCount() const {
  int count = 0;
  for (pugi::xml_attribute a = element(*this).first_attribute(); a; a = a.next_attribute()) ++count;
  return count;
}

std::string Node::attributeName(int index) const { return attributeAt(element(*this), index).name(); }
std::string Node::attributeValue(int index) const { return attributeAt(element(*this), index).value(); }

Node Node::attributeNode(int index) const {
  pugi::xml_node n = element(*this);
  return NodeAccess::make(doc_, n, attributeAt(n, index));
}

std::string Node::attribute(const std::string& name, bool* found) const {
  pugi::xml_attribute a = element(*this).attribute(name.c_str());
  if (found) *found = static_cast<bool>(a);
  return a.value();
}

bool Node::setAttribute(const std::string& name, const std::string& value) {
  pugi::xml_node n = element(*this);
  if (n.type() != pugi::node_element) return false;
  pugi::xml_attribute a = n.attribute(name.c_str());
  if (!a) a = n.append_attribute(name.c_str());
  return a.set_value(value.c_str());
}

Node Node::insertElement(int index, const std::string& name) {
  pugi::xml_node n = element(*this);
  if (!n) return Node();
  pugi::xml_node at = childAt(n, index);
  return NodeAccess::make(doc_, at ? n.insert_child_before(name.c_str(), at) : n.append_child(name.c_str()));
}

Node Node::insertCopy(int index, const Node& other) {
  pugi::xml_node n = element(*this), proto = element(other);
  if (!n || !proto) return Node();
  pugi::xml_node at = childAt(n, index);
  return NodeAccess::make(doc_, at ? n.insert_copy_before(proto, at) : n.append_copy(proto));
}

Node Node::insertElementBefore(const Node& reference, const std::string& name) {
  pugi::xml_node n = element(*this), ref = element(reference);
  if (!n || !ref || ref.parent() != n) return Node();
  return NodeAccess::make(doc_, n.insert_child_before(name.c_str(), ref));
}

Node Node::insertElementAfter(const Node& reference, const std::string& name) {
  pugi::xml_node n = element(*this), ref = element(reference);
  if (!n || !ref || ref.parent() != n) return Node();
  return NodeAccess::make(doc_, n.insert_child_after(name.c_str(), ref));
}

Node Node::insertCopyAfter(const Node& reference, const Node& other) {
  pugi::xml_node n = element(*this), ref = element(reference), proto = element(other);
  if (!n || !ref || !proto || ref.parent() != n) return Node();
  // A node of this document that already stands in it moves; any other node is copied in.
  if (sameDocumentAttached(*this, other)) return NodeAccess::make(doc_, n.insert_move_after(proto, ref));
  return NodeAccess::make(doc_, n.insert_copy_after(proto, ref));
}

Node Node::removeChild(const Node& child) {
  pugi::xml_node n = element(*this), c = element(child);
  if (!n || !c || c.parent() != n) return Node();
  auto detached = std::make_shared<DocumentState>();
  pugi::xml_node copy = detached->doc.append_copy(c);
  doc_->destroy(c);
  return NodeAccess::make(detached, copy);
}

Node Node::replaceChild(const Node& oldChild, const Node& replacement) {
  pugi::xml_node n = element(*this), old = element(oldChild), proto = element(replacement);
  if (!n || !old || !proto || old.parent() != n || old == proto) return Node();
  pugi::xml_node placed =
      sameDocumentAttached(*this, replacement) ? n.insert_move_before(proto, old) : n.insert_copy_before(proto, old);
  if (!placed) return Node();
  doc_->destroy(old);
  return NodeAccess::make(doc_, placed);
}

std::vector<Node> Node::selectNodes(const std::string& xpath, std::string* error) const {
  std::vector<Node> result;
  pugi::xml_node n = element(*this);
  if (!n) return result;
  try {
    pugi::xpath_query query(xpath.c_str());
    pugi::xpath_node_set set = query.evaluate_node_set(n);
    for (const pugi::xpath_node& x : set) {
      result.push_back(x.attribute() ? NodeAccess::make(doc_, x.parent(), x.attribute())
                                     : NodeAccess::make(doc_, x.node()));
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    result.clear();
  }
  return result;
}

Node Node::selectNode(const std::string& xpath, std::string* error) const {
  std::vector<Node> all = selectNodes(xpath, error);
  return all.empty() ? Node() : all.front();
}

std::vector<Node> outermostNodes(const std::vector<Node>& nodes) {
  std::unordered_set<const void*> listed;
  for (const Node& n : nodes)
    if (n.valid()) listed.insert(NodeAccess::object(n));
  std::vector<Node> out;
  for (const Node& n : nodes) {
    bool below = false;
    if (n.valid()) {
      pugi::xml_node up = NodeAccess::attr(n) ? NodeAccess::node(n) : NodeAccess::node(n).parent();
      for (; up && !below; up = up.parent()) below = listed.count(up.internal_object()) != 0;
    }
    if (!below) out.push_back(n);
  }
  return out;
}

// ---- Document ----

Document::Document() : state_(std::make_shared<DocumentState>()) {}
Document::Document(std::shared_ptr<DocumentState> state) : state_(std::move(state)) {}
Document Document::none() { return Document(std::shared_ptr<DocumentState>()); }
Document::~Document() = default;
Document::Document(const Document&) = default;
Document& Document::operator=(const Document&) = default;

bool Document::valid() const { return static_cast<bool>(state_); }

bool Document::load(const std::string& path) {
  if (!state_) return false;
  state_->endAllLives();
  const std::string resolved = path.empty() ? std::string() : resolvePath(path);
  std::string text;
  errno = 0;
  if (path.empty() || !readWholeFile(resolved, text)) {
    state_->doc.reset();
    const bool missing = path.empty() || errno == ENOENT;
    state_->loadOutcome = missing ? LoadOutcome::NoFile : LoadOutcome::Unreadable;
    state_->loadError = path.empty() ? "no file named" : missing ? "no file " + resolved : lastReadReason();
    return false;
  }
  return loadParsed(text, resolved);
}

bool Document::loadText(const std::string& text) {
  if (!state_) return false;
  state_->endAllLives();
  return loadParsed(text, state_->url);
}

bool Document::loadParsed(const std::string& text, const std::string& url) {
  if (!parseWellFormed(state_->doc, text, state_->loadError)) {
    state_->doc.reset();
    state_->loadOutcome = LoadOutcome::NotWellFormed;
    return false;
  }
  state_->loadOutcome = LoadOutcome::Loaded;
  state_->url = url;
  return true;
}

std::string Document::loadError() const { return state_ ? state_->loadError : "no document"; }
Document::LoadOutcome Document::loadOutcome() const { return state_ ? state_->loadOutcome : LoadOutcome::NoFile; }

bool Document::save(const std::string& path) {
  if (!state_) return false;
  std::string target = path.empty() ? state_->url : resolvePath(path);
  if (target.empty()) return false;
  return writeFileAtomically(target, xml());
}

std::string Document::xml() const {
  if (!state_) return "";
  return serialise(state_->doc);
}

std::string Document::url() const { return state_ ? state_->url : ""; }

Node Document::documentElement() const {
  return state_ ? NodeAccess::make(state_, state_->doc.document_element()) : Node();
}

Node Document::documentNode() const { return state_ ? NodeAccess::make(state_, state_->doc) : Node(); }

Document Document::clone() const {
  Document copy;
  if (!state_) return Document(std::shared_ptr<DocumentState>());
  for (pugi::xml_node c = state_->doc.first_child(); c; c = c.next_sibling()) copy.state_->doc.append_copy(c);
  return copy;
}

}  // namespace platform::xml
