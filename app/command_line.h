// The command line: the words the program opens at start-up, and the line
// made from the host's arguments.
#pragma once

#include <string>
#include <vector>

// Words separated by blanks, a run of blanks counting as one. A run in
// double quotes is part of its word with the quotes dropped, so a host name
// with blanks stays one word.
std::vector<std::string> SplitCommandLine(const char* line);
// True for a word longer than three characters whose last three are "exe"
// in any case: the program's own path, which is never opened.
bool IsProgramWord(const std::string& word);
// The line of the arguments after the program's name: each argument that
// names a host file in the platform's path form, quoted when it holds a
// blank; others as given.
std::string CommandLineFromArguments(int argc, char** argv);
