#pragma once
#include <string>

class ProductModule;
class TransportInterface;

// The module registry as the connection sees it: the product and transport objects by name (null
// for an unknown name). The program uses ModHub; tests may give another.
class ModuleRegistry {
 public:
  virtual ~ModuleRegistry() = default;
  virtual ProductModule* getProductReference(const std::string& name) = 0;
  virtual TransportInterface* getTransportReference(const std::string& name) = 0;
};
