#include "TransportSettings.h"

#include <string>

#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "xml/XmlWrapper.h"

namespace {

std::string moduleKey(const std::string& module, const std::string& version) { return module + "_" + version; }

// Attribute text as it goes between double quotes. Escaping keeps a value with a quote, '<' or
// '&' writable instead of making the whole file fail to build. A control character goes as its
// character reference: raw, one below a blank makes the file no XML, and a tab, line feed or
// carriage return would be read back as a blank.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
        else
          out += c;
    }
  }
  return out;
}

}  // namespace

TransportSettings::TransportSettings() : document(new CXmlDocumentWrapper()) {}
TransportSettings::~TransportSettings() { delete document; }

void TransportSettings::setFileName(std::string path) { fileName = std::move(path); }
std::string TransportSettings::getFileName() { return fileName; }

int TransportSettings::readFile(std::string path) {
  fileName = path;
  if (!document->IsValid() || !document->Load(path)) return -1;
  walk(document->GetDocumentElement());
  return 0;
}

// Every node from root, parent before children, children in document order. It walks by first
// child, next sibling and parent instead of recursing: a file may nest deeper than the call stack
// reaches.
void TransportSettings::walk(CXmlNodeWrapper node) {
  for (int depth = 0; node.IsValid(); node = NextInSubtree(node, depth)) visit(node);
}

void TransportSettings::visit(CXmlNodeWrapper& node) {
  if (node.GetNodeType() == "element") {
    const std::string name = node.GetName();
    if (name == "Module") {
      parametersRead = 0;
      expectedParameters = node.GetChildCount();
      pending = Pending();
      const int count = node.GetAttributeCount();
      for (int i = 0; i < count; ++i) {
        const std::string attribute = node.GetAttributeName(i);
        if (attribute == "name") pending.name = node.GetAttributeValue(i);
        if (attribute == "version") pending.version = node.GetAttributeValue(i);
      }
    } else if (name == "Parameter") {
      ++parametersRead;
      std::string paramName, type, value;
      const int count = node.GetAttributeCount();
      for (int i = 0; i < count; ++i) {
        const std::string attribute = node.GetAttributeName(i);
        if (attribute == "name") paramName = node.GetAttributeValue(i);
        if (attribute == "type") type = node.GetAttributeValue(i);
        if (attribute == "value") value = node.GetAttributeValue(i);
        if (i != count - 1) continue;
        // After the last attribute: file the parameter, and the module once its last child is read.
        pending.parameters.emplace(paramName, TransportParameter{type, value});
        if (parametersRead == expectedParameters) {
          modules.emplace(moduleKey(pending.name, pending.version), pending.parameters);
          pending = Pending();
        }
      }
    }
  }
}

int TransportSettings::writeFile(std::string path) {
  fileName = path;
  if (!document->IsValid()) return -1;
  // A file that exists but cannot be read or parsed is kept: it may hold modules this store lacks.
  std::string existing;
  switch (platform::readExistingFile(platform::resolvePath(path), existing)) {
    case platform::ExistingFile::Unreadable:
      return -1;
    case platform::ExistingFile::Read:
      if (document->LoadXml(existing)) break;
      platform::setLastWriteError(platform::resolvePath(path) + " is not well-formed XML (" +
                                  document->Interface().loadError() + "); it is kept as it is");
      return -1;
    case platform::ExistingFile::Missing:
      break;
  }
  std::string text = "<Config>\n<TransportLayer>\n";
  for (const auto& [key, parameters] : modules) {
    size_t split = key.find('_');
    if (split == std::string::npos) return -1;
    text +=
        "<Module name=\"" + escaped(key.substr(0, split)) + "\" version=\"" + escaped(key.substr(split + 1)) + "\">\n";
    for (const auto& [name, parameter] : parameters) {
      text += "<Parameter name=\"" + escaped(name) + "\" type=\"" + escaped(parameter.type) + "\" value=\"" +
              escaped(parameter.value) + "\">\n</Parameter>\n";
    }
    text += "</Module>\n";
  }
  text += "</TransportLayer>\n</Config>";
  if (!document->LoadXml(text)) return -1;
  return document->Save(path) ? 0 : -1;
}

bool TransportSettings::hasModule(std::string module, std::string version) {
  return modules.count(moduleKey(module, version)) != 0;
}

TransportParameterTable* TransportSettings::getModuleParameters(std::string module, std::string version) {
  auto it = modules.find(moduleKey(module, version));
  return it == modules.end() ? nullptr : &it->second;
}

TransportModuleTable* TransportSettings::getModules() { return &modules; }

TransportParameter* TransportSettings::getParameter(std::string module, std::string version, std::string name) {
  TransportParameterTable* table = getModuleParameters(module, version);
  if (!table) return nullptr;
  auto it = table->find(name);
  return it == table->end() ? nullptr : &it->second;
}

void TransportSettings::setParameter(std::string module, std::string version, std::string name, std::string type,
                                     std::string value) {
  TransportParameterTable& table = modules[moduleKey(module, version)];
  table[name] = TransportParameter{std::move(type), std::move(value)};
}
