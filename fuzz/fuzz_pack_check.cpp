// fuzz_pack_check.cpp -- any bytes as a package through the checks of "kvl-pack check": one line
// per problem, and a package the checks pass must open, and each of its animations must load.
#include <cstdint>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "anim_fixtures.h"
#include "check.h"
#include "check_ani.h"
#include "fuzz_common.h"
#include "image/pcx.h"
#include "package/package.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The decoder prints a line per picture; thousands of them a second would only slow the run.
    pcx_report_pictures(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = memory_file(data, size);
    if (package_open(path.c_str()) && declares_large_picture(data, size)) return 0;

    std::vector<std::string> problems = check_package_structure(path);
    if (problems.empty()) {
        FUZZ_REQUIRE(package_open(path.c_str()) == 1);
        problems = check_animations(path);
    }
    for (const std::string& p : problems) FUZZ_REQUIRE(!p.empty() && p.find('\n') == std::string::npos);
    if (!problems.empty()) return 0;

    FUZZ_REQUIRE(package_open(path.c_str()) == 1);
    for (int i = 0; i < package_entry_count(); ++i) {
        const char* name = package_entries()[i].name;
        if (ends_with(name, ".ani")) FUZZ_REQUIRE(AnimationPtr(load_animation(name)) != nullptr);
    }
    return 0;
}
