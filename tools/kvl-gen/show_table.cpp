// show_table.cpp -- the generated show's scenes, and what follows from their table.
#include "show_table.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The scenes' build functions, each defined in its own file scenes/NAME.cpp, its motion in
// scene time.
Scene scene_fanclub(const SceneSlot& slot);   // the title: "Kovalin" flies in letter by letter
Scene scene_buchty(const SceneSlot& slot);    // a baker juggles buns
Scene scene_baba1(const SceneSlot& slot);     // a grandma walks in the park and feeds the birds
Scene scene_baba2(const SceneSlot& slot);     // a grandma knits by the fire while the cat chases the yarn
Scene scene_baba3(const SceneSlot& slot);     // a grandma dances under the disco ball
Scene scene_baba4(const SceneSlot& slot);     // a grandma cycles through the countryside
Scene scene_baba56(const SceneSlot& slot);    // two grandmas play tennis
Scene scene_nugeta(const SceneSlot& slot);    // a jar of nut spread, bread, a happy kid and falling hazelnuts
Scene scene_baba7(const SceneSlot& slot);     // a grandma skis down the slope and jumps
Scene scene_formule(const SceneSlot& slot);   // two racing cars and the chequered flag
Scene scene_konec(const SceneSlot& slot);     // the end: "KONEC", a bow and the curtain
Scene scene_roruve(const SceneSlot& slot);    // night: a grandma on the moon fishes for stars

const std::vector<SceneEntry>& show_table()
{
    using K = SectionKind;
    using E = SectionEnding;
    // name, build, length, rows {time, frame}, fades {from, to, in}, dark,
    // music {kind, chords, drums, bass, harmony, lead, sharp_f, lead level, seed, groove, ending, key, level}.
    // The music changes groove and key at the walk in the park, the tennis and the curtain call,
    // drops to half its level for the knitting, and takes a breath before the curtain call.
    static const std::vector<SceneEntry> table = {
        {"fanclub", scene_fanclub, 19, {{0, 0}, {11, 11}}, {{0, 2, true}}, false, {K::opening, "Am F C G Am F C G Am F", 1, 1, 0, 1, false, 0.9, 11, 11, E::riser}},
        {"buchty", scene_buchty, 14, {{0, 0}, {2, 4}, {7, 34}}, {}, false, {K::plain, "C Am F G C Am F G", 2, 2, 1, 2, false, 0.8, 23, 0, E::stop}},
        {"baba1", scene_baba1, 22, {{0, 0}, {20, 120}}, {}, false, {K::plain, "Am F C G Am F C E Am F C G", 6, 3, 2, 2, false, 0.9, 37, 0, E::fill, 5}},
        {"baba2", scene_baba2, 18, {{0, 0}, {16, 96}}, {}, false, {K::plain, "Dm7 G7 Cmaj7 Am7 Dm7 G7 Cmaj7 Am7 Dm7", 3, 1, 0, 3, false, 0.85, 41, 0, E::riser, 0, 0.5}},
        {"baba3", scene_baba3, 16, {{0, 0}, {14, 56}, {15.75f, 77}}, {}, false, {K::plain, "Am7 D7 Am7 D7 Fmaj7 G Am7 Am7", 4, 4, 1, 2, true, 0.8, 53, 0, E::stop}},
        {"baba4", scene_baba4, 15, {{0, 0}, {13, 104}}, {}, false, {K::plain, "G D Em C G D Em C", 5, 3, 2, 2, true, 0.8, 67, 0, E::bass_alone}},
        {"baba56", scene_baba56, 14, {{0, 0}, {12, 23}}, {}, false, {K::plain, "C G Am F C G Am", 2, 4, 1, 4, false, 0.8, 71, 0, E::fill, 2}},
        {"nugeta", scene_nugeta, 12, {{0, 0}, {10, 60}}, {}, false, {K::plain, "Fmaj7 Em7 Dm7 Cmaj7 Fmaj7 Em7", 6, 1, 3, 3, false, 0.85, 83, 0, E::bass_alone}},
        {"baba7", scene_baba7, 12, {{0, 0}, {10, 60}}, {}, false, {K::plain, "Am F C G Am F", 5, 6, 2, 3, false, 0.9, 97, 0, E::riser}},
        {"formule", scene_formule, 8, {{0, 0}, {3, 7}}, {}, false, {K::plain, "Em C D B7", 7, 5, 2, 2, true, 0.75, 101, 0, E::breath}},
        {"konec", scene_konec, 14, {{0, 0}, {3, 4}}, {{12, 14, false}}, false, {K::plain, "Am F C G Am F E", 6, 1, 0, 1, false, 1.0, 113, 0, E::fill, 2}},
        {"roruve", scene_roruve, 6, {{0, 0}, {1, 1}}, {{0, 1, true}, {5, 6, false}}, true, {K::finale, "F G A", 0, 1, 0, 5, false, 0.8, 127}},
    };
    return table;
}

double show_table_length(const std::vector<SceneEntry>& table)
{
    double length = 0;
    for (const SceneEntry& e : table) length += e.length;
    return length;
}

std::vector<SceneSlot> show_table_slots(const std::vector<SceneEntry>& table)
{
    std::vector<SceneSlot> slots;
    double start = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SceneEntry& e = table[i];
        SceneSlot slot{e.name, static_cast<int>(i), start, 0, {}};
        for (const SceneRow& r : e.rows)
            slot.rows.push_back({static_cast<float>(start + r.time), static_cast<std::int32_t>(i), r.frame});
        const SceneRow& last = e.rows.back();
        const bool last_scene = i + 1 == table.size();
        const double close = e.length - show_table_close - (last_scene ? show_table_tail : 0.0);
        if (close > last.time) {
            const float frames = static_cast<float>(std::ceil((close - last.time) * 6.0));
            slot.rows.push_back({static_cast<float>(start + close), static_cast<std::int32_t>(i),
                                 std::max(last.frame + frames, static_cast<float>(show_table_least_frames - 1))});
        }
        start += e.length;
        slot.rows.push_back({static_cast<float>(start), running_order_none, 0.0f});
        // Frames: more than the rows name, at least 48, and about six a second in the row that
        // names the largest, so the motion there keeps its shape between keys.
        float largest = 0;
        double last_row = 0;
        for (std::size_t k = 0; k + 1 < slot.rows.size(); ++k)
            if (slot.rows[k].frame >= largest) {
                largest = slot.rows[k].frame;
                last_row = static_cast<double>(slot.rows[k + 1].time) - slot.rows[k].time;
            }
        slot.frame_count = std::max(show_table_least_frames, static_cast<int>(largest) + static_cast<int>(std::ceil(last_row * 6.0)));
        slots.push_back(std::move(slot));
    }
    return slots;
}

double show_time_of_frame(const SceneSlot& slot, double frame)
{
    for (std::size_t i = 0; i + 1 < slot.rows.size(); ++i) {
        const ScheduleEntry& r = slot.rows[i];
        const ScheduleEntry& next = slot.rows[i + 1];
        const bool last = i + 2 == slot.rows.size();
        const double end = last ? slot.frame_count : next.frame;
        if (frame >= r.frame && (frame < end || (last && frame <= end)))
            return r.time + (frame - r.frame) / (end - r.frame) * (static_cast<double>(next.time) - r.time);
    }
    throw std::logic_error("frame " + std::to_string(frame) + " outside the rows of " + slot.name);
}

double scene_time_of_frame(const SceneSlot& slot, double frame) { return show_time_of_frame(slot, frame) - slot.start; }

RunningOrder show_table_order(const std::vector<SceneEntry>& table)
{
    RunningOrder order;
    for (const SceneSlot& slot : show_table_slots(table)) {
        const SceneEntry& e = table[slot.index];
        order.animations.push_back(slot.name + ".ani");
        order.rows.insert(order.rows.end(), slot.rows.begin(), slot.rows.end() - 1);
        for (const SceneFade& f : e.fades)
            order.fades.push_back({slot.index, static_cast<float>(slot.start + f.from), static_cast<float>(slot.start + f.to), f.fade_in});
        if (e.dark) order.dark = slot.index;
    }
    const double length = show_table_length(table);
    order.rows.push_back({static_cast<float>(length), running_order_none, 0.0f});
    order.end = static_cast<float>(length - show_table_tail);
    return order;
}
