// need_program.h -- a test that runs an outside program checks for it first and, when it is
// missing, fails with the Debian package that provides it (the "programs:" notes of
// scripts/deps.txt, also read by tests/e2e/need.bash).
#pragma once
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// "" when every program of the space-separated list is on the PATH, else a message naming the
// first missing one and its package.
inline std::string missing_program(const std::string& programs)
{
    std::istringstream list(programs);
    std::string program;
    while (list >> program) {
        if (std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0) continue;
        std::string package = "that provides it";
        std::ifstream deps(std::string(KVL_SOURCE_DIR) + "/scripts/deps.txt");
        // The note "# programs: NAME..." stands on the line right above its package.
        bool listed = false;
        for (std::string line; std::getline(deps, line);) {
            if (line.rfind("# programs:", 0) == 0) {
                listed = false;
                std::istringstream names(line.substr(11));
                for (std::string name; names >> name;)
                    listed = listed || name == program;
            } else if (!line.empty() && line[0] != '#') {
                if (listed) {
                    package = line.substr(0, line.find_first_of(" \t"));
                    break;
                }
            }
        }
        return program + " is not installed: this test needs the Debian package " + package +
               " (scripts/install-deps installs every package of scripts/deps.txt)";
    }
    return "";
}

// At the top of a test: ends it as failed when a program it runs is missing.
#define NEED_PROGRAMS(programs)                                           \
    do {                                                                  \
        const std::string kvl_missing_ = missing_program(programs);       \
        ASSERT_TRUE(kvl_missing_.empty()) << kvl_missing_;                \
    } while (0)
