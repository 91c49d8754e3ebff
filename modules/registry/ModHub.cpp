#include "ModHub.h"

#include "platform/dynlib/dynlib.h"
#include "platform/fs/paths.h"
#include "platform/fs/programfolder.h"

namespace {

// Library handles and the address of getInstance for one module file, or null after logging why.
void* findEntryPoint(const log4cxx::LoggerPtr& logger, const std::string& folder, const std::string& fileName) {
  std::string path = platform::programFolderText() + folder + "\\" + fileName;
  platform::LibraryHandle library = platform::loadLibrary(path);
  if (!library) {
    LOG4CXX_ERROR(logger, "DLL not found: " << fileName << "!");
    return nullptr;
  }
  void* entry = platform::getProcAddress(library, "getInstance");
  if (!entry) {
    // The library stays loaded, as every module library does.
    LOG4CXX_ERROR(logger, "symbol \"getInstance\" not found in " << fileName);
    return nullptr;
  }
  return entry;
}

}  // namespace

ModHub::ModHub() : logger(log4cxx::Logger::getLogger("ModHub")) {
  loadProductModules();
  loadTransportModules();
}

ModHub::ModHub(ProductsOnly) : logger(log4cxx::Logger::getLogger("ModHub")) { loadProductModules(); }

ModHub::ModHub(const ModHub& other) = default;
ModHub::~ModHub() = default;
ModHub& ModHub::operator=(const ModHub& other) = default;

std::vector<std::string>* ModHub::getProductList() {
  auto* list = new std::vector<std::string>();
  for (const auto& entry : products) list->push_back(entry.first);
  return list;
}

std::vector<std::string>* ModHub::getTransportList() {
  auto* list = new std::vector<std::string>();
  for (const auto& entry : transports) list->push_back(entry.first);
  return list;
}

ProductModule* ModHub::getProductReference(std::string name) {
  auto it = products.find(name);
  return it == products.end() ? nullptr : it->second;
}

TransportInterface* ModHub::getTransportReference(std::string name) {
  auto it = transports.find(name);
  return it == transports.end() ? nullptr : it->second;
}

int ModHub::loadProductModules() {
  std::vector<std::string> files = platform::findFiles(platform::programFolderText() + "products\\*.dll");
  if (files.empty()) return 1;
  for (const std::string& fileName : files) {
    void* entry = findEntryPoint(logger, "products", fileName);
    if (!entry) continue;
    ProductModule* module = reinterpret_cast<ProductGetInstance>(entry)();
    if (!module) {
      LOG4CXX_ERROR(logger, "getInstance returned no object in " << fileName);
      continue;
    }
    products[module->getModuleName()] = module;
    module->registerEngine(this);
    LOG4CXX_INFO(logger, "Product " << module->getModuleName() << " loaded");
  }
  return 0;
}

int ModHub::loadTransportModules() {
  std::vector<std::string> files = platform::findFiles(platform::programFolderText() + "transports\\*.dll");
  if (files.empty()) return 1;
  for (const std::string& fileName : files) {
    void* entry = findEntryPoint(logger, "transports", fileName);
    if (!entry) continue;
    TransportInterface* transport = reinterpret_cast<TransportGetInstance>(entry)();
    if (!transport) {
      LOG4CXX_ERROR(logger, "getInstance returned no object in " << fileName);
      continue;
    }
    transports[transport->getTransportName()] = transport;
    LOG4CXX_INFO(logger, "Transport " << transport->getTransportName() << " loaded");
  }
  return 0;
}
