#pragma once
#include <cstddef>
#include <string>

// A product module: one per test-set model, created by its plug-in's getInstance and kept until the
// process ends (no virtual destructor; never deleted through this interface). Operation order is
// the layout every plug-in is built against.
class ProductModule {
 public:
  virtual std::string getModuleName() = 0;
  virtual std::string getModuleVersion() = 0;
  virtual void registerEngine(void* registry) = 0;
  virtual bool supportsTechnology(std::string name) = 0;
  virtual bool supportsTransport(std::string name) = 0;
  virtual bool selectTransport(std::string name) = 0;
  virtual bool selectTechnology(std::string name) = 0;
  virtual void* getModuleReference() = 0;

  // Module objects are allocated through this function (ModuleObjects.cpp), so that leak reports
  // can tell the objects kept on purpose from everything else.
  static void* operator new(std::size_t size);
  static void operator delete(void* object) noexcept;
};

// Every product plug-in exports this under its plain name; each call creates a new object.
extern "C" typedef ProductModule* (*ProductGetInstance)();

// Marks a plug-in's entry point: the one symbol a plug-in exports.
#define TALVIR_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
