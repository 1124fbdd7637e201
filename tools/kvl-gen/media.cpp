// media.cpp -- assembling the package contents from the scenes.
#include "media.h"

#include <cmath>
#include <cstdio>

#include "anim/animation.h"
#include "cost.h"
#include "pcx_write.h"
#include "show_table.h"

std::vector<Scene> build_all_scenes()
{
    std::vector<Scene> scenes;
    // Scenes come out in the order show_table_slots lists the slots, and each slot's index picks
    // the table entry whose build receives that slot.
    for (const SceneSlot& slot : show_table_slots(show_table())) scenes.push_back(show_table()[slot.index].build(slot));
    return scenes;
}

bool package_files(const std::vector<Scene>& scenes, std::vector<PackFile>* files, std::string* error)
{
    // Nothing is pushed before the running order is written, so on failure *files is left empty.
    files->clear();
    std::vector<std::uint8_t> order;
    if (!running_order_write(show_table_order(show_table()), &order, error)) {
        *error = "the show table's running order: " + *error;
        return false;
    }
    // The running order goes first, ahead of every scene's .ani entry and pictures.
    files->push_back({running_order_entry, std::move(order)});
    for (const Scene& s : scenes) {
        files->push_back({s.name + ".ani", encode_ani(s)});
        // The palette is converted once per scene and shared by all of that scene's pictures.
        const Palette palette = palette_colours(s.palette);
        // The image width is also passed as the row pitch, because Canvas rows are packed with no
        // padding.
        for (const auto& [name, pic] : s.pictures)
            files->push_back({ani_picture_name(s.name, name),
                              pcx_encode_picture(pic.img.w, pic.img.h, pic.img.px.data(), pic.img.w, palette)});
    }
    return true;
}

namespace {

// The show's spline through keys at frames 0, 1, 2, ...: Catmull-Rom inside, the end rule of the
// key tracks at the first and last key (tangent 1.5 (P1 - P0) - 0.25 (P2 - P0)).
double spline_mid(const std::vector<float>& v, int j)
{
    // Needs at least three keys, since both end tangents read v[n - 3] or v[2]; e.g. keys 0, 1, 4
    // at j = 0: T0 = 1.5 - 1 = 0.5, T1 = 0.5 * 4 = 2, so the middle is 0.5 + 0.125 * (0.5 - 2) =
    // 0.3125.
    const int n = static_cast<int>(v.size());
    auto tangent = [&](int k) -> double {
        if (k == 0) return 1.5 * (v[1] - v[0]) - 0.25 * (v[2] - v[0]);
        if (k == n - 1) return 1.5 * (v[n - 1] - v[n - 2]) - 0.25 * (v[n - 1] - v[n - 3]);
        return 0.5 * (v[k + 1] - v[k - 1]);
    };
    // Hermite at u = 0.5: (P0 + P1) / 2 + (T0 - T1) / 8.
    return 0.5 * (v[j] + v[j + 1]) + 0.125 * (tangent(j) - tangent(j + 1));
}

}  // namespace

std::string scene_summary(const Scene& s)
{
    // turn is the largest angle span of any object, stray_px the largest position gap between
    // spline and stored midpoint, and stray_turn the same gap for angles.
    double turn = 0, stray_px = 0, stray_turn = 0;
    std::size_t worst_slot = 0;
    int worst_frame = 0;
    for (const SceneObject& o : s.objects) {
        double lo = o.angle[0], hi = o.angle[0];
        // The span covers every key, hidden frames included.
        for (float a : o.angle) lo = std::min<double>(lo, a), hi = std::max<double>(hi, a);
        turn = std::max(turn, hi - lo);
        // Checks the spans from key j to key j + 1 for j up to frame_count - 3; hidden frames are
        // skipped.
        for (int j = 0; j + 2 < s.frame_count; ++j) {
            if (o.hidden[j]) continue;
            // The gap is the larger of the x and y differences, not their Euclidean length.
            const double e = std::max(std::fabs(spline_mid(o.x, j) - o.mid_x[j]), std::fabs(spline_mid(o.y, j) - o.mid_y[j]));
            if (e > stray_px) {
                stray_px = e;
                // The slot is the object's 1-based position in s.objects, so 0 is left when no gap
                // ever exceeded zero.
                worst_slot = static_cast<std::size_t>(&o - &s.objects[0]) + 1;
                worst_frame = j;
            }
            // The angle gap is tracked on its own and is not tied to worst_slot or worst_frame.
            stray_turn = std::max(stray_turn, std::fabs(spline_mid(o.angle, j) - o.mid_angle[j]));
        }
    }
    const SceneCost cost = scene_cost(s);
    std::string figures;
    for (const FigureInfo& f : s.figures) figures += " " + f.name + ":" + std::to_string(f.slots.size());
    char line[512];
    // snprintf cuts the line at 511 characters if the figure list runs long.
    std::snprintf(line, sizeof line,
                  "%-8s objects %2zu frames %3d pictures %2zu colours %3d turn %6.1f stray %5.1f px (slot %zu, "
                  "frame %d) %5.1f units, drawing %3.0f us at frame %d (still %4ld, copied %3ld, turned %4ld, sampled %3ld "
                  "kpx) of %3.0f, figures%s",
                  s.name.c_str(), s.objects.size(), s.frame_count, s.pictures.size(), distinct_colours(s.palette), turn,
                  stray_px, worst_slot, worst_frame, stray_turn, cost.estimate_us, cost.frame, cost.still_kpx,
                  cost.copied_kpx, cost.turned_kpx, cost.sampled_kpx, pass_budget_us, figures.c_str());
    return line;
}
