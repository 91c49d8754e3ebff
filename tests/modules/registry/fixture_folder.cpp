/*
 * Fills a temporary program folder with fixture libraries, creating the parent folders of every
 * target first because copy_file does not create them.
 */
#include "tests/modules/registry/fixture_folder.h"

#include <filesystem>

// dir_ is declared before scope_, so its path exists when scope_ is built.
FixtureFolder::FixtureFolder(std::initializer_list<std::pair<std::string, std::string>> plugins) : scope_(dir_.path()) {
  for (const auto& [name, target] : plugins) {
    auto destination = dir_.path() / target;
    std::filesystem::create_directories(destination.parent_path());
    std::filesystem::copy_file(fixturePath(name), destination);
  }
}

std::string FixtureFolder::fixturePath(const std::string& name) { return std::string(FIXTURE_DIR) + "/" + name + ".so"; }
