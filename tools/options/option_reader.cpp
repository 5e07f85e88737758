/*
 * Keeps a list of declared options and walks a command line from the left against it, handing each
 * word to a flag, a value reader, the operand handler or the handler for undeclared options.
 * Declarations fill the table first and return it, so that they chain; reading then writes
 * straight into the callers' variables through the references and closures the table holds. The
 * walk stops at the first fault and returns it as data, which is put into words separately.
 * Targets stored before the fault keep their new values.
 */
#include "option_reader.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

namespace option_reader {

namespace {

// The digits of a number after its optional '+'; null when a sign follows
// the '+' or nothing does.
const char* AfterPlus(const std::string& text) {
  // std::from_chars takes a '-' but no '+', so the plus is stepped over here. A second sign must
  // be refused by hand, or "+-5" would be read as -5.
  const char* begin = text.data();
  const char* const end = begin + text.size();
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin == end || *begin == '-' || *begin == '+') {
      return nullptr;
    }
  }
  return begin == end ? nullptr : begin;
}

// A lone "-" counts as an operand. A negative number such as "-5" counts as an option word, unless
// it is taken as the value of the option before it.
bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

}  // namespace

bool ReadWholeNumber(const std::string& text, std::int64_t& value) {
  const char* const begin = AfterPlus(text);
  if (begin == nullptr) {
    return false;
  }
  const char* const end = text.data() + text.size();
  std::int64_t number = 0;
  const auto [stop, error] = std::from_chars(begin, end, number);
  // "12x" stops at the 'x', short of the end, and a number beyond 64 bits sets the error. `value`
  // is written only on success, so a caller's default survives a refusal.
  if (error != std::errc{} || stop != end) {
    return false;
  }
  value = number;
  return true;
}

bool ReadRealNumber(const std::string& text, double& value) {
  const char* const begin = AfterPlus(text);
  if (begin == nullptr) {
    return false;
  }
  const char* const end = text.data() + text.size();
  double number = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, number);
  // std::from_chars also accepts words such as "inf" and "nan", which the finite check turns away.
  if (error != std::errc{} || stop != end || !std::isfinite(number)) {
    return false;
  }
  value = number;
  return true;
}

std::string FaultText(const Fault& fault, Wording wording) {
  const bool tool = wording == Wording::kTool;
  switch (fault.kind) {
    case Fault::Kind::kNone:
      return std::string();
    case Fault::Kind::kNeedsValue:
      return fault.option + " needs a value";
    case Fault::Kind::kBadValue:
      return tool ? fault.option + " needs " + fault.expected + " (got '" + fault.value + "')"
                  : BadValueText(fault.option, fault.value, fault.expected);
    case Fault::Kind::kRefused:
      return fault.message;
    case Fault::Kind::kUnknownOption:
      return tool ? "unknown option " + fault.option : "unknown option " + fault.option + " (see --help)";
    case Fault::Kind::kStrayArgument:
      return tool ? "unexpected argument " + fault.value : "unknown option " + fault.value + " (see --help)";
  }
  // Each kind returns inside the switch; this is reached only by a value outside the enumeration.
  return std::string();
}

std::string BadValueText(const std::string& option, const std::string& value, const std::string& expected) {
  return "bad value for " + option + ": \"" + value + "\" (" + expected + ")";
}

OptionTable& OptionTable::Flag(const std::string& name, const std::string& help, bool& target) {
  Option option;
  option.name = name;
  option.help = help;
  // A non-null `flag` is what marks an option as taking no value; its `read` stays empty and is
  // not called.
  option.flag = &target;
  options_.push_back(std::move(option));
  return *this;
}

OptionTable& OptionTable::Flag(const std::string& name, const std::string& shownWith, const std::string& help,
                               bool& target) {
  Flag(name, help, target);
  // The entry just added is the last one. Its value name only changes the help: reading goes by
  // `flag`, so the option still consumes no further word.
  options_.back().valueName = shownWith;
  return *this;
}

namespace {

template <typename Target>
OptionTable::ValueReader TextReader(Target& target) {
  // The closure keeps a reference, so the target must outlive the table's use. An empty text is
  // accepted, and an optional target then holds an empty string rather than nothing.
  return [&target](const std::string& value, std::string&) {
    target = value;
    return true;
  };
}

}  // namespace

OptionTable& OptionTable::Text(const std::string& name, const std::string& valueName, const std::string& help,
                               std::string& target) {
  return Add(name, valueName, help, TextReader(target), std::string());
}

OptionTable& OptionTable::Text(const std::string& name, const std::string& valueName, const std::string& help,
                               std::optional<std::string>& target) {
  return Add(name, valueName, help, TextReader(target), std::string());
}

OptionTable& OptionTable::Custom(const std::string& name, const std::string& valueName, const std::string& help,
                                 const ValueReader& read, const std::string& expected) {
  return Add(name, valueName, help, read, expected);
}

OptionTable& OptionTable::Alias(const std::string& alias, const std::string& name) {
  // The name is looked up only while reading, so an alias may be declared before its option.
  aliases_.emplace_back(alias, name);
  return *this;
}

OptionTable& OptionTable::Operands(const std::function<void(const std::string&)>& take) {
  operands_ = take;
  return *this;
}

OptionTable& OptionTable::Others(const OtherReader& read) {
  others_ = read;
  return *this;
}

OptionTable& OptionTable::Add(const std::string& name, const std::string& valueName, const std::string& help,
                              const ValueReader& read, const std::string& expected) {
  Option option;
  option.name = name;
  option.valueName = valueName;
  option.help = help;
  option.read = read;
  option.expected = expected;
  options_.push_back(std::move(option));
  return *this;
}

const OptionTable::Option* OptionTable::Find(const std::string& name) const {
  // An alias is resolved one step, not through a chain. If an alias is declared twice the last one
  // wins; if an option is, the first one does.
  std::string wanted = name;
  for (const auto& [alias, target] : aliases_) {
    if (alias == name) {
      wanted = target;
    }
  }
  for (const Option& option : options_) {
    if (option.name == wanted) {
      return &option;
    }
  }
  return nullptr;
}

Fault OptionTable::Read(const std::vector<std::string>& arguments) const {
  bool onlyOperands = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& word = arguments[k];
    if (onlyOperands || !IsOptionWord(word)) {
      if (!operands_) {
        return Fault{Fault::Kind::kStrayArgument, std::string(), word, std::string(), std::string()};
      }
      operands_(word);
      if (syntax_.firstOperandEndsOptions) {
        return Fault{};
      }
      continue;
    }
    // Once this has been seen, a second "--" is an operand like any other word.
    if (syntax_.doubleDashEndsOptions && word == "--") {
      onlyOperands = true;
      continue;
    }
    std::string name = word;
    std::optional<std::string> joined;
    const Option* option = Find(word);
    // The whole word is tried first, then the part before the first '=': "--name=a=b" gives
    // "--name" the value "a=b". A flag is not split, so "--flag=x" stays undeclared and goes on to
    // the other handler or the unknown-option fault.
    if (option == nullptr && syntax_.equalsJoinsValue) {
      const std::size_t equals = word.find('=');
      if (equals != std::string::npos) {
        const Option* const candidate = Find(word.substr(0, equals));
        if (candidate != nullptr && candidate->flag == nullptr) {
          option = candidate;
          name = word.substr(0, equals);
          joined = word.substr(equals + 1);
        }
      }
    }
    if (option == nullptr) {
      if (others_) {
        const bool hasNext = k + 1 < arguments.size();
        std::string why;
        // The handler is asked even at the end of the line, with an empty value, because only it
        // can tell a missing value from an unknown option.
        if (others_(word, hasNext ? arguments[k + 1] : std::string(), why)) {
          if (!hasNext) {
            return Fault{Fault::Kind::kNeedsValue, word, std::string(), std::string(), std::string()};
          }
          ++k;
          if (!why.empty()) {
            return Fault{Fault::Kind::kRefused, word, arguments[k], std::string(), why};
          }
          continue;
        }
      }
      return Fault{Fault::Kind::kUnknownOption, word, std::string(), std::string(), std::string()};
    }
    if (option->flag != nullptr) {
      *option->flag = true;
      continue;
    }
    if (!joined) {
      // Only a separate word can be missing: "--name=" has already set `joined` to an empty text,
      // which goes to the reader whatever the syntax says.
      if (k + 1 == arguments.size() || (syntax_.emptyValueIsMissing && arguments[k + 1].empty())) {
        return Fault{Fault::Kind::kNeedsValue, name, std::string(), std::string(), std::string()};
      }
      // Stepping `k` past the value keeps it from being read again as an option or operand, so
      // "--name -5" works.
      joined = arguments[++k];
    }
    std::string why;
    if (!option->read(*joined, why)) {
      // The reader's own words take precedence over the declared expectation. `name` is the
      // spelling the user typed, alias included.
      if (!why.empty()) {
        return Fault{Fault::Kind::kRefused, name, *joined, std::string(), why};
      }
      return Fault{Fault::Kind::kBadValue, name, *joined, option->expected, std::string()};
    }
  }
  return Fault{};
}

std::string OptionTable::Help(std::size_t column) const {
  std::string text;
  for (const Option& option : options_) {
    if (option.help.empty()) {
      continue;
    }
    std::string label = "  " + option.name + (option.valueName.empty() ? "" : " " + option.valueName);
    // With `column` 20, "  --out FILE" has 12 characters and gets 8 spaces. Comparing first keeps
    // the unsigned subtraction from wrapping round on a longer label.
    label.append(label.size() < column ? column - label.size() : 1, ' ');
    text += label;
    std::size_t start = 0;
    while (start < option.help.size()) {
      std::size_t end = option.help.find('\n', start);
      if (end == std::string::npos) {
        end = option.help.size();
      }
      // The first line follows the label; only later ones need the indent.
      if (start > 0) {
        text.append(column, ' ');
      }
      text.append(option.help, start, end - start);
      text += '\n';
      // Skips the line break. A break at the very end of the help leaves `start` at its size, so
      // no blank line is added.
      start = end + 1;
    }
  }
  return text;
}

}  // namespace option_reader
