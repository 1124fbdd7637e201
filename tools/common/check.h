// check.h -- checks behind "kvl-pack check": each returns its problems, one phrase per problem.
#pragma once
#include <string>
#include <vector>

// A checker looks at the package file at path and returns one line per problem, without the
// package path (the caller prefixes it); an empty list means it found nothing wrong.
using PackageChecker = std::vector<std::string> (*)(const std::string& path);

// The file's structure: a readable entry count the file can hold, names with their zero byte
// that follow the naming rules, strict byte order with no name twice, offsets inside the file,
// past the directory and never decreasing. Stops early only when the directory itself cannot
// be read.
std::vector<std::string> check_package_structure(const std::string& path);

// Shows a name with bytes outside printable ASCII as \xNN, so problems print safely.
std::string printable_name(const std::string& name);
