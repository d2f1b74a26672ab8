// The page of the configuration slots (docs/saves.md) against the slot tables of the framework and
// the game: every slot named there and here alike, at the same number, with the same fresh value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/GameConfigSlot.h"

namespace {

using VostGameSDK4th::GameLibrary::kFrameworkGlobalStringSlots;
using VostGameSDK4th::GameLibrary::SlotRecord;

struct Documented {
  int slot;
  std::string defaultText;  // empty where the table has no default column
};

// The page's path comes as the disk has it, from the test's folder in the environment: a literal
// of the checkout's path would be converted to Shift-JIS with the program's texts.
std::string SavesPage() {
  const char* tests = std::getenv("VOST_TEST_DATA");
  EXPECT_NE(tests, nullptr) << "VOST_TEST_DATA is not set";
  std::ifstream in(std::string(tests ? tests : ".") + "/../../docs/saves.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream stream(row.substr(1));
  for (std::string cell; std::getline(stream, cell, '|');) cells.push_back(std::regex_replace(cell, std::regex("^ +| +$"), ""));
  return cells;
}

// The rows of the table that follows `heading`: each name with its slot (a run's first) and the
// text of its default column when `defaultColumn` is not -1.
std::map<std::string, Documented> TableAfter(const std::string& page, const std::string& heading, int defaultColumn) {
  std::map<std::string, Documented> table;
  std::stringstream lines(page.substr(page.find(heading)));
  std::string line;
  while (std::getline(lines, line) && line.rfind("| slot", 0) != 0) {}
  std::getline(lines, line);  // the rule under the header
  const std::regex number("[0-9]+"), name("`([A-Z0-9_]+)`");
  while (std::getline(lines, line) && line.rfind("|", 0) == 0) {
    const std::vector<std::string> cells = Cells(line);
    std::vector<int> slots;
    for (std::sregex_iterator i(cells[0].begin(), cells[0].end(), number), end; i != end; ++i) slots.push_back(std::stoi(i->str()));
    size_t n = 0;
    for (std::sregex_iterator i(cells[1].begin(), cells[1].end(), name), end; i != end; ++i, ++n)
      table[(*i)[1]] = {slots.at(std::min(n, slots.size() - 1)), defaultColumn < 0 ? "" : cells.at(size_t(defaultColumn))};
  }
  return table;
}

// The global strings stand in a sentence: "20 `NAME` (...), 40 `NAME` ...".
std::map<std::string, Documented> StringSentence(const std::string& page) {
  std::map<std::string, Documented> table;
  const size_t start = page.find("Global strings:");
  const std::string sentence = page.substr(start, page.find("\n\n", start) - start);
  const std::regex entry("([0-9]+) `([A-Z0-9_]+)`");
  for (std::sregex_iterator i(sentence.begin(), sentence.end(), entry), end; i != end; ++i) table[(*i)[2]] = {std::stoi((*i)[1]), ""};
  return table;
}

// Every record of the tables, by name.
template <size_t... N>
std::map<std::string, SlotRecord> ByName(const SlotRecord (&... tables)[N]) {
  std::map<std::string, SlotRecord> code;
  (..., [&] { for (const SlotRecord& record : tables) code.emplace(record.name, record); }());
  return code;
}

void ExpectSame(const std::map<std::string, Documented>& page, const std::map<std::string, SlotRecord>& code) {
  for (const auto& [name, record] : code) {
    SCOPED_TRACE(name);
    const auto documented = page.find(name);
    ASSERT_NE(documented, page.end()) << "not on the page";
    EXPECT_EQ(documented->second.slot, record.slot);
    const std::string& text = documented->second.defaultText;
    if (!text.empty() && std::regex_match(text, std::regex("-?[0-9]+"))) {
      EXPECT_EQ(std::stoi(text), record.defaultValue);
    }
  }
  for (const auto& [name, documented] : page) EXPECT_TRUE(code.count(name)) << name << " is on the page but in no table";
}

TEST(GameConfigSlot, ThePageListsEveryConfigIntWithItsNumberAndFreshValue) {
  const std::map<std::string, Documented> page = TableAfter(SavesPage(), "Config ints:", 3);
  ASSERT_FALSE(page.empty());
  ExpectSame(page, ByName(VostGameSDK4th::GameLibrary::kFrameworkConfigSlots, Velmora::kGameConfigSlots));
}

TEST(GameConfigSlot, ThePageListsEveryGlobalIntAndString) {
  const std::string text = SavesPage();
  const std::map<std::string, Documented> ints = TableAfter(text, "Global ints:", -1);
  ASSERT_FALSE(ints.empty());
  ExpectSame(ints, ByName(VostGameSDK4th::GameLibrary::kFrameworkGlobalSlots, Velmora::kGameGlobalSlots));
  ExpectSame(StringSentence(text), ByName(kFrameworkGlobalStringSlots));
}

}  // namespace
