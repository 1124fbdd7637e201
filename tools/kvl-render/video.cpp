// video.cpp -- running ffmpeg through posix_spawnp with its input on a pipe.
#include "video.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "mp4_check.h"


extern char** environ;

namespace {

std::string number(const char* format, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Waits for ffmpeg; its exit status, or -1 when it did not exit normally.
int wait_status(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the file ffmpeg wrote is whole: it may end with status 0 after a failed write.
std::string written_file_problem(const OutputFile& file)
{
    const int fd = openat(file.dir_fd, file.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "not there to read back";
    const std::string problem = mp4_problem(fd);
    close(fd);
    return problem;
}

// The last line ffmpeg printed, with the temporary file's name replaced by the one the user gave;
// empty when it printed nothing. Closes the messages file.
std::string last_ffmpeg_line(VideoEncoder* video)
{
    std::string text;
    if (video->messages_fd >= 0 && lseek(video->messages_fd, 0, SEEK_SET) == 0) {
        char buf[4096];
        ssize_t n;
        while ((n = read(video->messages_fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(n));
    }
    if (video->messages_fd >= 0)
        close(video->messages_fd);
    video->messages_fd = -1;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    text = text.substr(text.find_last_of('\n') + 1);
    const std::string& temporary = video->file.temporary;
    for (std::size_t at; !temporary.empty() && (at = text.find(temporary)) != std::string::npos;)
        text.replace(at, temporary.size(), video->file.path);
    return text;
}

}  // namespace

int video_start(VideoEncoder* video, const std::string& path, const VideoSettings& s,
                std::string* error)
{
    if (!output_open(&video->file, path, true, error))
        return 0;
    const std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
        "-f", "rawvideo", "-pixel_format", "yuv420p",
        "-video_size", std::to_string(s.width) + "x" + std::to_string(s.height),
        "-framerate", number("%.10g", s.fps), "-i", "pipe:0",
        "-ss", number("%.6f", s.audio_start), "-t", number("%.6f", s.duration), "-i", s.music_path,
        "-map", "0:v:0", "-map", "1:a:0",
        "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
        "-colorspace", "smpte170m", "-color_range", "tv",
        "-c:a", "aac", "-aac_coder", "fast", "-b:a", "192k",
        "-movflags", "+faststart", "-f", "mp4", video->file.temporary,
    };
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("Can't make a pipe for ffmpeg: ") + std::strerror(errno);
        output_discard(&video->file);
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    // Its messages name the temporary file: kept aside, they are shown with the real name.
    video->messages_fd = memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    if (video->messages_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, video->messages_fd, STDERR_FILENO);
    const int rc = posix_spawnp(&video->pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        last_ffmpeg_line(video);
        output_discard(&video->file);
        video->pid = -1;
        *error = rc == ENOENT ? std::string("ffmpeg not found: video needs the ffmpeg program on the PATH")
                              : std::string("Can't start ffmpeg: ") + std::strerror(rc);
        return 0;
    }
    video->fd = fds[1];
    // Room for a whole frame in the pipe where the system allows it, so that a frame can be on its
    // way while ffmpeg is busy; the default size is kept otherwise.
    fcntl(video->fd, F_SETPIPE_SZ, 1 << 20);
    // A write to a pipe whose reader has ended must come back as an error, not end the tool
    // before it removes the unfinished file.
    std::signal(SIGPIPE, SIG_IGN);
    return 1;
}

int video_write_frame(VideoEncoder* video, const std::uint8_t* yuv, std::size_t size)
{
    return write_all(video->fd, yuv, size);
}

int video_finish(VideoEncoder* video, bool complete, std::string* error)
{
    close(video->fd);
    video->fd = -1;
    const int status = wait_status(video->pid);
    video->pid = -1;
    const std::string said = last_ffmpeg_line(video);
    if (status != 0 || !complete) {
        const std::string why = status < 0   ? std::string("ffmpeg ended abnormally")
                                : status > 0 ? "ffmpeg failed (exit status " + std::to_string(status) + ")"
                                             : std::string("ffmpeg stopped taking frames");
        return output_abandon(&video->file, why + (said.empty() ? "" : ": " + said), error);
    }
    if (const std::string problem = written_file_problem(video->file); !problem.empty())
        return output_abandon(&video->file, "ffmpeg's file is " + problem + (said.empty() ? "" : ": " + said), error);
    return output_commit(&video->file, error);
}

void video_abort(VideoEncoder* video)
{
    if (video->pid > 0) {
        kill(video->pid, SIGTERM);
        if (video->fd >= 0)
            close(video->fd);
        wait_status(video->pid);
    }
    last_ffmpeg_line(video);
    video->fd = -1;
    video->pid = -1;
    output_discard(&video->file);
}
