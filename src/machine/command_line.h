// The words of an MS-DOS command line, as a program's start-up code takes them from its
// command tail: blanks, tabs, commas and semicolons separate, double quotes group.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc98 {

std::vector<std::string> split_command_line(std::string_view command_line);

}  // namespace pc98
