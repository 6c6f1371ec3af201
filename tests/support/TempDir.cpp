/*
 * Creates a uniquely named directory, then deletes its whole tree.
 */
#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lashkar-test-XXXXXX").string();
  // Fills in the X's inside tmpl itself.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // Taking ec, a failed removal cannot throw here.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
