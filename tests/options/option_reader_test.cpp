/*
 * Exercises the reading of command-line words from single numbers up to whole argument lists and
 * the wording of faults. Most table tests bind an OptionTable to the fields of a Targets, let Read
 * store values there, and then inspect both the returned Fault and the fields. Reading stops at
 * the first fault, and what was stored before it stays. A Syntax changes how words are split and
 * where options end, so the same words can give different results.
 */
#include "option_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using option_reader::Fault;
using option_reader::FaultText;
using option_reader::OptionTable;
using option_reader::ReadRealNumber;
using option_reader::ReadWholeNumber;
using option_reader::Syntax;
using option_reader::Wording;

// The whole text must be a number: blanks, trailing letters, a second sign and a decimal comma are
// all refused. The two readers differ on 2.5 and 1e3, which only the real one takes, and on
// 99999999999999999999, which overflows 64 bits but is a fine 1e20.
TEST(OptionNumbers, AreReadOneWayWithoutTheLocale) {
  struct Case {
    const char* text;
    bool whole;
    std::int64_t wholeValue;
    bool real;
    double realValue;
  };
  const Case cases[] = {
      {"12", true, 12, true, 12.0},
      {"+12", true, 12, true, 12.0},
      {"-7", true, -7, true, -7.0},
      {"0", true, 0, true, 0.0},
      {"2.5", false, 0, true, 2.5},
      {"1e3", false, 0, true, 1000.0},
      {"", false, 0, false, 0.0},
      {"+", false, 0, false, 0.0},
      {"+-5", false, 0, false, 0.0},
      {"++5", false, 0, false, 0.0},
      {" 5", false, 0, false, 0.0},
      {"5 ", false, 0, false, 0.0},
      {"5x", false, 0, false, 0.0},
      {"0x10", false, 0, false, 0.0},
      {"2,5", false, 0, false, 0.0},
      {"inf", false, 0, false, 0.0},
      {"nan", false, 0, false, 0.0},
      {"1e999", false, 0, false, 0.0},
      {"99999999999999999999", false, 0, true, 1e20},
      {"9223372036854775807", true, INT64_MAX, true, 9223372036854775807.0},
  };
  for (const Case& c : cases) {
    // Starts at a value that no accepted row expects, so a reader that reports success without
    // storing anything is caught. What it holds after a refusal is left open.
    std::int64_t whole = -1;
    EXPECT_EQ(ReadWholeNumber(c.text, whole), c.whole) << '"' << c.text << '"';
    if (c.whole) {
      EXPECT_EQ(whole, c.wholeValue) << c.text;
    }
    double real = -1.0;
    EXPECT_EQ(ReadRealNumber(c.text, real), c.real) << '"' << c.text << '"';
    if (c.real) {
      EXPECT_DOUBLE_EQ(real, c.realValue) << c.text;
    }
  }
}

// The starting values matter: count begins at 5, inside its range but given by no argument list
// here, so an overwritten count can be told from an untouched one.
struct Targets {
  bool strict = false;
  std::string name;
  std::optional<std::string> report;
  std::uint32_t count = 5;
  double budget = 1.0;
  std::vector<std::string> operands;
};

// The table writes through references into t, so t must outlive it; returning the table by value
// is fine because nothing in it refers to the local. A number outside 1 to 9 is refused with the
// text given last, and the predicate does the same job for the budget.
OptionTable TableFor(Targets& t, Syntax syntax) {
  OptionTable table(syntax);
  table.Flag("--strict", "any fault counts", t.strict)
      .Alias("-s", "--strict")
      .Text("--name", "TEXT", "a name", t.name)
      .Text("--report", "FILE", "", t.report)
      .Whole("--count", "N", "how many,\nat most 9", t.count, 1, 9, "a count from 1 to 9")
      .Real("--budget", "MS", "milliseconds", t.budget, "milliseconds above 0", [](double ms) { return ms > 0.0; })
      .Operands([&t](const std::string& word) { t.operands.push_back(word); });
  return table;
}

TEST(OptionTable, StoresEachValueWhereItsOptionSays) {
  Targets t;
  // Options and operands may be mixed. Under the default syntax an empty word is a value like any
  // other, and a lone "-" is an operand rather than an option.
  const Fault fault = TableFor(t, {}).Read(
      {"-s", "in", "--name", "", "--count", "+3", "--budget", "0.25", "-", "--report", "r.txt", "out"});
  EXPECT_FALSE(fault);
  EXPECT_TRUE(t.strict);
  EXPECT_EQ(t.name, "");
  EXPECT_EQ(t.report, "r.txt");
  EXPECT_EQ(t.count, 3U);
  EXPECT_EQ(t.budget, 0.25);
  EXPECT_EQ(t.operands, (std::vector<std::string>{"in", "-", "out"}));
}

// The first row holds two faults, an unknown option and a bad count, and only the earlier one is
// reported.
TEST(OptionTable, NamesTheFirstFaultAndStopsThere) {
  struct Case {
    std::vector<std::string> arguments;
    Syntax syntax;
    Fault::Kind kind;
    std::string option;
    std::string value;
    std::string expected;
  };
  // With this set, "--count=x" is split into an option and its value; without it the whole word is
  // looked up as a name and is unknown. A flag takes no value, so "--strict=1" stays unknown even
  // here.
  Syntax equals;
  equals.equalsJoinsValue = true;
  // Turns the empty word after an option from a value into a missing one, unlike the default used
  // in StoresEachValueWhereItsOptionSays.
  Syntax emptyMissing;
  emptyMissing.emptyValueIsMissing = true;
  const Case cases[] = {
      {{"--bogus", "--count", "x"}, {}, Fault::Kind::kUnknownOption, "--bogus", "", ""},
      {{"--count"}, {}, Fault::Kind::kNeedsValue, "--count", "", ""},
      {{"--count", "0"}, {}, Fault::Kind::kBadValue, "--count", "0", "a count from 1 to 9"},
      {{"--count", "10"}, {}, Fault::Kind::kBadValue, "--count", "10", "a count from 1 to 9"},
      {{"--budget", "0"}, {}, Fault::Kind::kBadValue, "--budget", "0", "milliseconds above 0"},
      {{"--budget", "inf"}, {}, Fault::Kind::kBadValue, "--budget", "inf", "milliseconds above 0"},
      {{"--count=3"}, {}, Fault::Kind::kUnknownOption, "--count=3", "", ""},
      {{"--count=x"}, equals, Fault::Kind::kBadValue, "--count", "x", "a count from 1 to 9"},
      {{"--strict=1"}, equals, Fault::Kind::kUnknownOption, "--strict=1", "", ""},
      {{"--name", ""}, emptyMissing, Fault::Kind::kNeedsValue, "--name", "", ""},
      {{"--"}, {}, Fault::Kind::kUnknownOption, "--", "", ""},
  };
  for (const Case& c : cases) {
    Targets t;
    const Fault fault = TableFor(t, c.syntax).Read(c.arguments);
    EXPECT_EQ(fault.kind, c.kind) << c.arguments[0];
    EXPECT_EQ(fault.option, c.option) << c.arguments[0];
    EXPECT_EQ(fault.value, c.value) << c.arguments[0];
    EXPECT_EQ(fault.expected, c.expected) << c.arguments[0];
    EXPECT_EQ(t.count, 5U) << "a refused value is not stored: " << c.arguments[0];
  }
}

TEST(OptionTable, EndsOptionsWhereTheSyntaxSays) {
  Syntax syntax;
  syntax.doubleDashEndsOptions = true;
  syntax.equalsJoinsValue = true;
  Targets t;
  // The "--" itself is consumed and does not become an operand; the words after it do, even one
  // that names a real option.
  EXPECT_FALSE(TableFor(t, syntax).Read({"--count=4", "--", "--strict", "x"}));
  EXPECT_EQ(t.count, 4U);
  EXPECT_FALSE(t.strict);
  EXPECT_EQ(t.operands, (std::vector<std::string>{"--strict", "x"}));

  Syntax first;
  first.firstOperandEndsOptions = true;
  Targets u;
  // Reading ends with the first operand: the unknown "--bogus" causes no fault, and neither it nor
  // "--strict" is passed on as an operand.
  EXPECT_FALSE(TableFor(u, first).Read({"in", "--bogus", "--strict"}));
  EXPECT_FALSE(u.strict);
  EXPECT_EQ(u.operands, (std::vector<std::string>{"in"}));
}

TEST(OptionTable, WithoutOperandsAWordThatIsNoOptionIsStray) {
  bool flag = false;
  OptionTable table;
  table.Flag("--flag", "", flag);
  const Fault fault = table.Read({"--flag", "stray"});
  EXPECT_EQ(fault.kind, Fault::Kind::kStrayArgument);
  EXPECT_EQ(fault.value, "stray");
  // The flag came before the stray word and keeps its value; a fault does not undo earlier
  // options.
  EXPECT_TRUE(flag);
}

// A reader can answer in three ways: accept, return false, or fill in why.
TEST(OptionTable, CustomAndOtherReadersRefuseInTheirOwnWords) {
  std::string layer;
  std::vector<std::string> others;
  OptionTable table;
  table
      .Custom(
          "--layer", "NAME", "",
          [&layer](const std::string& value, std::string& why) {
            // For "sea" the reader both fills in why and returns false, and the fault is kRefused
            // with that text: the reader's own words win over the general expectation. For "lake"
            // it only returns false, which gives kBadValue with "coast" as the expected text.
            if (value == "sea") why = "no layer is the sea";
            if (value != "coast") return false;
            layer = value;
            return true;
          },
          "coast")
      .Others([&others](const std::string& option, const std::string& value, std::string& why) {
        // Here false means that the name is not known, so "--y" ends as an unknown option and not
        // as a bad value.
        if (option != "--x87") return false;
        // The reader goes on to return true, yet the value is still refused, because a filled-in
        // why counts whatever is returned.
        if (value != "0x37F") why = "not a control word";
        others.push_back(value);
        return true;
      });
  EXPECT_FALSE(table.Read({"--layer", "coast", "--x87", "0x37F"}));
  EXPECT_EQ(layer, "coast");
  EXPECT_EQ(others, (std::vector<std::string>{"0x37F"}));

  Fault fault = table.Read({"--layer", "sea"});
  EXPECT_EQ(fault.kind, Fault::Kind::kRefused);
  EXPECT_EQ(fault.message, "no layer is the sea");
  fault = table.Read({"--layer", "lake"});
  EXPECT_EQ(fault.kind, Fault::Kind::kBadValue);
  EXPECT_EQ(fault.expected, "coast");
  fault = table.Read({"--x87", "1"});
  EXPECT_EQ(fault.kind, Fault::Kind::kRefused);
  EXPECT_EQ(fault.message, "not a control word");
  // A known name without a value is reported as needing one, not in the reader's own words about
  // control words.
  fault = table.Read({"--x87"});
  EXPECT_EQ(fault.kind, Fault::Kind::kNeedsValue);
  EXPECT_EQ(fault.option, "--x87");
  fault = table.Read({"--y"});
  EXPECT_EQ(fault.kind, Fault::Kind::kUnknownOption);
}

TEST(OptionTable, ListsEachOptionWithItsHelpInOneColumn) {
  Targets t;
  const OptionTable table = TableFor(t, {});
  // The help text starts after 14 characters, just enough for "  --name TEXT " and "  --budget MS
  // ", and a line break in it continues at the same column. The alias and "--report", whose help
  // is empty, are not listed.
  EXPECT_EQ(table.Help(14),
            "  --strict    any fault counts\n"
            "  --name TEXT a name\n"
            "  --count N   how many,\n"
            "              at most 9\n"
            "  --budget MS milliseconds\n");
}

TEST(FaultText, WordsEachFaultAsTheToolsOrTheStandInDo) {
  struct Case {
    Fault fault;
    const char* tool;
    const char* standIn;
  };
  const Case cases[] = {
      {{Fault::Kind::kNone, "", "", "", ""}, "", ""},
      {{Fault::Kind::kNeedsValue, "--chunks", "", "", ""}, "--chunks needs a value", "--chunks needs a value"},
      {{Fault::Kind::kBadValue, "--chunks", "x", "a whole number", ""},
       "--chunks needs a whole number (got 'x')",
       "bad value for --chunks: \"x\" (a whole number)"},
      {{Fault::Kind::kRefused, "--key", "0:x", "", "its own words"}, "its own words", "its own words"},
      {{Fault::Kind::kUnknownOption, "--x", "", "", ""}, "unknown option --x", "unknown option --x (see --help)"},
      {{Fault::Kind::kStrayArgument, "", "word", "", ""},
       "unexpected argument word",
       "unknown option word (see --help)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FaultText(c.fault, Wording::kTool), c.tool);
    EXPECT_EQ(FaultText(c.fault, Wording::kStandIn), c.standIn);
  }
}

}  // namespace
