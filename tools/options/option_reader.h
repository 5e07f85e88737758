// One reader for the command lines of every program of the project: each
// option is declared once, with its name, the kind of value it takes, its
// line of --help and where its value goes; the reader walks the arguments,
// reads numbers one way and prints the option list of --help.
//
// The reader says what is wrong with a command line as a Fault; each
// program words the fault in its own message, so that its users read what
// they always read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace option_reader {

// The number type of an option's target, optional or not.
template <typename T>
struct ValueOf {
  using type = T;
};
template <typename T>
struct ValueOf<std::optional<T>> {
  using type = T;
};

// Numbers are read without the process locale: an optional '+', then
// decimal digits (with '-' for a negative number; a point, and an
// exponent, for a real number). Nothing before or after.
bool ReadWholeNumber(const std::string& text, std::int64_t& value);
bool ReadRealNumber(const std::string& text, double& value);  // finite values only

struct Fault {
  enum class Kind {
    kNone,
    kUnknownOption,  // `option` is no option of the program
    kNeedsValue,     // `option` ends the command line without its value
    kBadValue,       // `value` is not what `option` takes: `expected`
    kRefused,        // a handler refused `value` of `option`: `message`
    kStrayArgument,  // `value` is not an option, and the program takes no operands
  };
  Kind kind = Kind::kNone;
  std::string option;    // as written
  std::string value;     // as written
  std::string expected;  // for kBadValue: what the option takes, as declared
  std::string message;   // for kRefused: the handler's own words

  explicit operator bool() const { return kind != Kind::kNone; }
};

// The two wordings of a fault that most programs share: the data tools'
// ("--chunks needs a whole number (got 'x')", "unknown option --x") and
// the stand-in's ("bad value for --frames: \"x\" (a count)", "unknown
// option --x (see --help)"). A handler's own words (kRefused) stand as
// they are.
enum class Wording { kTool, kStandIn };
std::string FaultText(const Fault& fault, Wording wording);

// The stand-in's words for a value `option` does not take.
std::string BadValueText(const std::string& option, const std::string& value, const std::string& expected);

// How a program's words are told apart from its options.
struct Syntax {
  bool equalsJoinsValue = false;         // "--name=value" as well as "--name value"
  bool doubleDashEndsOptions = false;    // "--" alone: every word after it is an operand
  bool firstOperandEndsOptions = false;  // the words after the first operand are not read
  bool emptyValueIsMissing = false;      // "--name ''" is "--name" without its value
};

// The data tools' syntax: "--name=value" as well as "--name value", and
// "--" before operands that start with '-'.
constexpr Syntax kToolSyntax{true, true, false, false};

class OptionTable {
 public:
  explicit OptionTable(Syntax syntax = {}) : syntax_(syntax) {}

  // An option without a value.
  OptionTable& Flag(const std::string& name, const std::string& help, bool& target);
  // A flag listed in --help with the words it stands with (an operand).
  OptionTable& Flag(const std::string& name, const std::string& shownWith, const std::string& help, bool& target);
  // A text value, taken as it is.
  OptionTable& Text(const std::string& name, const std::string& valueName, const std::string& help,
                    std::string& target);
  OptionTable& Text(const std::string& name, const std::string& valueName, const std::string& help,
                    std::optional<std::string>& target);
  // A whole number from `low` to `high`; otherwise kBadValue with
  // `expected`.
  template <typename Integer>
  OptionTable& Whole(const std::string& name, const std::string& valueName, const std::string& help, Integer& target,
                     std::int64_t low, std::int64_t high, const std::string& expected) {
    static_assert(std::numeric_limits<Integer>::is_integer);
    return Add(name, valueName, help, WholeReader(target, low, high), expected);
  }
  template <typename Integer>
  OptionTable& Whole(const std::string& name, const std::string& valueName, const std::string& help,
                     std::optional<Integer>& target, std::int64_t low, std::int64_t high, const std::string& expected) {
    static_assert(std::numeric_limits<Integer>::is_integer);
    return Add(name, valueName, help, WholeReader(target, low, high), expected);
  }
  // A real number for which `accept` holds (all finite numbers by default).
  OptionTable& Real(
      const std::string& name, const std::string& valueName, const std::string& help, double& target,
      const std::string& expected, const std::function<bool(double)>& accept = [](double) { return true; }) {
    return Add(name, valueName, help, RealReader(target, accept), expected);
  }
  OptionTable& Real(
      const std::string& name, const std::string& valueName, const std::string& help, std::optional<double>& target,
      const std::string& expected, const std::function<bool(double)>& accept = [](double) { return true; }) {
    return Add(name, valueName, help, RealReader(target, accept), expected);
  }
  // A value the program reads itself: `read` returns false to refuse it,
  // with kBadValue and `expected`, or with kRefused when it writes its own
  // words to `why`.
  using ValueReader = std::function<bool(const std::string& value, std::string& why)>;
  OptionTable& Custom(const std::string& name, const std::string& valueName, const std::string& help,
                      const ValueReader& read, const std::string& expected = std::string());
  // Another name for the option declared as `name`, listed nowhere.
  OptionTable& Alias(const std::string& alias, const std::string& name);
  // Words that are no option. Without a handler they are kStrayArgument.
  OptionTable& Operands(const std::function<void(const std::string&)>& take);
  // Options the table does not declare, read by someone else: `read` gets
  // the option and the word after it (empty at the end) and says whether
  // the option is its own, one that takes a value; `why` as for Custom.
  using OtherReader = std::function<bool(const std::string& option, const std::string& value, std::string& why)>;
  OptionTable& Others(const OtherReader& read);

  // Reads `arguments` (without the program name) from the left, storing
  // each value as it is met, up to the first fault.
  Fault Read(const std::vector<std::string>& arguments) const;

  // The option list of --help: per option "  NAME VALUE", its help from
  // `column` on (one space after a longer label), the help's further lines
  // indented to `column`. Options declared without help are not listed.
  std::string Help(std::size_t column) const;

 private:
  struct Option {
    std::string name;
    std::string valueName;
    std::string help;
    bool* flag = nullptr;  // a flag's target
    ValueReader read;      // a valued option's reader
    std::string expected;
  };
  OptionTable& Add(const std::string& name, const std::string& valueName, const std::string& help,
                   const ValueReader& read, const std::string& expected);
  const Option* Find(const std::string& name) const;
  // Stores a whole number from `low` to `high` in `target` (an integer, or
  // an optional one), which the caller keeps alive while the table reads.
  template <typename Target>
  static ValueReader WholeReader(Target& target, std::int64_t low, std::int64_t high) {
    return [&target, low, high](const std::string& text, std::string&) {
      std::int64_t number = 0;
      if (!ReadWholeNumber(text, number) || number < low || number > high) {
        return false;
      }
      target = static_cast<typename ValueOf<Target>::type>(number);
      return true;
    };
  }
  template <typename Target>
  static ValueReader RealReader(Target& target, const std::function<bool(double)>& accept) {
    return [&target, accept](const std::string& text, std::string&) {
      double number = 0.0;
      if (!ReadRealNumber(text, number) || !accept(number)) {
        return false;
      }
      target = number;
      return true;
    };
  }

  Syntax syntax_;
  std::vector<Option> options_;
  std::vector<std::pair<std::string, std::string>> aliases_;
  std::function<void(const std::string&)> operands_;
  OtherReader others_;
};

}  // namespace option_reader
