// running_order.cpp -- the running order: lookups, the built-in order, the rules of a sound order,
// the package entry's bytes and the check against a package.
#include "show/running_order.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "package/pack.h"
#include "package/package.h"

namespace {

// The first four bytes of every entry: running_order_read refuses bytes that do not start with
// them, and running_order_write emits them first.
constexpr char magic[4] = {'K', 'V', 'R', 'O'};
// running_order_read turns this value into running_order_none, and running_order_write turns
// running_order_none back into it.
constexpr unsigned no_index = 0xFFFF;   // the closing row's animation, and no dark animation

// The largest entry the caps allow; a larger one is refused before it is read.
constexpr std::size_t largest_entry = running_order_header_size +
                                      std::size_t(running_order_max_animations) * running_order_name_size +
                                      std::size_t(running_order_max_rows) * running_order_row_size +
                                      std::size_t(running_order_max_fades) * running_order_fade_size;

// Little-endian: the bytes 0x34 0x12 read as 0x1234.
unsigned read_u16(const std::uint8_t* p) { return p[0] | unsigned(p[1]) << 8; }

float read_f32(const std::uint8_t* p)
{
    // The integer is assembled low byte first whatever the host's byte order, and memcpy then
    // moves its bit pattern into the float unchanged, with no numeric conversion.
    const std::uint32_t u = p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The inverse of read_u16: low byte first, and only the low 16 bits of v are kept.
void put_u16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

void put_f32(std::vector<std::uint8_t>& out, float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    // Writes the float's bit pattern low byte first, the inverse of read_f32.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

std::string row_field(std::size_t i) { return "rows[" + std::to_string(i) + "]"; }
std::string fade_field(std::size_t k) { return "fades[" + std::to_string(k) + "]"; }
std::string quoted(const std::string& name) { return "\"" + pack_printable_name(name) + "\""; }
std::string seconds(float t) { return running_order_number(t) + " s"; }
// counted(1, "row") gives "1 row", and counted(3, "row") gives "3 rows".
std::string counted(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// Findings that point at a field leave the entry name empty; the first member marks a warning
// rather than a problem.
RunningOrderFinding problem(std::string field, std::string text) { return {false, std::move(field), {}, std::move(text)}; }
RunningOrderFinding warning(std::string field, std::string text) { return {true, std::move(field), {}, std::move(text)}; }

bool is_closing(const ScheduleEntry& row) { return row.animation == running_order_none; }

// The first row that names each animation, -1 for one that no row names.
std::vector<int> first_rows(const RunningOrder& order)
{
    // Indices outside 0..count-1 mark nothing and leave first untouched; rows naming 0, 1, 0 give
    // {0, 1}.
    std::vector<int> first(order.animations.size(), -1);
    for (std::size_t i = 0; i < order.rows.size(); ++i) {
        const std::int32_t a = order.rows[i].animation;
        if (a >= 0 && std::size_t(a) < first.size() && first[a] < 0) first[a] = static_cast<int>(i);
    }
    return first;
}

void row_problems(const RunningOrder& order, std::vector<RunningOrderFinding>& found)
{
    const std::size_t n = order.rows.size();
    const std::size_t count = order.animations.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ScheduleEntry& r = order.rows[i];
        const std::string field = row_field(i);
        // The time tests form one chain, so each row gets at most one time finding. The comparison
        // with the row before is skipped when that time is not finite, so one bad time is not
        // reported twice. !(a > b) also catches equal times.
        if (!std::isfinite(r.time))
            found.push_back(problem(field, "the time is " + running_order_number(r.time) + "; it must be a number of seconds"));
        else if (i == 0 && r.time != 0.0f)
            found.push_back(problem(field, "the first row must be at 0 s, where the show starts, not at " + seconds(r.time)));
        else if (i > 0 && std::isfinite(order.rows[i - 1].time) && !(r.time > order.rows[i - 1].time))
            found.push_back(problem(field, "times must ascend: " + running_order_number(r.time) + " follows " +
                                               running_order_number(order.rows[i - 1].time)));
        // The last row gets only the closing checks and skips the animation and frame tests below.
        // signbit is needed because -0.0 compares equal to 0.0.
        if (i + 1 == n) {
            if (!is_closing(r))
                found.push_back(problem(field, "the last row must close the show: [time, null, 0]"));
            else if (r.frame != 0.0f || std::signbit(r.frame))
                found.push_back(problem(field, "the closing row's frame must be 0, not " + running_order_number(r.frame)));
            continue;
        }
        // A closing row before the last one gets no further checks, since it names no animation to
        // range-check.
        if (is_closing(r)) {
            found.push_back(problem(field, "only the last row closes the show; this one names no animation"));
            continue;
        }
        if (r.animation < 0 || std::size_t(r.animation) >= count)
            found.push_back(problem(field, "animation " + std::to_string(r.animation) + " is not one of the " +
                                               std::to_string(count) + " animations"));
        // Written as !isfinite || < 0, so NaN and infinities are refused as well as negative
        // frames.
        if (!std::isfinite(r.frame) || r.frame < 0.0f)
            found.push_back(problem(field, "the frame is " + running_order_number(r.frame) + "; it must be a number, 0 or more"));
    }
}

// The animations' names: as the package stores names, each once, each played, in the order the
// rows first name them. A name's problem is told at the first row that names it, which is where
// the text spells it.
void animation_problems(const RunningOrder& order, std::vector<RunningOrderFinding>& found)
{
    const std::vector<int> first = first_rows(order);
    std::set<std::string> seen;
    // previous_first is the latest first row among the names listed so far; a played name whose
    // first row comes earlier is out of row order. Example: rows name B at row 0 and A at row 1,
    // and the list is [A, B]. A sets previous_first to 1, then B's first row, 0, is below it and
    // is reported.
    int previous_first = -1;
    for (std::size_t k = 0; k < order.animations.size(); ++k) {
        const std::string& name = order.animations[k];
        const std::string field = first[k] >= 0 ? row_field(first[k]) : "animations[" + std::to_string(k) + "]";
        const std::string name_problem = pack_name_problem(name);
        if (!name_problem.empty())
            found.push_back(problem(field, quoted(name) + ": " + pack_printable_name(name_problem)));
        // The set catches a repeated name wherever it sits in the list, and it is reported at the
        // second copy.
        if (!seen.insert(name).second)
            found.push_back(problem(field, quoted(name) + " is listed twice"));
        // An unplayed name leaves previous_first as it was, so it does not disturb the order test
        // for the names after it.
        if (first[k] < 0)
            found.push_back(problem(field, quoted(name) + " is played by no row"));
        else if (first[k] < previous_first)
            found.push_back(problem(field, quoted(name) + " is listed after an animation that the rows name later"));
        else
            previous_first = first[k];
    }
}

void fade_problems(const RunningOrder& order, float closing, std::vector<RunningOrderFinding>& found)
{
    for (std::size_t k = 0; k < order.fades.size(); ++k) {
        const FadeWindow& w = order.fades[k];
        const std::string field = fade_field(k);
        if (w.animation < 0 || std::size_t(w.animation) >= order.animations.size())
            found.push_back(problem(field + ".animation", "animation " + std::to_string(w.animation) + " is not one of the " +
                                                              std::to_string(order.animations.size()) + " animations"));
        // The from and to tests are one chain. to is compared with from only once from is a sound
        // time, and with closing, the closing row's time, only once it is after from.
        if (!std::isfinite(w.from) || w.from < 0.0f)
            found.push_back(problem(field + ".from", running_order_number(w.from) + " is not a time of the show (0 s or more)"));
        else if (!std::isfinite(w.to) || !(w.to > w.from))
            found.push_back(problem(field + ".to", "must be after from (" + seconds(w.from) + "), not " + running_order_number(w.to)));
        else if (w.to > closing)
            found.push_back(problem(field + ".to", seconds(w.to) + " is after the closing row at " + seconds(closing)));
    }
}

}  // namespace

// Tries ever more digits until strtof gives back the same float. It uses fixed notation with 0 to
// 12 decimals for 0 and for magnitudes from 1e-3 to below 1e9, and %g with 1 to 9 significant
// digits otherwise. If no count matches, the text of the last try is kept. Example: 169.95f prints
// 170 at 0 decimals and 169.9 at 1, neither reading back, then 169.95, which does.
std::string running_order_number(float value)
{
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Times and frames read best with a point ("30", "169.95"); very large or small numbers with
    // an exponent. Nine significant digits always read back as the same float.
    char text[64];
    const double v = value;
    const bool plain = v == 0.0 || (std::fabs(v) >= 1e-3 && std::fabs(v) < 1e9);
    for (int digits = plain ? 0 : 1; digits <= (plain ? 12 : 9); ++digits) {
        std::snprintf(text, sizeof text, plain ? "%.*f" : "%.*g", digits, v);
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
}

// Each built-in index gets the next order index when a row first names it, so schedule indices 5,
// 2, 5 become animations {names[5], names[2]} and rows 0, 1, 0. A built-in index outside the table
// turns its row into a closing row.
RunningOrder running_order_builtin()
{
    // The built-in tables index show_animation_names; the order lists the animations in the order
    // the rows first name them, which for the built-in show is the same.
    RunningOrder order;
    std::vector<std::int32_t> index_of(show_animation_count, running_order_none);
    for (const ScheduleEntry& r : show_schedule) {
        ScheduleEntry row = r;
        if (r.animation < 0 || r.animation >= show_animation_count) {
            row.animation = running_order_none;
        } else {
            if (index_of[r.animation] == running_order_none) {
                index_of[r.animation] = static_cast<std::int32_t>(order.animations.size());
                order.animations.push_back(show_animation_names[r.animation]);
            }
            row.animation = index_of[r.animation];
        }
        order.rows.push_back(row);
    }
    order.end = show_end_time;
    for (FadeWindow w : show_fades) {
        // Fades and the dark animation go through the same map; a built-in animation that no row
        // plays maps to running_order_none.
        w.animation = index_of[w.animation];
        order.fades.push_back(w);
    }
    order.dark = index_of[show_dark_scene_change];
    return order;
}

// Linear search for the row whose span [time, next time) holds t; the closing row has no span of
// its own. With rows at 0, 10 and 20, t = 10 gives 1, while t = 20, a t before the first row, or
// NaN gives -1.
int running_order_find_row(const RunningOrder& order, float t)
{
    const int n = static_cast<int>(order.rows.size());
    for (int i = 0; i + 1 < n; ++i)
        if (order.rows[i].time <= t && t < order.rows[i + 1].time) return i;
    return -1;
}

// Needs row + 1 to exist. The frame is linear between the row's frame and the frame it runs
// toward: the next row's frame when that row plays the same animation, otherwise frame_count.
// Example: a row at 0 s with frame 0, and a next row at 10 s of another animation, with
// frame_count 50: t = 4 gives p = 0.4 and frame 20.
float running_order_frame(const RunningOrder& order, int row, float t, std::int32_t frame_count)
{
    const ScheduleEntry& here = order.rows[row];
    const ScheduleEntry& next = order.rows[row + 1];
    const float p = static_cast<float>((static_cast<double>(t) - here.time) / (static_cast<double>(next.time) - here.time));
    const double end = next.animation == here.animation ? static_cast<double>(next.frame)
                                                        : static_cast<double>(static_cast<float>(frame_count));
    return static_cast<float>(here.frame + (end - here.frame) * p);
}

// Consecutive rows naming the same animation merge into one scene, which starts at its first row
// and ends at the time of the row after its last; the closing row only ends the last scene. Rows
// (0 s, A), (5 s, A), (9 s, B) and a closing row at 12 s give A from 0 to 9 over rows 0 to 1, and
// B from 9 to 12.
std::vector<RunningOrderScene> running_order_scenes(const RunningOrder& order)
{
    std::vector<RunningOrderScene> scenes;
    for (std::size_t i = 0; i + 1 < order.rows.size(); ++i) {
        const ScheduleEntry& r = order.rows[i];
        if (scenes.empty() || scenes.back().animation != r.animation)
            scenes.push_back({r.time, 0.0f, r.animation, static_cast<std::int32_t>(i), 0});
        scenes.back().last_row = static_cast<std::int32_t>(i);
        scenes.back().end = order.rows[i + 1].time;
    }
    return scenes;
}

// Returns 0 when no row names the animation, since largest starts there.
float running_order_largest_frame(const RunningOrder& order, int animation)
{
    float largest = 0.0f;
    for (const ScheduleEntry& r : order.rows)
        if (r.animation == animation && r.frame > largest) largest = r.frame;
    return largest;
}

std::vector<double> running_order_frame_times(const RunningOrder& order, int animation, int frame,
                                              std::int32_t frame_count)
{
    std::vector<double> times;
    for (std::size_t i = 0; i + 1 < order.rows.size(); ++i) {
        const ScheduleEntry& here = order.rows[i];
        const ScheduleEntry& next = order.rows[i + 1];
        if (here.animation != animation) continue;
        // The inverse of running_order_frame: a row runs from its frame up to, not including, the
        // frame it runs toward, which the next row of the same animation then starts at.
        const double from = here.frame;
        const double toward = next.animation == animation ? static_cast<double>(next.frame) : frame_count;
        double p = 0.0;
        // A row that holds one frame throughout gives its own start time for that frame. Otherwise
        // p must fall in [0, 1), so a frame on a boundary belongs to the later row. Example: a row
        // at 2 s with frame 10, running toward frame 30 at 6 s: frame 20 gives p = 0.5 and t = 4
        // s.
        if (toward == from) {
            if (frame != from) continue;
        } else {
            p = (frame - from) / (toward - from);
            if (!(p >= 0.0 && p < 1.0)) continue;
        }
        const double t = here.time + p * (static_cast<double>(next.time) - here.time);
        // Times after the show's end are dropped.
        if (t <= order.end) times.push_back(t);
    }
    return times;
}

// Returns the first matching index, or -1 when no name matches.
int running_order_animation(const RunningOrder& order, const std::string& name)
{
    for (std::size_t k = 0; k < order.animations.size(); ++k)
        if (order.animations[k] == name) return static_cast<int>(k);
    return -1;
}

std::vector<RunningOrderFinding> running_order_problems(const RunningOrder& order)
{
    std::vector<RunningOrderFinding> found;
    const std::size_t n = order.rows.size();
    // The caps come first, and each returns its finding alone, since an order beyond them is not
    // examined further.
    if (n > std::size_t(running_order_max_rows))
        return {problem("rows", std::to_string(n) + " rows; a running order holds at most " +
                                    std::to_string(running_order_max_rows) + ", the closing row included")};
    if (order.animations.size() > std::size_t(running_order_max_animations))
        return {problem("rows", std::to_string(order.animations.size()) + " animations; a running order plays at most " +
                                    std::to_string(running_order_max_animations))};
    if (order.fades.size() > std::size_t(running_order_max_fades))
        return {problem("fades", std::to_string(order.fades.size()) + " fade windows; a running order holds at most " +
                                     std::to_string(running_order_max_fades))};
    // Fewer than two rows cannot hold both a played row and the closing row.
    if (n < 2) {
        found.push_back(problem("rows", "needs a row that plays an animation, then the closing row [time, null, 0]"));
    } else {
        row_problems(order, found);
        animation_problems(order, found);
    }
    if (!found.empty()) return found;

    // From here on the rows are sound, so the scenes and the closing time mean what they say.
    const float closing = order.rows.back().time;
    // running_order_scenes is not empty here: there are at least two rows, and only the last is a
    // closing row.
    const float last_start = running_order_scenes(order).back().start;
    // end must lie in (last scene start, closing row time]; NaN fails the first test through !(>).
    if (!std::isfinite(order.end) || !(order.end > last_start))
        found.push_back(problem("end", "the show must end after its last scene starts (" + seconds(last_start) + "), not at " +
                                           running_order_number(order.end)));
    else if (order.end > closing)
        found.push_back(problem("end", seconds(order.end) + " is after the closing row at " + seconds(closing) +
                                           "; end the show at or before it"));
    fade_problems(order, closing, found);
    // running_order_none is allowed for dark, and the order then has no dark animation.
    if (order.dark != running_order_none && (order.dark < 0 || std::size_t(order.dark) >= order.animations.size()))
        found.push_back(problem("dark", "animation " + std::to_string(order.dark) + " is not one of the " +
                                            std::to_string(order.animations.size()) + " animations"));
    return found;
}

// The field labels the line, or else the quoted entry name: {warning, "end", text x} gives "end:
// warning: x".
std::string running_order_finding_line(const RunningOrderFinding& f)
{
    std::string line = f.warning ? "warning: " + f.text : f.text;
    if (!f.field.empty()) return f.field + ": " + line;
    if (!f.entry.empty()) return quoted(f.entry) + ": " + line;
    return line;
}

// Header layout, little-endian: magic at 0, version at 4, the counts of animations, rows and fades
// at 6, 8 and 10, end at 12, dark at 16, and two zero bytes at 18. Then come fixed-size name
// slots, rows (time, frame, animation, two zero bytes) and fades (from, to, animation, fade-in
// byte, zero byte). *out is reset at the start and on every failure, so a caller never sees a
// partial order; returns 1 or 0.
int running_order_read(const std::uint8_t* b, std::size_t size, RunningOrder* out, std::string* error)
{
    *out = RunningOrder{};
    const auto fail = [&](const std::string& why) {
        *out = RunningOrder{};
        *error = why;
        return 0;
    };
    // The size check comes before any header byte is read.
    if (size < std::size_t(running_order_header_size))
        return fail(std::to_string(size) + " bytes, shorter than the " + std::to_string(running_order_header_size) +
                    "-byte header");
    if (std::memcmp(b, magic, sizeof magic) != 0) return fail("not a running order: it does not start with \"KVRO\"");
    const unsigned version = read_u16(b + 4);
    if (version != running_order_version)
        return fail("version " + std::to_string(version) + "; this program reads version " +
                    std::to_string(running_order_version));
    const std::size_t animations = read_u16(b + 6), rows = read_u16(b + 8), fades = read_u16(b + 10);
    if (animations > std::size_t(running_order_max_animations))
        return fail(std::to_string(animations) + " animations; at most " + std::to_string(running_order_max_animations));
    if (rows > std::size_t(running_order_max_rows))
        return fail(std::to_string(rows) + " rows; at most " + std::to_string(running_order_max_rows));
    if (fades > std::size_t(running_order_max_fades))
        return fail(std::to_string(fades) + " fade windows; at most " + std::to_string(running_order_max_fades));
    // The entry must have exactly the size its counts imply; for 2 animations, 3 rows and 1 fade,
    // that is the header plus two name slots, three rows and one fade.
    const std::size_t need = running_order_header_size + animations * running_order_name_size +
                             rows * running_order_row_size + fades * running_order_fade_size;
    if (need != size)
        return fail(counted(animations, "animation") + ", " + counted(rows, "row") + " and " +
                    counted(fades, "fade window") + " take " + std::to_string(need) + " bytes, the entry has " +
                    std::to_string(size));
    if (read_u16(b + 18) != 0) return fail("the header's last two bytes are not zero");

    out->end = read_f32(b + 12);
    const unsigned dark = read_u16(b + 16);
    out->dark = dark == no_index ? running_order_none : static_cast<std::int32_t>(dark);
    const std::uint8_t* p = b + running_order_header_size;
    for (std::size_t k = 0; k < animations; ++k, p += running_order_name_size) {
        // Each name needs a zero byte in its slot and only zeros after it, so each name has a
        // single byte spelling.
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(p, 0, running_order_name_size));
        const std::string field = "animations[" + std::to_string(k) + "]: ";
        if (!zero) return fail(field + "the name has no zero byte in its " + std::to_string(running_order_name_size) + " bytes");
        for (const std::uint8_t* q = zero; q < p + running_order_name_size; ++q)
            if (*q != 0) return fail(field + "bytes after the name's zero byte are not zero");
        out->animations.emplace_back(reinterpret_cast<const char*>(p), static_cast<std::size_t>(zero - p));
    }
    for (std::size_t i = 0; i < rows; ++i, p += running_order_row_size) {
        const unsigned a = read_u16(p + 8);
        if (read_u16(p + 10) != 0) return fail(row_field(i) + ": its last two bytes are not zero");
        // The row's animation is at offset 8, and its time and frame at 0 and 4; no_index becomes
        // running_order_none.
        out->rows.push_back({read_f32(p), a == no_index ? running_order_none : static_cast<std::int32_t>(a), read_f32(p + 4)});
    }
    for (std::size_t k = 0; k < fades; ++k, p += running_order_fade_size) {
        if (p[10] > 1) return fail(fade_field(k) + ": the fade-in byte is " + std::to_string(p[10]) + "; it must be 0 or 1");
        if (p[11] != 0) return fail(fade_field(k) + ": its last byte is not zero");
        // A fade's animation is taken as stored, without the no_index mapping;
        // running_order_problems then range-checks it.
        out->fades.push_back({static_cast<std::int32_t>(read_u16(p + 8)), read_f32(p), read_f32(p + 4), p[10] == 1});
    }
    // Only the first finding goes into *error.
    const std::vector<RunningOrderFinding> problems = running_order_problems(*out);
    if (!problems.empty()) return fail(running_order_finding_line(problems.front()));
    return 1;
}

// Refuses an order with any finding, so only sound orders get bytes, laid out exactly as
// running_order_read expects; *out is left alone on failure.
int running_order_write(const RunningOrder& order, std::vector<std::uint8_t>* out, std::string* error)
{
    const std::vector<RunningOrderFinding> problems = running_order_problems(order);
    if (!problems.empty()) {
        *error = running_order_finding_line(problems.front());
        return 0;
    }
    const auto index = [](std::int32_t a) { return a == running_order_none ? no_index : static_cast<unsigned>(a); };
    std::vector<std::uint8_t> b;
    b.insert(b.end(), magic, magic + sizeof magic);
    put_u16(b, running_order_version);
    put_u16(b, static_cast<unsigned>(order.animations.size()));
    put_u16(b, static_cast<unsigned>(order.rows.size()));
    put_u16(b, static_cast<unsigned>(order.fades.size()));
    put_f32(b, order.end);
    put_u16(b, index(order.dark));
    put_u16(b, 0);
    for (const std::string& name : order.animations) {
        const std::size_t at = b.size();
        // Each name is copied into a zero-filled slot, which gives the zero byte and zero padding
        // that running_order_read requires.
        b.resize(at + running_order_name_size, 0);
        std::memcpy(b.data() + at, name.data(), name.size());
    }
    for (const ScheduleEntry& r : order.rows) {
        put_f32(b, r.time);
        put_f32(b, r.frame);
        put_u16(b, index(r.animation));
        put_u16(b, 0);
    }
    for (const FadeWindow& w : order.fades) {
        put_f32(b, w.from);
        put_f32(b, w.to);
        put_u16(b, static_cast<unsigned>(w.animation));
        b.push_back(w.fade_in ? 1 : 0);
        b.push_back(0);
    }
    *out = std::move(b);
    return 1;
}

// With no entry in the package, the built-in order is used and *from_entry stays false; from_entry
// may be null. Errors are prefixed with the entry's name.
int running_order_load(RunningOrder* out, bool* from_entry, std::string* error)
{
    if (from_entry) *from_entry = false;
    if (package_find(running_order_entry) < 0) {
        *out = running_order_builtin();
        return 1;
    }
    if (from_entry) *from_entry = true;
    const std::string who = std::string(running_order_entry) + ": ";
    const int size = package_entry_size(running_order_entry);
    // The size is checked against the largest entry the caps allow before anything is allocated or
    // read.
    if (size < 0 || std::size_t(size) > largest_entry) {
        *out = RunningOrder{};
        *error = who + std::to_string(size) + " bytes, more than any running order takes (at most " +
                 std::to_string(largest_entry) + ")";
        return 0;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    FILE* f = package_open_file(running_order_entry);
    // A missing file and a short read both count as unreadable.
    const bool whole = f && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) std::fclose(f);
    if (!whole) {
        *out = RunningOrder{};
        *error = who + "cannot be read whole";
        return 0;
    }
    if (running_order_read(bytes.data(), bytes.size(), out, error)) return 1;
    *error = who + *error;
    return 0;
}

// Indexes frame_counts and the names by the rows' and fades' animation fields without checks, so
// it expects an order that running_order_problems passes. It finds the problems that need the
// package: names not found or not loadable, and frames at or past the count. It also gives
// warnings: fades that never apply or leave a scene black, a dark animation never faded in, a
// music length that does not fit, and unplayed .ani entries.
std::vector<RunningOrderFinding> running_order_check(const RunningOrder& order, double music_seconds)
{
    std::vector<RunningOrderFinding> found;
    const std::vector<int> first = first_rows(order);

    // Each animation as the show's start-up loads it, told at the first row that names it.
    std::vector<std::int32_t> frame_counts(order.animations.size(), -1);
    for (std::size_t k = 0; k < order.animations.size(); ++k) {
        const std::string& name = order.animations[k];
        // A name that no row plays is reported at rows[0].
        const std::string field = row_field(first[k] < 0 ? 0 : first[k]);
        if (package_find(name.c_str()) < 0) {
            std::string hint;
            // Suggests the name with .ani appended when that entry exists.
            if (!name.ends_with(".ani") && package_find((name + ".ani").c_str()) >= 0)
                hint = "; did you mean " + quoted(name + ".ani") + "?";
            found.push_back(problem(field, quoted(name) + " is not in the package" + hint));
            continue;
        }
        Animation* a = load_animation_through(name.c_str());
        if (!a) {
            found.push_back(problem(field, quoted(name) + " cannot be loaded: " + animation_error()));
            continue;
        }
        frame_counts[k] = a->frame_count;
        // Only the frame count is kept; the animation is freed at once.
        animation_free(a);
    }

    // A frame is drawn from the objects' values of the frame below it, so every frame a row names
    // or runs toward must be below the frame count; a row's last frame runs toward the count
    // itself and never reaches it.
    for (std::size_t i = 0; i + 1 < order.rows.size(); ++i) {
        const ScheduleEntry& r = order.rows[i];
        const std::int32_t count = frame_counts[r.animation];
        // !(frame < count) refuses a frame equal to the count: with 50 frames, 49.5 passes and 50
        // does not.
        if (count >= 0 && !(r.frame < static_cast<float>(count)))
            found.push_back(problem(row_field(i), "frame " + running_order_number(r.frame) + " of " +
                                                      quoted(order.animations[r.animation]) + ", which has " +
                                                      std::to_string(count) + " frames: a row's frame must be below " +
                                                      std::to_string(count)));
    }

    // A fade in applies in every pass of its animation before `to`, a fade out in every one after
    // `from`, up to the show's end; before a fade in's `from` and after a fade out's `to` the
    // factor is 0. So a window that misses its animation's scenes does nothing, and one that lies
    // wholly after a scene (fade in) or before it (fade out) leaves that scene black: an
    // animation that comes back after its fade out comes back black.
    const std::vector<RunningOrderScene> scenes = running_order_scenes(order);
    bool dark_comes_up = false;
    for (std::size_t k = 0; k < order.fades.size(); ++k) {
        const FadeWindow& w = order.fades[k];
        const std::string& name = order.animations[w.animation];
        bool applies = false;
        for (const RunningOrderScene& s : scenes) {
            // Each scene is cut at the show's end, and a scene that starts after it is skipped.
            const float end = std::min(s.end, order.end);
            if (s.animation != w.animation || s.start > order.end || !(w.fade_in ? s.start < w.to : end > w.from)) continue;
            applies = true;
            // Example: a fade in from 10 s to 12 s and a scene of its animation from 0 to 8 s. The
            // start, 0, is before 12, so the fade applies, but 8 <= 10, so the scene shows black.
            if (w.fade_in ? end <= w.from : s.start >= w.to)
                found.push_back(warning(fade_field(k), quoted(name) + " shows black from " + seconds(s.start) + " to " +
                                                           seconds(end) + ": this fade " +
                                                           (w.fade_in ? "in starts at " + seconds(w.from) + ", after that scene ends"
                                                                      : "out ends at " + seconds(w.to) + ", before that scene starts")));
        }
        if (!applies)
            found.push_back(warning(fade_field(k), quoted(name) + " plays at no time " +
                                                       (w.fade_in ? "before " + seconds(w.to) + "; this fade in"
                                                                  : "after " + seconds(w.from) + "; this fade out") +
                                                       " never applies"));
        // Only an applying fade in of the dark animation counts as bringing it up.
        dark_comes_up = dark_comes_up || (w.fade_in && w.animation == order.dark && applies);
    }
    if (order.dark != running_order_none && !dark_comes_up)
        found.push_back(warning("dark", quoted(order.animations[order.dark]) +
                                            " comes in black at its scene change and no fade in brings it up; add one"));

    // A negative music_seconds skips the music comparison; the music may run up to
    // running_order_music_slack past the end without a warning.
    if (music_seconds >= 0.0) {
        char text[160];
        const double end = order.end;
        if (music_seconds < end) {
            std::snprintf(text, sizeof text, "the music ends at %.2f s, %.2f s before the show does; the rest plays in silence",
                          music_seconds, end - music_seconds);
            found.push_back(warning("end", text));
        } else if (music_seconds > end + running_order_music_slack) {
            std::snprintf(text, sizeof text, "the music goes on for %.2f s after the show ends (%.2f s long); "
                          "end the show later or shorten the music", music_seconds - end, music_seconds);
            found.push_back(warning("end", text));
        }
    }

    const PackageEntry* entries = package_entries();
    // Every .ani entry in the package that the order does not name gets a warning labelled by the
    // entry rather than a field.
    for (int i = 0; i < package_entry_count(); ++i) {
        const std::string name = entries[i].name;
        if (name.ends_with(".ani") && running_order_animation(order, name) < 0)
            found.push_back({true, {}, name, "no row of the running order plays it"});
    }
    return found;
}
