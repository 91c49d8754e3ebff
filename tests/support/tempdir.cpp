/*
 * Gives tests real files to work on: a uniquely named folder that lives as long as its object, and
 * a scope that redirects the process-wide program folder.
 */
#include "tests/support/tempdir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/fs/programfolder.h"

namespace testsupport {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talvir-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the buffer must be writable and path_ is set only
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // With ec a failed removal is ignored; an exception leaving the destructor would end the
  // process.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& relative, const std::string& content) const {
  std::filesystem::path target = path_ / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out << content;
  return target;
}

ProgramFolderScope::ProgramFolderScope(const std::filesystem::path& folder) { platform::setProgramFolder(folder); }
ProgramFolderScope::~ProgramFolderScope() { platform::setProgramFolder({}); }

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace testsupport
