/*
 * Turns a command's words into its arguments and options, or into a sentence that says what is
 * wrong. Parse goes through the words from left to right and looks each option up in the command's
 * Syntax; flags go to TakeFlag and options with a value to TakeOption, which hands license options
 * on to TakeLicenseOption. Problems travel as strings, and an empty one means success. The first
 * problem ends the parse, so the options may then be partly filled. The count of arguments is
 * checked last.
 */
#include "command_line.h"

#include <algorithm>
#include <cstring>

#include "calendar.h"

namespace {

// The options that take no value.
const char kFlags[] = " json rewrite license no-passphrase allow-expired help ";

// Every option of every command, for messages.
const char kAllOptions[] =
    " encoding group json format rewrite out passphrase-file passphrase-fd new-passphrase-file "
    "new-passphrase-fd no-passphrase license product edition features expires allow-expired "
    "seats serial serial-file revoked today machine now help ";

// The spaces added around name make it match whole entries only: "passphrase-file" is not found
// inside "new-passphrase-file". A list therefore has to begin and end with a space, or its first
// or last name is missed.
bool Listed(const char* list, const std::string& name) {
    return std::strstr(list, (" " + name + " ").c_str()) != nullptr;
}

std::vector<std::string> Words(const char* list) {
    std::vector<std::string> words;
    const char* at = list;
    while (*at != '\0') {
        while (*at == ' ') ++at;
        const char* end = at;
        while (*end != '\0' && *end != ' ') ++end;
        // The space that ends a list leads to one last empty word, which is dropped here.
        if (end != at) words.emplace_back(at, end);
        at = end;
    }
    return words;
}

// Optimal string alignment distance: insertions, deletions, changes and
// swaps of two neighbours each count one.
size_t Distance(const std::string& a, const std::string& b) {
    // d[i][j] is the distance between the first i bytes of a and the first j of b. Row and column
    // 0 compare with an empty string, so they just count up.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // The last two letters are crossed: "jsno" against "json" costs d[2][2] + 1 = 1, where
            // two changes would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// Gives -1 for anything but one to six digits. The length limit keeps std::stoi in range, and with
// no sign accepted, a negative result can only mean a refusal.
int ParseDescriptor(const std::string& value) {
    if (value.empty() || value.size() > 6 ||
        value.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(value);
}

// An option's value into options; empty when taken, else the reason.
std::string TakeOption(const std::string& name, const std::string& value, Options& options) {
    // The chain below has no final else: a name without a branch counts as taken and its value is
    // dropped, so a new option with a value needs a branch as well as its place in the lists.
    if (IsLicenseOption(name)) return TakeLicenseOption(name, value, options.license);
    PassphraseOptions& passphrase = options.passphrase;
    if (name == "encoding") {
        if (!options.encoding.Open(value)) {
            return "unknown encoding '" + value +
                   "': this system knows no character set of that name";
        }
    } else if (name == "group") {
        const size_t digits = value.find_first_not_of("0123456789");
        // 0 stands for every refusal: an empty value, a non-digit, four characters or more, and
        // zero itself, as in "000". The length is tested before std::stoul, which thus cannot
        // overflow.
        const unsigned long size = digits == std::string::npos && !value.empty() && value.size() < 4
                                       ? std::stoul(value)
                                       : 0;
        if (size == 0) return "--group takes a number of digits from 1 to 999, not '" + value + "'";
        options.group = size;
    } else if (name == "format") {
        if (value != "hex" && value != "c") return "--format takes hex or c, not '" + value + "'";
        options.c_format = value == "c";
    } else if (name == "out") {
        options.out = value;
    } else if (name == "machine") {
        options.machine = value;
    } else if (name == "now") {
        if (!ParseMinute(value, options.now)) {
            return "--now takes a minute YYYY-MM-DDTHH:MMZ, in UTC, not '" + value + "'";
        }
        // Needs its own flag because 0, the default of now, is itself a minute: the first of 1970.
        options.now_given = true;
    } else if (name == "passphrase-file" || name == "new-passphrase-file") {
        (name == "passphrase-file" ? passphrase.file : passphrase.new_file) = value;
    } else if (name == "passphrase-fd" || name == "new-passphrase-fd") {
        const int descriptor = ParseDescriptor(value);
        if (descriptor < 0)
            return "--" + name + " takes a file descriptor's number, not '" + value + "'";
        (name == "passphrase-fd" ? passphrase.descriptor : passphrase.new_descriptor) = descriptor;
    }
    return {};
}

void TakeFlag(const std::string& name, Options& options) {
    if (name == "json") options.json = true;
    if (name == "rewrite") options.rewrite = true;
    if (name == "license") options.license.issue = true;
    if (name == "no-passphrase") options.passphrase.none = true;
    if (name == "allow-expired") options.license.allow_expired = true;
    if (name == "help") options.help = true;
}

// "FILE NAME|-", as the usage names the arguments.
std::string ArgumentNames(const Syntax& syntax) {
    std::string names;
    for (const char* argument : syntax.arguments)
        names += (names.empty() ? "" : " ") + std::string(argument);
    return names;
}

// A word that starts with a dash and is no option of the command: the
// option it may have meant, or "--" before an argument like it.
std::string UnknownOption(const Syntax& syntax, const std::string& word) {
    const size_t dashes = word.compare(0, 2, "--") == 0 ? 2 : 1;
    const size_t equals = word.find('=');
    // Leaves out the dashes and any value: "--grop=5" gives "grop".
    const std::string name =
        word.substr(dashes, equals == std::string::npos ? equals : equals - dashes);
    const std::string command = syntax.name;
    if (dashes == 1 && Listed(syntax.options, name)) {
        return word + ": options start with two dashes, --" + name;
    }
    // Parse has already ruled out the command's own options with two dashes, so a name found here
    // belongs to other commands only.
    if (dashes == 2 && Listed(kAllOptions, name)) {
        return command + " takes no option --" + name + "; 'vorncrypt help " + command +
               "' lists those it takes";
    }
    // Only this command's options are candidates, so the suggestion is one that it takes.
    const std::string nearest = Nearest(name, Words(syntax.options));
    if (!nearest.empty())
        return std::string(dashes, '-') + name + ": did you mean --" + nearest + "?";
    return command + " takes no option " + word +
           "; an argument that starts with '-' goes after '--': vorncrypt " + command +
           " [OPTIONS] -- " + ArgumentNames(syntax);
}

// "FILE and NAME|-", the arguments from first on that must be given.
std::string Missing(const Syntax& syntax, size_t first) {
    std::vector<std::string> names;
    for (size_t i = first; i < syntax.arguments.size(); ++i) {
        if (syntax.arguments[i][0] != '[') names.emplace_back(syntax.arguments[i]);
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

// An argument in brackets may be left out: "PUBLIC", "NAME|-", "[KEY]" takes two or three words.
// Words fill the arguments from the left, so the number given is also the index of the first one
// missing.
std::string CheckCount(const Syntax& syntax, const std::vector<std::string>& positional) {
    size_t fewest = 0;
    for (const char* argument : syntax.arguments) fewest += argument[0] == '[' ? 0 : 1;
    const size_t most = syntax.arguments.size();
    const std::string command = syntax.name;
    if (positional.size() < fewest) {
        return command + " needs " + Missing(syntax, positional.size()) + ": vorncrypt " + command +
               " [OPTIONS] " + ArgumentNames(syntax);
    }
    if (positional.size() > most) {
        return command + " takes " +
               (most == 0
                    ? "no arguments"
                    : "at most " + std::to_string(most) + " argument" + (most == 1 ? "" : "s")) +
               ", and '" + positional[most] + "' is one more (quote a name that holds spaces)";
    }
    return {};
}

}  // namespace

// A distance must fall below best to count: four letters start it at 2, so one mistake passes, and
// six start it at 3, so two do. A beginning of three letters or more counts as one mistake, so
// "enc" finds "encoding". On a tie the earlier candidate stays.
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string nearest;
    size_t best = word.size() / 3 + 1;  // a third of the word's letters may be wrong
    for (const std::string& candidate : candidates) {
        const bool prefix = word.size() >= 3 && candidate.compare(0, word.size(), word) == 0;
        const size_t distance = prefix ? 1 : Distance(word, candidate);
        if (distance < best || (distance == best && nearest.empty() && prefix)) {
            best = distance;
            nearest = candidate;
        }
    }
    // Long words start with a looser bound, nine letters with 4, so a match three mistakes away
    // can get this far and is refused here.
    return best <= 2 ? nearest : std::string();
}

// Adds to arguments without clearing it, so the caller should pass a fresh one.
std::string Parse(const Syntax& syntax, const std::vector<std::string>& words,
                  Arguments& arguments) {
    // Help first: whatever else the words hold, they ask how to use this.
    for (const std::string& word : words) {
        // After "--" even "--help" is a plain argument. Before it, "--help" counts as a call for
        // help even where an option's value would stand.
        if (word == "--") break;
        if (word == "--help" || word == "-h") {
            arguments.options.help = true;
            return {};
        }
    }
    bool options_ended = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // The length test makes "-" and an empty word arguments. Since options_ended comes first,
        // a second "--" is an argument too.
        if (options_ended || word.size() < 2 || word[0] != '-') {
            arguments.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            options_ended = true;
            continue;
        }
        const size_t equals = word.find('=');
        const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
        // The dashes are compared because name merely skips two characters: "-xjson" would
        // otherwise pass as json.
        const bool known =
            word.compare(0, 2, "--") == 0 && !name.empty() && Listed(syntax.options, name);
        if (!known) return UnknownOption(syntax, word);
        arguments.options.given.push_back(name);
        if (Listed(kFlags, name)) {
            if (equals != std::string::npos) return "--" + name + " takes no value";
            TakeFlag(name, arguments.options);
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            // The next word is taken whatever it starts with, and the increment keeps the loop
            // from reading it again as an argument or option.
            value = words[++i];
        } else {
            return "--" + name + " needs a value";
        }
        const std::string refused = TakeOption(name, value, arguments.options);
        if (!refused.empty()) return refused;
    }
    return CheckCount(syntax, arguments.positional);
}
