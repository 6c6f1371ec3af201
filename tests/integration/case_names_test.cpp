/*
 * Runs the built test programs with their listing flag and fails for parameterised cases whose
 * name is a bare number or whose value prints as raw bytes. Listing captures a program's output,
 * and Check turns that text into Finding records while adding to a case counter the caller owns.
 * One test feeds Check a fixed listing to prove the parser, the other applies it to the real
 * programs.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Every test program's cases read as words in a listing and in a failure: a table case numbered
// "/3" or printed as "24-byte object <14-B2 ...>" tells nobody which row failed.
namespace {

namespace fs = std::filesystem;

std::string Listing(const fs::path& program) {
  std::string out;
  // The quotes keep a path with spaces whole, and dropping stderr leaves only the listing to
  // parse.
  const std::string cmd = "'" + program.string() + "' --gtest_list_tests 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

bool AllDigits(const std::string& s) {
  // Without this the loop would pass an empty string, and a name ending in a slash would count as
  // numbered.
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

struct Finding {
  std::string program, test, why;
};

// One program's listing: suite lines ("Table/Fills."), then its cases ("  name  # GetParam() = ...").
std::vector<Finding> Check(const std::string& program, const std::string& listing, size_t* parameterised) {
  std::vector<Finding> found;
  std::string suite;
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    // A last line without a newline ends with the listing; start then lies past the end and the
    // loop stops.
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (line[0] != ' ') {
      suite = line.substr(0, line.find(' '));
      continue;
    }
    const size_t nameStart = line.find_first_not_of(' ');
    const size_t comment = line.find("  # ");
    const std::string name = line.substr(nameStart, comment == std::string::npos ? std::string::npos : comment - nameStart);
    // The row's own name follows the last slash: "Cuts/1" gives "1". A name without a slash is not
    // parameterised and is not counted.
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) continue;
    ++*parameterised;
    if (AllDigits(name.substr(slash + 1))) found.push_back({program, suite + name, "numbered, not named"});
    // The search starts at the comment, so the case name itself cannot match. One case can yield
    // both findings.
    if (comment != std::string::npos && line.find("-byte object <", comment) != std::string::npos)
      found.push_back({program, suite + name, "printed as raw bytes"});
  }
  return found;
}

TEST(CaseNames, TheCheckSeesANumberedCaseAndARawBytesCase) {
  size_t cases = 0;
  const auto found = Check("p",
                           "Table/Fills.\n"
                           "  Cuts/left_quarter  # GetParam() = left quarter\n"
                           "  Cuts/1  # GetParam() = from the right\n"
                           "  Cuts/top  # GetParam() = 24-byte object <14-B2 CC-C0>\n"
                           "Plain.\n"
                           "  Works\n",
                           &cases);
  EXPECT_EQ(cases, 3u);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].test, "Table/Fills.Cuts/1");
  EXPECT_EQ(found[1].test, "Table/Fills.Cuts/top");
}

TEST(CaseNames, EveryParameterisedCaseOfEveryTestProgramHasAName) {
  const fs::path dir = fs::path(LASHKAR_BINARY_DIR) / "tests";
  std::vector<Finding> found;
  size_t programs = 0, cases = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string file = entry.path().filename().string();
    if (!entry.is_regular_file() || file.rfind("test_", 0) != 0 || file.find('.') != std::string::npos) continue;
    if ((entry.status().permissions() & fs::perms::owner_exec) == fs::perms::none) continue;
    ++programs;
    for (auto& f : Check(file, Listing(entry.path()), &cases)) found.push_back(std::move(f));
  }
  // Without these two counts, an empty folder or empty listings would pass with no findings.
  EXPECT_GT(programs, 1u) << "no test programs found in " << dir;
  EXPECT_GT(cases, 0u) << "no parameterised cases seen";
  for (const auto& f : found) ADD_FAILURE() << f.program << ": " << f.test << " is " << f.why;
}

}  // namespace
