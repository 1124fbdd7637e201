// input_file.cpp -- a whole input file through stdio.
#include "input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "package/package.h"
#include "tool_message.h"

int read_input_file(const std::string& path, std::vector<std::uint8_t>* out, std::string* error)
{
    out->clear();
    const bool standard_input = path == "-";
    FILE* f = standard_input ? stdin : std::fopen(path.c_str(), "rb");
    // errno is taken straight after fopen, before any other call can change it; 0 here means the
    // file opened, and standard input counts as opened.
    int err = f ? 0 : errno;
    if (f) {
        // errno is cleared so that, when ferror is set, only a value the reads set is reported;
        // EIO stands in when the reads set none.
        errno = 0;
        unsigned char buf[65536];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
        // Reading a folder fails with EISDIR here rather than at fopen.
        if (std::ferror(f)) err = errno != 0 ? errno : EIO;
        // Standard input belongs to the process and stays open; only a file this call opened is
        // closed.
        if (!standard_input) std::fclose(f);
    }
    if (err == 0) return 1;
    *error = "Can't read " + (standard_input ? std::string("standard input") : tool_quote(path)) + ": " +
             std::strerror(err);
    return 0;
}

int read_package_entry(const std::string& name, std::vector<std::uint8_t>* out)
{
    const int size = package_entry_size(name.c_str());
    // The buffer is sized from the directory before the entry is opened; a size of 0 or less gives
    // an empty buffer.
    out->assign(size > 0 ? std::size_t(size) : 0, 0);
    FILE* f = package_open_file(name.c_str());
    if (!f) return 0;
    // Only a read that returns every byte of the directory's size counts as whole, so a file that
    // ends early gives 0.
    const bool whole = std::fread(out->data(), 1, out->size(), f) == out->size();
    std::fclose(f);
    return whole ? 1 : 0;
}
