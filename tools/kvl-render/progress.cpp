// progress.cpp -- the terminal progress bar.
#include "progress.h"

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace {

// The one bar shared by the three functions below; starting a new one replaces it.
struct ProgressState {
    bool                                  active = false;
    const char*                           label = "";
    std::int64_t                          total = 0;
    double                                show_rate = 0.0;
    // -1 never equals a real permille, so the first update always draws.
    int                                   shown_permille = -1;
    std::chrono::steady_clock::time_point start;
};
ProgressState g_progress;

constexpr int bar_width = 40;

}  // namespace

void progress_start(const char* label, std::int64_t total, double show_rate)
{
    // Active only when standard error is a terminal, so redirected output gets no carriage-return
    // lines.
    g_progress = ProgressState{isatty(STDERR_FILENO) == 1, label, total, show_rate, -1,
                               std::chrono::steady_clock::now()};
    progress_update(0);
}

void progress_update(std::int64_t done)
{
    // A total of zero or less draws nothing, which also keeps the division below from dividing by
    // zero.
    if (!g_progress.active || g_progress.total <= 0)
        return;
    // The bar is redrawn only when the tenths of a percent change: 2500 of 10000 gives 250, shown
    // as 25.0%.
    const int permille = static_cast<int>(done * 1000 / g_progress.total);
    if (permille == g_progress.shown_permille)
        return;
    g_progress.shown_permille = permille;
    char bar[bar_width + 1];
    // 250 permille fills 250 * 40 / 1000 = 10 of the 40 cells.
    const int filled = permille * bar_width / 1000;
    for (int i = 0; i < bar_width; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[bar_width] = 0;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g_progress.start).count();
    const double per_second = elapsed > 0 ? static_cast<double>(done) / elapsed : 0.0;
    std::fprintf(stderr, "\r%s [%s] %5.1f%% %lld/%lld  %.0f s  %.0f/s", g_progress.label, bar,
                 permille / 10.0, static_cast<long long>(done),
                 static_cast<long long>(g_progress.total), elapsed, per_second);
    if (g_progress.show_rate > 0)
        std::fprintf(stderr, " (%.1fx real time)", per_second / g_progress.show_rate);
    std::fputs("\x1b[K", stderr);   // clears what a longer line before left
    std::fflush(stderr);
}

void progress_finish()
{
    // Ends the bar's line so that later output starts on a line of its own.
    if (g_progress.active)
        std::fputc('\n', stderr);
    g_progress.active = false;
}
