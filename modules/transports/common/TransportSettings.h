#pragma once
#include <map>
#include <string>

class CXmlDocumentWrapper;
class CXmlNodeWrapper;

// One parameter of a transport module as the settings file holds it.
struct TransportParameter {
  std::string type;  // stored and returned, never interpreted
  std::string value;
  bool operator==(const TransportParameter&) const = default;
};

// Parameter name -> parameter; module key ("TCP_0.1": name, "_", version) -> parameter table.
using TransportParameterTable = std::map<std::string, TransportParameter>;
using TransportModuleTable = std::map<std::string, TransportParameterTable>;

// The operations of a store of transport parameters, in this order.
class TransportSettingsInterface {
 public:
  virtual void setFileName(std::string path) = 0;
  virtual std::string getFileName() = 0;
  virtual int writeFile(std::string path) = 0;
  virtual int readFile(std::string path) = 0;
  virtual bool hasModule(std::string module, std::string version) = 0;
  virtual TransportParameterTable* getModuleParameters(std::string module, std::string version) = 0;
  virtual TransportModuleTable* getModules() = 0;
  virtual TransportParameter* getParameter(std::string module, std::string version, std::string name) = 0;
  virtual void setParameter(std::string module, std::string version, std::string name, std::string type,
                            std::string value) = 0;

 protected:
  ~TransportSettingsInterface() = default;
};

// The parameters of every transport module of transportsSettings.xml:
//   <Config><TransportLayer><Module name=".." version=".."><Parameter name=".." type=".." value=".."/>
// Reading only adds module keys and parameter names the store does not hold yet; a module is taken
// when its last child node has been read as a Parameter element.
class TransportSettings final : public TransportSettingsInterface {
 public:
  TransportSettings();
  ~TransportSettings();
  TransportSettings(const TransportSettings&) = delete;
  TransportSettings& operator=(const TransportSettings&) = delete;

  void setFileName(std::string path) override;
  std::string getFileName() override;
  // 0 on success; -1 when a key cannot be split into name and version, the file cannot be saved,
  // or a file exists there that cannot be read or is not well-formed (it is kept as it is).
  int writeFile(std::string path) override;
  // 0 on success; -1 (store unchanged) when the file is missing or not well-formed.
  int readFile(std::string path) override;
  bool hasModule(std::string module, std::string version) override;
  TransportParameterTable* getModuleParameters(std::string module, std::string version) override;
  TransportModuleTable* getModules() override;
  TransportParameter* getParameter(std::string module, std::string version, std::string name) override;
  void setParameter(std::string module, std::string version, std::string name, std::string type,
                    std::string value) override;

 private:
  void walk(CXmlNodeWrapper root);
  void visit(CXmlNodeWrapper& node);

  std::string fileName;
  TransportModuleTable modules;
  struct Pending {
    std::string name;
    std::string version;
    TransportParameterTable parameters;
  } pending;
  CXmlDocumentWrapper* document;
  int expectedParameters = 0;
  int parametersRead = 0;
};
