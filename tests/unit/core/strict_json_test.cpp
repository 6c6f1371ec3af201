/*
 * Reads small JSON texts through JsonNode and checks both the values and the exact wording of
 * errors. A table supplies faulty texts, each with the read that should fail, and ErrorOf turns
 * the thrown JsonError into a string to compare. Nodes remember which keys were read, so Finish
 * belongs after the reads. The last test writes a real file to cover failures that come before any
 * node exists.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include <unistd.h>

#include "engine/core/StrictJson.h"
#include "support/CaseNames.h"

using engine::JsonError;
using engine::JsonNode;
using nlohmann::json;

namespace {

// What went wrong, as the reader says it; "" when nothing did.
std::string ErrorOf(const std::string& text, const std::function<void(const JsonNode&)>& read) {
  // Parsed outside the try block, so a slip in a test's own text surfaces as a parser exception
  // and cannot pass for a reader error. The document also has to outlive the node made from it.
  const json j = json::parse(text);
  try {
    read(JsonNode(j, "content/x.json"));
  } catch (const JsonError& e) {
    return e.what();
  }
  return "";
}

// One row of the table. The read is stored as a function because each fault shows up through a
// different call.
struct Bad {
  const char* name;
  const char* text;
  std::function<void(const JsonNode&)> read;
  const char* error;  // the whole message: file, path, what
};
// GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes of
// the struct.
void PrintTo(const Bad& b, std::ostream* os) { *os << b.name; }

class StrictJsonErrors : public ::testing::TestWithParam<Bad> {};

TEST_P(StrictJsonErrors, NameTheFileAndThePath) {
  // A read that fails to throw gives "", which matches no row, so a missing error fails just as a
  // wrong one does.
  EXPECT_EQ(ErrorOf(GetParam().text, GetParam().read), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrictJsonErrors,
    ::testing::Values(
        Bad{"root_not_object", "[1]", [](const JsonNode& n) { n.Required<int>("a"); }, "content/x.json: /: expected an object"},
        Bad{"missing", R"({"b": 1})", [](const JsonNode& n) { n.Required<int>("a"); }, "content/x.json: /a: is required"},
        Bad{"nested_type", R"({"a": {"b": [1, "two"]}})", [](const JsonNode& n) { n.Object("a")["b"].At(1).Number(); },
            "content/x.json: /a/b/1: expected a number"},
        Bad{"fraction_for_whole", R"({"a": 1.5})", [](const JsonNode& n) { n.Required<int>("a"); },
            "content/x.json: /a: expected a whole number"},
        // A value beyond the type is refused instead of wrapping into another plausible one.
        Bad{"beyond_int", R"({"a": 3000000000})", [](const JsonNode& n) { n.Required<int>("a"); },
            "content/x.json: /a: expected a whole number from -2147483648 to 2147483647"},
        Bad{"negative_unsigned", R"({"a": -1})", [](const JsonNode& n) { n.Required<std::uint32_t>("a"); },
            "content/x.json: /a: expected a whole number from 0 to 4294967295"},
        Bad{"list_of_texts", R"({"a": ["x", 2]})", [](const JsonNode& n) { n.Required<std::vector<std::string>>("a"); },
            "content/x.json: /a: expected a list of texts"},
        Bad{"array_of_objects", R"({"a": [{}, 3]})", [](const JsonNode& n) { n.Array("a"); },
            "content/x.json: /a/1: expected an object"},
        Bad{"unread_key", R"({"a": 1, "typo": 2})",
            [](const JsonNode& n) {
              // Reading "a" first leaves "typo" as the sole unread key; otherwise Finish would
              // have two keys to object to.
              n.Required<int>("a");
              n.Finish();
            },
            "content/x.json: /typo: is not a known key"},
        Bad{"key_not_allowed", R"({"a": {"x": 1, "y": 2}})", [](const JsonNode& n) { n["a"].ObjectWithKeys({"x"}); },
            "content/x.json: /a/y: is not a known key"},
        Bad{"past_the_end", R"({"a": [1]})", [](const JsonNode& n) { n["a"].At(1); }, "content/x.json: /a: has no element 1"}),
    CaseNames::ByName());

TEST(StrictJson, ReadsWhatIsThereAndFallsBackOnlyForAbsentMembers) {
  const json j = json::parse(R"({"comment": "authoring note", "n": 2, "f": 0.5, "s": "x", "l": [1, 2]})");
  const JsonNode n(j, "content/x.json");
  EXPECT_EQ(n.Required<int>("n"), 2);
  // The fallback 9 differs from the stored 0.5, so a reader that wrongly fell back would be
  // noticed.
  EXPECT_FLOAT_EQ(n.Number("f", 9), 0.5f);
  EXPECT_EQ(n.String("s", "y"), "x");
  EXPECT_EQ(n.Optional<int>("absent", 7), 7);
  EXPECT_EQ(n.Required<std::vector<int>>("l"), (std::vector<int>{1, 2}));
  EXPECT_NO_THROW(n.Finish()) << "every key was read, and a comment is always allowed";
  // A present member of the wrong type is an error, not the fallback.
  EXPECT_THROW(n.Optional<bool>("s", false), JsonError);
}

TEST(StrictJson, FilesThatCannotBeReadOrParsedNameThemselves) {
  // The process id keeps test processes running side by side out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("strict_json_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto broken = dir / "broken.json";
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read back.
  std::ofstream(broken) << R"({"a": )";
  try {
    engine::ReadJsonFile(broken);
    ADD_FAILURE() << "a broken file was read";
  } catch (const JsonError& e) {
    // rfind with position 0 is a prefix test. The parser's own detail follows the prefix and is
    // left free to vary.
    EXPECT_EQ(std::string(e.what()).rfind(broken.string() + ": not valid JSON", 0), 0u) << e.what();
  }
  try {
    engine::ReadJsonFile(dir / "none.json");
    ADD_FAILURE() << "a missing file was read";
  } catch (const JsonError& e) {
    EXPECT_EQ(std::string(e.what()), (dir / "none.json").string() + ": cannot be read");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
