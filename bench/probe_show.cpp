// probe_show.cpp -- measures the real program from outside, headless: the time from launch to its
// first presented frame, and its peak memory over a run.
//
// The program runs unchanged under SDL's dummy video and audio drivers, without a display, with
// standard input from /dev/null (so the question box answers No at once), in a fresh folder that
// holds links to the show's media. Start-up: SDL_VIDEO_DUMMY_SAVE_FRAMES makes the dummy driver
// write every presented frame to a file in the working folder; the probe watches the folder
// with inotify and takes the moment the first frame file is created, measured from just before
// the fork. Peak memory: the peak resident set size that wait4 reports once the run has ended,
// by itself at the show's end or by SIGTERM (which SDL turns into a window-close, the program's
// ordinary way out) after the given number of seconds. A baseline program (the bare SDL program
// of bench/bare_sdl.cpp) is launched and measured the same way; for start-up its launches
// alternate with the program's, so that a change in the machine's load reaches both alike.
//
//   probe_show startup <kovalin> <media folder> [runs [baseline]]   one line per run, medians
//   probe_show memory <kovalin> <media folder> [seconds]            peak RSS of one run
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "probe_show: %s\n", what.c_str());
    std::exit(1);
}

std::string absolute(const std::string& path)
{
    char buf[4096];
    if (!realpath(path.c_str(), buf))
        fail("cannot find " + path);
    return buf;
}

// A fresh folder holding links to kvl.dat and kvl.mp3.
std::string run_folder(const std::string& media)
{
    char dir[] = "/tmp/kvl-probe-XXXXXX";
    if (!mkdtemp(dir))
        fail("cannot make a temporary folder");
    for (const char* name : {"kvl.dat", "kvl.mp3"})
        if (symlink((media + "/" + name).c_str(), (std::string(dir) + "/" + name).c_str()) != 0)
            fail(std::string("cannot link ") + name);
    return dir;
}

void remove_folder(const std::string& dir)
{
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "probe_show: could not remove %s\n", dir.c_str());
}

pid_t launch(const std::string& program, const std::string& dir, bool save_frames)
{
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid > 0)
        return pid;
    if (chdir(dir.c_str()) != 0)
        _exit(127);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (save_frames)
        setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

struct Ended {
    int status;
    long max_rss_kb;
};

Ended stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return {status, usage.ru_maxrss};
}

// Milliseconds from launch to the creation of the first frame file; negative when none came
// within the time limit.
double startup_once(const std::string& program, const std::string& media)
{
    const std::string dir = run_folder(media);
    const int fd = inotify_init1(IN_NONBLOCK);
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_CREATE) < 0)
        fail("inotify is not available");
    const double t0 = now();
    const pid_t pid = launch(program, dir, true);
    double first = -1;
    alignas(inotify_event) char buf[4096];
    while (first < 0 && now() - t0 < 10.0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const double t = now();
        const ssize_t n = read(fd, buf, sizeof buf);
        for (ssize_t off = 0; off < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + off);
            if (e->len && std::strncmp(e->name, "SDL_window", 10) == 0)
                first = (t - t0) * 1000.0;
            off += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    const Ended end = stop(pid);
    close(fd);
    remove_folder(dir);
    if (!WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0)
        std::fprintf(stderr, "probe_show: the program did not end with status 0\n");
    return first;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        fail("usage: probe_show startup <kovalin> <media folder> [runs [baseline]] | memory <kovalin> <media folder> [seconds]");
    const std::string mode = argv[1];
    const std::string program = absolute(argv[2]), media = absolute(argv[3]);
    if (mode == "startup") {
        const int runs = argc > 4 ? std::atoi(argv[4]) : 9;
        if (runs < 1)
            fail("the number of runs must be at least 1");
        // Keys without a prefix are the program's; "baseline_" ones the baseline's.
        std::vector<std::pair<std::string, std::string>> programs = {{"", program}};
        if (argc > 5)
            programs.push_back({"baseline_", absolute(argv[5])});
        std::vector<std::vector<double>> ms(programs.size());
        for (int k = 0; k < runs; ++k)
            for (std::size_t p = 0; p < programs.size(); ++p) {
                const double t = startup_once(programs[p].second, media);
                if (t < 0)
                    fail("no frame was presented within 10 s by " + programs[p].second);
                std::printf("%sstartup_run_ms %.1f\n", programs[p].first.c_str(), t);
                std::fflush(stdout);
                ms[p].push_back(t);
            }
        for (std::size_t p = 0; p < programs.size(); ++p) {
            std::sort(ms[p].begin(), ms[p].end());
            const char* key = programs[p].first.c_str();
            std::printf("%sstartup_runs %d\n%sstartup_median_ms %.1f\n%sstartup_min_ms %.1f\n", key, runs, key,
                        ms[p][ms[p].size() / 2], key, ms[p].front());
        }
        return 0;
    }
    if (mode == "memory") {
        const double seconds = argc > 4 ? std::atof(argv[4]) : 175.0;
        const std::string dir = run_folder(media);
        const double t0 = now();
        const pid_t pid = launch(program, dir, false);
        // The show ends by itself after 170 s; until then it is stopped at the given time.
        int status = 0;
        rusage usage{};
        pid_t done = 0;
        while (now() - t0 < seconds && (done = wait4(pid, &status, WNOHANG, &usage)) == 0)
            usleep(20000);
        Ended end{status, usage.ru_maxrss};
        if (done == 0)
            end = stop(pid);
        remove_folder(dir);
        std::printf("run_seconds %.1f\npeak_rss_kb %ld\nexit_status %d\n", now() - t0, end.max_rss_kb,
                    WIFEXITED(end.status) ? WEXITSTATUS(end.status) : -1);
        return WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0 ? 0 : 1;
    }
    fail("unknown mode " + mode);
}
