// The options of the command-line tools in one table, so that a letter means
// one option, the same in every tool (-j is --jobs; --json has no letter).
// Each tool takes the options it needs from here and refuses the others.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vexlortools {

struct OptionName {
    char letter;       // the short form "-x", or 0 without one
    const char* name;  // the long form, without its "--"
    bool takesValue;
};

inline constexpr OptionName kOptions[] = {
    {'h', "help", false},     {0, "version", false},   {'v', "verbose", false},
    {'o', "output", true},    {0, "format", true},     {0, "json", false},
    {'t', "to", true},        {'j', "jobs", true},     {0, "output-dir", true},
    {0, "quality", true},     {0, "resize", true},     {0, "tone-map", false},
    {0, "no-clobber", false}, {'s', "size", true},     {'f', "folder", true},
    {'c', "contains", true},  {0, "max-pixels", true}, {0, "cache", false},
};

constexpr bool LettersAndNamesAreUnique() {
    for (size_t i = 0; i < std::size(kOptions); ++i)
        for (size_t j = i + 1; j < std::size(kOptions); ++j)
            if ((kOptions[i].letter != 0 && kOptions[i].letter == kOptions[j].letter) ||
                std::string_view(kOptions[i].name) == kOptions[j].name)
                return false;
    return true;
}
static_assert(LettersAndNamesAreUnique(), "a letter or a name means one option in every tool");

// The table's row of the long name `name`; a name not in the table does not
// compile where the call is evaluated at compile time, and is null otherwise.
constexpr const OptionName* FindOption(std::string_view name) {
    for (const OptionName& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// Whether `arg` is the option `name` without a value: "--name" or "-x".
inline bool IsOption(const std::string& arg, std::string_view name) {
    const OptionName* option = FindOption(name);
    if (!option) return false;
    if (arg.size() == 2 && arg[0] == '-' && option->letter != 0) return arg[1] == option->letter;
    return arg.size() == name.size() + 2 && arg.compare(0, 2, "--") == 0 &&
           arg.compare(2, std::string::npos, name) == 0;
}

// Reads the option at argv[i] when it is the option `name` with a value:
// "-o OUT", "-oOUT", "--output OUT", "--output=OUT" (i moves past a separate
// value). None when argv[i] is another option; an empty text once the value
// is in `into`; the usage problem when the value is missing.
inline std::optional<std::string> OptionValue(int argc, char** argv, int& i, std::string_view name,
                                              std::optional<std::string>& into) {
    const OptionName* option = FindOption(name);
    if (!option || !option->takesValue) return std::nullopt;
    const std::string arg = argv[i];
    const std::string longForm = "--" + std::string(name);
    const bool hasLetter =
        option->letter != 0 && arg.size() >= 2 && arg[0] == '-' && arg[1] == option->letter;
    if (arg == longForm || (hasLetter && arg.size() == 2)) {
        if (i + 1 >= argc) return "option '" + arg + "' requires an argument";
        into = argv[++i];
        return std::string();
    }
    if (hasLetter) {
        into = arg.substr(2);
        return std::string();
    }
    if (arg.compare(0, longForm.size() + 1, longForm + "=") == 0) {
        into = arg.substr(longForm.size() + 1);
        return std::string();
    }
    return std::nullopt;
}

// OptionValue for each of `options` (a name and where its value goes) in
// turn: the answer of the first that argv[i] is, or none.
inline std::optional<std::string> OptionValueOf(
    int argc, char** argv, int& i,
    std::initializer_list<std::pair<std::string_view, std::optional<std::string>*>> options) {
    for (const auto& [name, into] : options)
        if (auto answer = OptionValue(argc, argv, i, name, *into)) return answer;
    return std::nullopt;
}

}  // namespace vexlortools
