/*
 * Turns the host's arguments into one command line and splits such a line back into words. Quotes
 * added while joining keep a name with blanks whole when it is split.
 */
#include "app/command_line.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/kernel.h"

std::vector<std::string> SplitCommandLine(const char* line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char* p = line ? line : ""; *p; ++p) {
        if (*p == '"') {
            // A quote also starts a word, so a pair with nothing between gives an empty word, and
            // "b c"d gives the single word b cd.
            quoted = !quoted;
            inWord = true;
        } else if (*p == ' ' && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += *p;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

bool IsProgramWord(const std::string& word) {
    if (word.size() <= 3) return false;
    const char* tail = word.c_str() + word.size() - 3;
    // The casts matter because tolower is undefined for negative char values.
    return std::tolower(uint8_t(tail[0])) == 'e' && std::tolower(uint8_t(tail[1])) == 'x' &&
           std::tolower(uint8_t(tail[2])) == 'e';
}

std::string CommandLineFromArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        char host[PATH_MAX];
        char platform[1024];
        // An argument that resolves to no existing path, such as an option, keeps its own
        // spelling.
        if (realpath(argv[i], host) && HostToPlatformPath(host, platform, sizeof platform)) word = platform;
        if (word.find(' ') != std::string::npos) word = "\"" + word + "\"";
        if (!line.empty()) line += ' ';
        line += word;
    }
    return line;
}
