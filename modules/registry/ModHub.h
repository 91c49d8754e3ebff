#pragma once
#include <log4cxx/logger.h>

#include <map>
#include <string>
#include <vector>

#include "ProductModule.h"
#include "TransportInterface.h"

// The registry of instrument modules. Construction loads every library in the program folder's
// "products" and "transports" folders, creates one object per library through its getInstance and
// files it under the name the object reports. The registry owns neither the objects nor the
// libraries: both stay until the process ends.
class __attribute__((visibility("default"))) ModHub {
 public:
  ModHub();
  // A registry of the product modules only, for a program whose transports cannot be made (their
  // settings file cannot be read): it starts without a transport.
  struct ProductsOnly {};
  explicit ModHub(ProductsOnly);
  ModHub(const ModHub& other);
  ~ModHub();
  ModHub& operator=(const ModHub& other);

  // New vectors of the filed names in byte-wise order; the caller deletes them.
  std::vector<std::string>* getProductList();
  std::vector<std::string>* getTransportList();

  // The object filed under exactly that name, or null.
  ProductModule* getProductReference(std::string name);
  TransportInterface* getTransportReference(std::string name);

 private:
  int loadProductModules();
  int loadTransportModules();

  std::map<std::string, TransportInterface*> transports;
  std::map<std::string, ProductModule*> products;
  log4cxx::LoggerPtr logger;
};
