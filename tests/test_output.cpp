// test_output.cpp -- the tools' output files: whole or absent, the destination kept on every
// failure, no temporary file left by an error, a full file size limit or an interrupting signal.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures.h"
#include "output.h"

namespace {

// A fresh empty folder, removed with its contents when the test ends.
struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, so it needs the string's
        // writable data().
        std::string pattern = fixture_path("outdir-XXXXXX");
        path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        // Only the folder's direct entries are removed; rmdir then removes the folder only if it
        // is empty.
        for (const auto& name : names()) std::remove((path + "/" + name).c_str());
        rmdir(path.c_str());
    }
    // The names are sorted and exclude "." and "..", so tests can compare the listing with an
    // exact vector. That lets a test see any leftover temporary file.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
            closedir(d);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int write_text(const std::string& path, const std::string& text, bool overwrite, std::string* error)
{
    return output_write_file(path, text.data(), text.size(), overwrite, error);
}

// Runs body in a child process and returns its wait status; body's result is the exit status.
int in_child(const std::function<int()>& body)
{
    // Flushing before fork keeps text buffered in stdio from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    // _exit ends the child without running exit handlers or flushing the copied stdio buffers.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(Output, WritesWholeFilesAndReplacesOnlyWhenAsked)
{
    TempDir dir;
    const std::string path = dir.path + "/out.dat";
    std::string error;
    ASSERT_TRUE(write_text(path, "first", false, &error)) << error;
    EXPECT_EQ(read_text(path), "first");

    // Without overwrite an existing destination is refused, and its contents stay as they were.
    EXPECT_FALSE(write_text(path, "second", false, &error));
    EXPECT_EQ(error, "\"" + path + "\" already exists; use --force to replace it");
    EXPECT_EQ(read_text(path), "first");

    ASSERT_TRUE(write_text(path, "third", true, &error)) << error;
    EXPECT_EQ(read_text(path), "third");
    // Only the destination is left, so writing and replacing leave no temporary file behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.dat"});
}

// The destination is created by someone else between output_open and output_commit. A commit
// without overwrite must then refuse, keep their bytes and remove its own pending file.
TEST(Output, AFileThatAppearsMeanwhileIsNotReplaced)
{
    TempDir dir;
    const std::string path = dir.path + "/late.dat";
    OutputFile out;
    std::string error;
    ASSERT_TRUE(output_open(&out, path, false, &error)) << error;
    ASSERT_TRUE(output_write(&out, "mine", 4, &error)) << error;
    write_file(path, Bytes{'t', 'h', 'e', 'i', 'r', 's'});
    EXPECT_FALSE(output_commit(&out, &error));
    EXPECT_EQ(error, "\"" + path + "\" already exists; use --force to replace it");
    EXPECT_EQ(read_text(path), "theirs");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"late.dat"});
}

TEST(Output, FailuresNameTheDestinationAndLeaveNothing)
{
    TempDir dir;
    std::string error;
    const std::string nowhere = dir.path + "/no/such/folder/p.dat";
    EXPECT_FALSE(write_text(nowhere, "x", true, &error));
    EXPECT_EQ(error, "Can't write \"" + nowhere + "\": " + std::strerror(ENOENT));

    // Past the file size limit a write fails with EFBIG instead of ending the process; the file
    // being written goes and the one it was to replace stays.
    const std::string path = dir.path + "/big.dat";
    write_file(path, Bytes{'o', 'l', 'd'});
    // The file size limit and signal handling are set in a child so they do not affect the test
    // process. Exit codes 10, 11 and 12 name the step that went wrong; 0 means the expected
    // failure and message.
    const int status = in_child([&] {
        output_clean_up_on_signals();
        const rlimit limit{1000, 1000};
        // A limit of 1000 bytes against 5000 bytes written guarantees the write crosses the limit.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        const std::string big(5000, 'b');
        std::string message;
        if (write_text(path, big, true, &message)) return 11;
        return message == "Can't write \"" + path + "\": " + std::strerror(EFBIG) ? 0 : 12;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(path), "old");

    // A file the tool gives up on itself goes too.
    OutputFile out;
    ASSERT_TRUE(output_open(&out, dir.path + "/given-up.dat", true, &error)) << error;
    ASSERT_TRUE(output_write(&out, "part", 4, &error)) << error;
    // output_abandon takes the caller's reason and builds the same "Can't write" message around
    // it.
    output_abandon(&out, "the input ended early", &error);
    EXPECT_EQ(error, "Can't write \"" + dir.path + "/given-up.dat\": the input ended early");
    // given-up.dat never appears, and no temporary file of either write remains.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"big.dat"});
}

// Both signals are tried, each in a fresh folder with a child of its own.
TEST(Output, AnInterruptingSignalRemovesEveryPendingFileAndEndsTheTool)
{
    for (const int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal_number));
        TempDir dir;
        write_file(dir.path + "/kept.dat", Bytes{'o', 'l', 'd'});
        const int status = in_child([&] {
            output_clean_up_on_signals();
            std::string error;
            OutputFile a, b;
            // Two pending files are open when the signal comes: a, meant to replace kept.dat, and
            // b, a new file opened relative to the folder descriptor. Both are half written. A
            // return of 10 means the setup failed.
            const int folder = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
            if (!output_open(&a, dir.path + "/kept.dat", true, &error) ||
                !output_open_at(&b, folder, "new.dat", "new.dat", false, &error) ||
                !output_write(&a, "half", 4, &error) || !output_write(&b, "half", 4, &error))
                return 10;
            // The child reaches return 11 only if the signal does not end it.
            raise(signal_number);
            return 11;
        });
        // The child must die by that same signal rather than exit, so the tool still ends as an
        // interrupted process would.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        // Neither pending file remains, new.dat was never created, and kept.dat still holds its
        // old bytes.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"kept.dat"});
        EXPECT_EQ(read_text(dir.path + "/kept.dat"), "old");
    }
}
