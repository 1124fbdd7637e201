// report_bench.cpp -- turns one run of the benchmarks (Google Benchmark JSON and the probe's
// lines) into the tables of bench/README.md, the targets' verdicts and a plot of passes per
// second per scene.
//
//   report_bench <results folder>    reads bench_*.json and probe_*.txt there, prints Markdown,
//                                    writes passes_per_scene.png there
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "show/show_data.h"
#include "label_font.h"
#include "png_write.h"

namespace {

// ---- a JSON reader for what the benchmark library writes ----

struct Json {
    // Holds one parsed value of any kind. A boolean keeps its truth in num (1 for true, 0 for
    // false), and null is the default kind. An object keeps its fields in file order, so duplicate
    // keys are all kept.
    enum Kind { null, boolean, number, string, array, object } kind = null;
    double num = 0;
    std::string str;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    // Finds the key by a linear scan and returns the first match, so with a duplicate key the
    // earlier field wins. For an array, string, number or null, fields is empty and the result is
    // null.
    const Json* get(const std::string& key) const
    {
        for (const auto& [k, v] : fields)
            if (k == key)
                return &v;
        return nullptr;
    }
};

// Recursive-descent parser over its own copy of the text. p_ only moves forward and is never
// reset, so each reader parses once. Nesting depth becomes recursion depth.
class JsonReader {
public:
    explicit JsonReader(std::string text) : s_(std::move(text)) {}

    // Succeeds only when one whole value was read and nothing but whitespace follows it. The comma
    // operator runs skip() before the end check.
    bool parse(Json* out)
    {
        return value(out) && (skip(), p_ == s_.size());
    }

private:
    // The cast to unsigned char keeps isspace defined for bytes above 127, for example in UTF-8
    // text.
    void skip()
    {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_])))
            ++p_;
    }

    // Matches the word at p_ and steps past it on success. Near the end of the text, compare sees
    // a shorter piece that cannot match, so the result is false. Callers check p_ < size first.
    bool literal(const char* word)
    {
        const std::size_t n = std::char_traits<char>::length(word);
        if (s_.compare(p_, n, word) != 0)
            return false;
        p_ += n;
        return true;
    }

    // Reads a quoted string starting at p_ and appends its characters to out. It returns false
    // when p_ is not on a quote, or when the text ends before the closing quote. For "a\"b" the
    // loop yields a, then a quote, then b, and stops on the closing quote.
    bool text(std::string* out)
    {
        if (p_ >= s_.size() || s_[p_] != '"')
            return false;
        ++p_;
        while (p_ < s_.size() && s_[p_] != '"') {
            char c = s_[p_++];
            if (c == '\\' && p_ < s_.size()) {
                c = s_[p_++];
                if (c == 'n') c = '\n';
                else if (c == 't') c = '\t';
                else if (c == 'u') { p_ += 4; c = '?'; }
            }
            out->push_back(c);
        }
        // True only when the loop stopped on a closing quote rather than at the end of the text.
        // The post-increment steps past that quote either way.
        return p_++ < s_.size();
    }

    // Chooses the kind from the first non-space character: brace, bracket, quote, then the three
    // literals, and a number otherwise. The literals are tried before the number, so "true" is
    // never handed to strtod.
    bool value(Json* out)
    {
        skip();
        if (p_ >= s_.size())
            return false;
        const char c = s_[p_];
        if (c == '{') {
            out->kind = Json::object;
            ++p_;
            skip();
            // An empty object consumes its closing brace and succeeds with no fields.
            if (p_ < s_.size() && s_[p_] == '}') return ++p_, true;
            for (;;) {
                std::string key;
                Json v;
                skip();
                // A key must be a quoted string. After a trailing comma the next character is a
                // closing brace, not a quote, so the parse fails there.
                if (!text(&key)) return false;
                skip();
                if (p_ >= s_.size() || s_[p_++] != ':') return false;
                if (!value(&v)) return false;
                out->fields.emplace_back(std::move(key), std::move(v));
                skip();
                if (p_ < s_.size() && s_[p_] == ',') { ++p_; continue; }
                // After a member, anything but a comma or a closing brace fails the whole parse.
                return p_ < s_.size() && s_[p_++] == '}';
            }
        }
        if (c == '[') {
            out->kind = Json::array;
            ++p_;
            skip();
            // An empty array consumes its closing bracket and succeeds with no items.
            if (p_ < s_.size() && s_[p_] == ']') return ++p_, true;
            for (;;) {
                Json v;
                if (!value(&v)) return false;
                out->items.push_back(std::move(v));
                skip();
                if (p_ < s_.size() && s_[p_] == ',') { ++p_; continue; }
                return p_ < s_.size() && s_[p_++] == ']';
            }
        }
        if (c == '"') {
            out->kind = Json::string;
            return text(&out->str);
        }
        if (literal("true")) { out->kind = Json::boolean; out->num = 1; return true; }
        if (literal("false")) { out->kind = Json::boolean; return true; }
        // null leaves the kind at its default and num at 0.
        if (literal("null")) return true;
        char* end = nullptr;
        out->kind = Json::number;
        // strtod also accepts forms JSON does not, such as a leading plus, hex, inf or nan. For
        // "12.5e3," it gives 12500 and leaves p_ on the comma.
        out->num = std::strtod(s_.c_str() + p_, &end);
        // No digits read means end equals the start, which fails the parse.
        if (end == s_.c_str() + p_) return false;
        p_ = std::size_t(end - s_.c_str());
        return true;
    }

    // The reader's own copy of the text; p_ is the index of the next unread character.
    std::string s_;
    std::size_t p_ = 0;
};

// ---- one benchmark result: the median of the repetitions (or the only run) ----

struct Result {
    double cpu_us = 0;                       // CPU time per iteration, microseconds
    // Wall-clock time per iteration, converted to microseconds by to_us like cpu_us.
    double real_us = 0;
    std::string label;
    // Every numeric field outside the library's own field names, for example bytes_per_second or
    // helpers_cpu_share.
    std::map<std::string, double> counters;
};

using Results = std::map<std::string, Result>;

// Converts from the entry's time_unit. Any other unit, "us" included, passes unchanged. For
// example 2500 with "ns" gives 2.5.
double to_us(double t, const std::string& unit)
{
    if (unit == "ns") return t / 1000.0;
    if (unit == "ms") return t * 1000.0;
    if (unit == "s") return t * 1e6;
    return t;
}

// Reads the whole file into one string. It returns false only when the file cannot be opened,
// leaving out untouched.
bool read_file(const std::string& path, std::string* out)
{
    std::ifstream f(path);
    if (!f)
        return false;
    std::stringstream ss;
    ss << f.rdbuf();
    *out = ss.str();
    return true;
}

// Medians when the run had repetitions, the plain runs otherwise; keyed by run name.
void read_results(const std::string& path, Results* results)
{
    std::string text;
    // A missing file leaves the results empty without any message. main then leaves out the
    // sections built from it, or stops when BM_Present is missing from bench_show.json.
    if (!read_file(path, &text))
        return;
    Json root;
    if (!JsonReader(text).parse(&root)) {
        std::fprintf(stderr, "report_bench: %s is not JSON\n", path.c_str());
        return;
    }
    const Json* list = root.get("benchmarks");
    if (!list)
        return;
    // The library's own field names. Any other numeric field is taken as a user counter; without
    // this list, fields such as iterations or threads would land among the counters.
    static const std::string standard[] = {
        "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
        "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
        "aggregate_name", "aggregate_unit", "error_occurred", "error_message"};
    for (const Json& b : list->items) {
        const Json* run_type = b.get("run_type");
        const Json* aggregate = b.get("aggregate_name");
        // An aggregate entry is kept only when it is the median. Mean, stddev and other aggregates
        // fail the check below and are skipped.
        const bool median = run_type && run_type->str == "aggregate" && aggregate && aggregate->str == "median";
        const bool single = run_type && run_type->str == "iteration" && !b.get("repetitions");
        const Json* name = b.get("run_name");
        // Entries with no run_name are dropped. Among the rest, only median aggregates and plain
        // iteration entries pass.
        if (!name || !(median || single || (run_type && run_type->str == "iteration")))
            continue;
        // A median always replaces what is stored under its name, in either order. Of several
        // iteration entries of one name, only the first is kept. With three repetitions,
        // repetition 0 is stored, 1 and 2 are skipped, and the median overwrites it.
        if (results->count(name->str) && !median)
            continue;
        // An entry reporting an error is dropped. A later good entry of the same name can still
        // fill the slot.
        if (b.get("error_occurred") && b.get("error_occurred")->num != 0)
            continue;
        Result r;
        // Without a time_unit the times are taken as nanoseconds; a missing time becomes 0.
        const std::string unit = b.get("time_unit") ? b.get("time_unit")->str : "ns";
        r.cpu_us = to_us(b.get("cpu_time") ? b.get("cpu_time")->num : 0, unit);
        r.real_us = to_us(b.get("real_time") ? b.get("real_time")->num : 0, unit);
        if (const Json* l = b.get("label"))
            r.label = l->str;
        for (const auto& [k, v] : b.fields)
            if (v.kind == Json::number && std::find(std::begin(standard), std::end(standard), k) == std::end(standard))
                r.counters[k] = v.num;
        (*results)[name->str] = r;
    }
}

// "key value" lines of the probe.
std::map<std::string, double> read_probe(const std::string& path)
{
    // Reads whitespace-separated key and value pairs and stops at the first value that is not a
    // number. A missing file gives an empty map. A repeated key keeps its last value, so the
    // probe's one startup_run_ms line per run collapses to the last run.
    std::map<std::string, double> out;
    std::ifstream f(path);
    std::string key;
    double v;
    while (f >> key >> v)
        out[key] = v;
    return out;
}

const Result* find(const Results& r, const std::string& name)
{
    // The returned pointer stays valid because none of the maps is changed after reading.
    const auto it = r.find(name);
    return it == r.end() ? nullptr : &it->second;
}

// The format must take exactly one double. Output longer than 63 characters is cut off.
std::string fmt(const char* f, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// Microseconds (or nanoseconds below one) with three significant figures.
std::string time_text(double us)
{
    // Picks the unit by size: 0.4 gives "400 ns", 3.456 gives "3.46 us", 250.4 gives "250 us", and
    // 1520 gives "1.52 ms".
    if (us < 1.0) return fmt("%.0f ns", us * 1000);
    if (us < 10.0) return fmt("%.2f us", us);
    if (us < 1000.0) return fmt("%.0f us", us);
    return fmt("%.2f ms", us / 1000);
}

// A scene by its animation's folder name ("fanclub", ...).
std::string scene_name(int index)
{
    return std::string(show_animation_folder(index));
}

// ---- the plot ----

struct Canvas {
    int w, h;
    // Pixels in row-major order, three bytes each. All start at 255, so the canvas begins white.
    std::vector<std::uint8_t> rgb;
    Canvas(int w_, int h_) : w(w_), h(h_), rgb(std::size_t(w_) * h_ * 3, 255) {}
    // Fills the half-open box [x0, x1) by [y0, y1) with the colour 0xRRGGBB. The box is clipped to
    // the canvas, so any part outside is dropped.
    void rect(int x0, int y0, int x1, int y1, std::uint32_t c)
    {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
                p[0] = std::uint8_t(c >> 16), p[1] = std::uint8_t(c >> 8), p[2] = std::uint8_t(c);
            }
    }
    // Splits the 0xRRGGBB colour into its three bytes for font_draw, in the same way as rect.
    void text(int x, int y, const std::string& s, std::uint32_t c, int scale = 1)
    {
        font_draw(rgb.data(), w, h, x, y, s.c_str(), scale, std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c));
    }
};

// Bars of the pass rate with drawing for each scene at its three moments, the measured whole
// pass of its middle moment, and lines at the present-only rate and at 90% of it.
void plot(const std::string& path, const double pass_rate[12][3], const double measured[12], double present_rate)
{
    Canvas c(1000, 500);
    // Borders of the plot area in pixels; the space around them holds the titles, the axis labels
    // and the scene names.
    const int left = 70, right = 985, top = 50, bottom = 470;
    double top_rate = present_rate;
    for (int s = 0; s < 12; ++s)
        for (int a = 0; a < 3; ++a)
            top_rate = std::max(top_rate, pass_rate[s][a]);
    // The highest rate picks the grid step. The top of the axis is then that rate plus 8%, rounded
    // up to a whole step. For example, 1800 gives a step of 250, 1800 * 1.08 = 1944, and the top
    // becomes 2000.
    const double step = top_rate > 2000 ? 500 : top_rate > 1000 ? 250 : 100;
    top_rate = std::ceil(top_rate * 1.08 / step) * step;
    // Maps rate 0 to the bottom row and top_rate to the top row. With top_rate 2000, rate 1000
    // lands at 470 - 210 = 260.
    const auto y_of = [&](double r) { return bottom - int(std::lround((bottom - top) * r / top_rate)); };

    // The font has letters, digits, space and . : - / ( ) only.
    c.text(left, 12, "passes per second headless (dummy video driver): present alone plus the drawing of the moment", 0x202020, 1);
    c.text(left, 26, "bars: the scene at 10 / 50 / 90 percent of its time    square: measured whole pass (middle moment)", 0x505050, 1);
    // The 1e-9 keeps the last grid line when repeated additions of the step reach top_rate only
    // within rounding.
    for (double r = 0; r <= top_rate + 1e-9; r += step) {
        const int y = y_of(r);
        c.rect(left, y, right, y + 1, 0xDDDDDD);
        c.text(8, y - 3, fmt("%.0f", r), 0x404040);
    }
    // (985 - 70) / 12 = 76 pixels per scene.
    const int group = (right - left) / 12;
    const std::uint32_t shades[3] = {0x7FA7D9, 0x3F77C0, 0x1F4F90};
    for (int s = 0; s < 12; ++s) {
        const int gx = left + s * group;
        for (int a = 0; a < 3; ++a) {
            // A zero rate means the drawing benchmark for that moment was missing, so no bar is
            // drawn.
            if (pass_rate[s][a] <= 0)
                continue;
            // Each bar gets (76 - 16) / 3 = 20 pixels, drawn 18 wide so a 2-pixel gap remains. For
            // scene 0 the bars span 78–96, 98–116 and 118–136.
            const int x0 = gx + 8 + a * ((group - 16) / 3);
            c.rect(x0, y_of(pass_rate[s][a]), x0 + (group - 16) / 3 - 2, bottom, shades[a]);
        }
        if (measured[s] > 0) {
            // A 7 by 7 square at the middle of the scene's group, placed at the measured pass
            // rate.
            const int mx = gx + group / 2, my = y_of(measured[s]);
            c.rect(mx - 3, my - 3, mx + 4, my + 4, 0xE08000);
        }
        c.text(gx + 8, bottom + 8, scene_name(s).c_str(), 0x202020);
    }
    // The present-only rate is drawn as a solid 2-pixel line. The 90% level is drawn as dashes of
    // 6 pixels with 6-pixel gaps.
    const int py = y_of(present_rate), ty = y_of(present_rate * 0.9);
    c.rect(left, py - 1, right, py + 1, 0x208020);
    for (int x = left; x < right; x += 12)
        c.rect(x, ty, x + 6, ty + 2, 0xC02020);
    c.text(right - 180, py - 12, "present alone", 0x208020);
    c.text(right - 180, ty + 5, "90 percent of present alone", 0xC02020);
    c.rect(left, bottom, right, bottom + 1, 0x000000);
    c.rect(left, top, left + 1, bottom, 0x000000);
    std::string error;
    // A failed write is only reported; the Markdown report still goes on.
    if (!png_write_rgb(path, c.w, c.h, c.rgb.data(), &error))
        std::fprintf(stderr, "report_bench: %s\n", error.c_str());
}

std::string verdict(bool met) { return met ? "**met**" : "**not met**"; }

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is accepted; anything else exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_bench <results folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    Results show, images, anim;
    read_results(dir + "/bench_show.json", &show);
    read_results(dir + "/bench_images.json", &images);
    read_results(dir + "/bench_anim.json", &anim);
    const auto startup = read_probe(dir + "/probe_startup.txt");
    const auto memory = read_probe(dir + "/probe_memory.txt");
    const auto bare_memory = read_probe(dir + "/probe_memory_bare.txt");
    // A probe file that is missing gives an empty map, and every row that needs one of its keys is
    // left out.
    const auto video = read_probe(dir + "/video_export.txt");
    // The program against the bare SDL program, measured the same way in the same run.
    const double startup_ratio = startup.count("startup_median_ms") && startup.count("baseline_startup_median_ms")
                                     ? startup.at("startup_median_ms") / startup.at("baseline_startup_median_ms")
                                     : 0;
    // Stays 0 when either peak is missing, which keeps the ratio's table row and its target line
    // out of the report.
    const double memory_ratio = memory.count("peak_rss_kb") && bare_memory.count("peak_rss_kb")
                                    ? memory.at("peak_rss_kb") / bare_memory.at("peak_rss_kb")
                                    : 0;

    // The show's passes are measured in wall-clock time, as the drawing uses the helper threads;
    // their CPU time is that of the whole process.
    const std::string wall = "/process_time/real_time";
    // The report needs the present-only time as its base for every ratio, so without it nothing is
    // printed and the exit status is 1.
    const Result* present = find(show, "BM_Present" + wall);
    if (!present) {
        std::fprintf(stderr, "report_bench: no BM_Present in %s/bench_show.json\n", dir.c_str());
        return 1;
    }
    const double p_us = present->real_us;

    std::printf("### Whole pass\n\n");
    std::printf("Presenting alone (`present_frame`: blit + flip, dummy driver): %s per pass, %.0f passes/s.\n\n",
                time_text(p_us).c_str(), 1e6 / p_us);
    std::printf("| scene | moment | objects | drawing (clear + draw) | CPU time, all threads | helpers' share of it | drawing passes/s | drawing / present | pass rate vs present alone | measured pass (middle) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    // Zeros mark missing measurements; plot skips them.
    double pass_rate[12][3] = {}, measured[12] = {};
    double busiest = 0;
    int busiest_scene = -1, busiest_at = -1;
    // Twelve scenes, each at three moments; index 0, 1 and 2 stand for 10, 50 and 90 percent of
    // the scene's time, as the plot and the target line print them.
    for (int s = 0; s < 12; ++s)
        for (int a = 0; a < 3; ++a) {
            const Result* d = find(show, "BM_Draw/scene:" + std::to_string(s) + "/at:" + std::to_string(a) + wall);
            if (!d)
                continue;
            const double share = d->real_us / p_us;
            // A pass is taken as the present plus the drawing. With p_us 500 and drawing 50, the
            // rate is 1e6 / 550 ≈ 1818 passes/s, the share is 0.10, and the rate against present
            // alone is 500 / 550 ≈ 0.91.
            pass_rate[s][a] = 1e6 / (p_us + d->real_us);
            // The strict comparison keeps the first of two equal drawing times as the busiest.
            if (d->real_us > busiest) {
                busiest = d->real_us;
                busiest_scene = s;
                busiest_at = a;
            }
            std::string pass_col;
            // The whole pass is measured only per scene, so it is shown on the middle moment's
            // row. It prints like "1800/s (0.90x present alone)".
            if (a == 1)
                if (const Result* pr = find(show, "BM_Pass/scene:" + std::to_string(s) + wall)) {
                    measured[s] = 1e6 / pr->real_us;
                    pass_col = fmt("%.0f/s (", measured[s]) + fmt("%.2fx present alone)", p_us / pr->real_us);
                }
            // label: "<name> t=<t> frame <f>, <n> objects"
            std::string moment = d->label, objects;
            // With a label such as "x t=8.5 frame 255, 14 objects", objects becomes "14" and
            // moment becomes "x t=8.5 frame 255". Dropping the text up to the first space then
            // leaves "t=8.5 frame 255". When no space follows the count, find returns npos and
            // substr takes the rest.
            const std::size_t comma = moment.rfind(", ");
            if (comma != std::string::npos) {
                objects = moment.substr(comma + 2, moment.find(' ', comma + 2) - comma - 2);
                moment = moment.substr(0, comma);
            }
            const std::size_t sp = moment.find(' ');
            if (sp != std::string::npos)
                moment = moment.substr(sp + 1);
            const auto helpers = d->counters.find("helpers_cpu_share");
            // The scene name is printed only on the first moment's row, so its three rows read as
            // one group. The temporary strings behind each c_str() live until printf returns.
            std::printf("| %s | %s | %s | %s | %s | %s | %.0f | %.2f | %.2f | %s |\n", a == 0 ? scene_name(s).c_str() : "",
                        moment.c_str(), objects.c_str(), time_text(d->real_us).c_str(), time_text(d->cpu_us).c_str(),
                        helpers == d->counters.end() ? "-" : fmt("%.0f%%", 100 * helpers->second).c_str(),
                        1e6 / d->real_us, share, p_us / (p_us + d->real_us), pass_col.c_str());
        }
    plot(dir + "/passes_per_scene.png", pass_rate, measured, 1e6 / p_us);

    std::printf("\n### Turned sprites inside the renderer\n\n");
    std::printf("`draw_animation` of one object whose track turns it through 97 angles, against the plain "
                "composition (reference rotation + byte-by-byte transparent copy) and Allegro 4 `pivot_sprite` "
                "of the bare picture (two thirds of the side) at the same place and angles.\n\n");
    std::printf("| side | placement | ours | plain | ours / plain | Allegro 4 pivot | ours / pivot |\n|---|---|---|---|---|---|---|\n");
    // Per placement (0 inside, 1 partly outside), side150_pivot holds ours over pivot, where lower
    // is better. side150_plain holds plain over ours, a speed-up. A missing peer leaves 0.
    double side150_pivot[2] = {0, 0}, side150_plain[2] = {0, 0};
    for (int side : {60, 150, 300})
        for (int out = 0; out < 2; ++out) {
            const std::string args = "/side:" + std::to_string(side) + "/outside:" + std::to_string(out);
            const Result* o = find(show, "BM_RendererSprite_Ours" + args);
            const Result* pl = find(show, "BM_RendererSprite_Plain" + args);
            const Result* pv = find(show, "BM_RendererSprite_AllegroPivot" + args);
            // A size with no result of our own gets no row, even when the peers were measured.
            if (!o)
                continue;
            std::printf("| %d | %s | %s | %s | %s | %s | %s |\n", side, out ? "partly outside" : "inside",
                        time_text(o->cpu_us).c_str(), pl ? time_text(pl->cpu_us).c_str() : "-",
                        pl ? fmt("%.2f", o->cpu_us / pl->cpu_us).c_str() : "-", pv ? time_text(pv->cpu_us).c_str() : "-",
                        pv ? fmt("%.2f", o->cpu_us / pv->cpu_us).c_str() : "-");
            if (side == 150) {
                side150_pivot[out] = pv ? o->cpu_us / pv->cpu_us : 0;
                side150_plain[out] = pl ? pl->cpu_us / o->cpu_us : 0;
            }
        }

    std::printf("\n### Stress scene: 40 objects of side 300 turning\n\n| drawing | time per pass | passes/s | ratio |\n|---|---|---|---|\n");
    // One thread each, in CPU time; then ours with the helper threads against ours alone, both
    // in wall-clock time, which is what sharing the drawing can shorten.
    const struct { const char* name; const char* text; } stress[] = {
        {"BM_Stress_Ours/helpers:0/process_time/real_time", "`draw_animation`"},
        {"BM_Stress_Plain", "plain composition"},
        {"BM_Stress_AllegroPivot", "Allegro 4 `pivot_sprite`"},
    };
    // Every ratio in the stress table is relative to our single-thread time, so our own row reads
    // 1.00x.
    const Result* so = find(show, stress[0].name);
    for (const auto& row : stress)
        if (const Result* r = find(show, row.name))
            std::printf("| %s | %s | %.0f | %s |\n", row.text, time_text(r->cpu_us).c_str(), 1e6 / r->cpu_us,
                        so ? fmt("%.2fx ours", r->cpu_us / so->cpu_us).c_str() : "-");
    // Both sides are compared in wall-clock time, since sharing the drawing among threads shortens
    // wall time, not total CPU time.
    if (const Result* sh = find(show, "BM_Stress_Ours/helpers:1/process_time/real_time"); sh && so)
        std::printf("\nWith the helper threads: %s per pass against %s alone, wall clock (%.2fx); CPU time of all "
                    "threads %s.\n", time_text(sh->real_us).c_str(), time_text(so->real_us).c_str(),
                    sh->real_us / so->real_us, time_text(sh->cpu_us).c_str());

    std::printf("\n### Start-up and memory\n\n| measure | value |\n|---|---|\n");
    // With manual timing, real_us is the time the benchmark reported itself. The part counters are
    // in milliseconds and print as 0 when missing.
    const Result* st = find(show, "BM_StartUp/iterations:8/manual_time");
    if (st)
        std::printf("| in-process start-up without the music (load + SDL video + display + first pass + present) | %.1f ms (load %.1f, video %.1f, first pass %.1f) |\n",
                    st->real_us / 1000, st->counters.count("load_ms") ? st->counters.at("load_ms") : 0,
                    st->counters.count("video_ms") ? st->counters.at("video_ms") : 0,
                    st->counters.count("first_pass_ms") ? st->counters.at("first_pass_ms") : 0);
    // at() throws std::out_of_range for a missing key. The probe's start-up mode writes its runs,
    // median and minimum lines together, so the median's presence implies the others.
    if (startup.count("startup_median_ms"))
        std::printf("| the program, launch to first presented frame (median of %d runs; fastest) | %.0f ms (%.0f ms) |\n",
                    startup.count("startup_runs") ? int(startup.at("startup_runs")) : 0,
                    startup.at("startup_median_ms"), startup.at("startup_min_ms"));
    if (startup.count("baseline_startup_median_ms"))
        std::printf("| the bare SDL program, the same, launches alternating with the program's | %.0f ms (%.0f ms) |\n",
                    startup.at("baseline_startup_median_ms"), startup.at("baseline_startup_min_ms"));
    if (startup_ratio > 0)
        std::printf("| start-up, program / bare SDL program (medians) | %.2fx |\n", startup_ratio);
    // The probe's memory mode writes run_seconds together with peak_rss_kb, so at() finds it
    // whenever the peak is there.
    if (memory.count("peak_rss_kb"))
        std::printf("| the program, peak resident memory over a %.0f s run | %.1f MB |\n", memory.at("run_seconds"),
                    memory.at("peak_rss_kb") / 1024.0);
    if (bare_memory.count("peak_rss_kb"))
        std::printf("| the bare SDL program, peak resident memory over a %.0f s run | %.1f MB |\n",
                    bare_memory.at("run_seconds"), bare_memory.at("peak_rss_kb") / 1024.0);
    if (memory_ratio > 0)
        std::printf("| peak memory, program / bare SDL program | %.2fx |\n", memory_ratio);

    // The images section appears only when bench_images.json produced results.
    if (!images.empty()) {
        std::printf("\n### Images (same run)\n\n| side | placement | ours | plain | Allegro 4 rotate | Allegro 4 pivot | SDL_gfx | ours / pivot |\n|---|---|---|---|---|---|---|---|\n");
        for (int side : {60, 150, 300})
            for (int out = 0; out < 2; ++out) {
                char args[32];
                // These names carry positional arguments, e.g. "/150/1" for side 150 partly
                // outside.
                std::snprintf(args, sizeof args, "/%d/%d", side, out);
                // Returns 0 for a missing benchmark. The zero then both skips the row (for ours)
                // and prints "-" in a cell.
                const auto t = [&](const char* which) {
                    const Result* r = find(images, std::string("BM_TurnedSprite_") + which + args);
                    return r ? r->cpu_us : 0.0;
                };
                if (t("Ours") == 0)
                    continue;
                const auto cell = [](double us) { return us > 0 ? time_text(us) : std::string("-"); };
                std::printf("| %d | %s | %s | %s | %s | %s | %s | %s |\n", side, out ? "partly outside" : "inside",
                            cell(t("Ours")).c_str(), cell(t("Plain")).c_str(), cell(t("AllegroRotate")).c_str(),
                            cell(t("AllegroPivot")).c_str(), cell(t("SdlGfx")).c_str(),
                            t("AllegroPivot") > 0 ? fmt("%.2f", t("Ours") / t("AllegroPivot")).c_str() : "-");
            }
        // The last column is reference time over ours, so a value above 1 means ours is faster.
        std::printf("\nThe rotation alone, into the work square:\n\n| side | `rotate_bitmap` | `rotate_bitmap_reference` | reference / ours |\n|---|---|---|---|\n");
        for (int side : {60, 150, 300}) {
            const Result* o = find(images, "BM_RotateOnly_Ours/" + std::to_string(side));
            const Result* pl = find(images, "BM_RotateOnly_Plain/" + std::to_string(side));
            if (o && pl)
                std::printf("| %d | %s | %s | %.1fx |\n", side, time_text(o->cpu_us).c_str(), time_text(pl->cpu_us).c_str(),
                            pl->cpu_us / o->cpu_us);
        }
        const Result* po = find(images, "BM_PcxDecode_Ours");
        const Result* ps = find(images, "BM_PcxDecode_SdlImage");
        // bytes_per_second over 1e6 gives MB/s, or 0 when the counter is missing.
        const auto mbps = [](const Result* r) {
            const auto it = r->counters.find("bytes_per_second");
            return it == r->counters.end() ? 0.0 : it->second / 1e6;
        };
        if (po) {
            std::printf("\n| decoder | time per picture | throughput | ratio |\n|---|---|---|---|\n");
            // Time per picture is the inverse of throughput, so their time over ours is our
            // throughput as a multiple of theirs. For example, 2 ms against 1 ms gives 2.00x.
            std::printf("| `load_pcx` | %s | %.0f MB/s | %s |\n", time_text(po->cpu_us).c_str(), mbps(po),
                        ps ? fmt("%.2fx SDL_image's throughput", ps->cpu_us / po->cpu_us).c_str() : "-");
            if (ps)
                std::printf("| SDL_image `IMG_Load_RW` | %s | %.0f MB/s | 1 |\n", time_text(ps->cpu_us).c_str(), mbps(ps));
        }
    }
    if (!anim.empty()) {
        std::printf("\n### Animation (same run)\n\n| benchmark | time | ratio |\n|---|---|---|\n");
        // Segment 0 is the base for the other segments' ratios.
        const Result* t0 = find(anim, "BM_TrackEval/segment:0");
        for (const char* seg : {"0", "100", "198"})
            if (const Result* r = find(anim, std::string("BM_TrackEval/segment:") + seg))
                std::printf("| `track_eval`, segment %s | %s | %s |\n", seg, time_text(r->cpu_us).c_str(),
                            t0 ? fmt("%.1fx segment 0", r->cpu_us / t0->cpu_us).c_str() : "-");
        const Result* da = find(anim, "BM_DrawAnimation");
        const Result* dp = find(anim, "BM_DrawAnimation_Allegro4");
        // The ratio is our time over the Allegro 4 time, so below 1 means ours is quicker.
        if (da)
            std::printf("| `draw_animation`, 10 objects of side 150 | %s | %s |\n", time_text(da->cpu_us).c_str(),
                        dp ? fmt("%.2fx the peer's time", da->cpu_us / dp->cpu_us).c_str() : "-");
        if (dp)
            std::printf("| Allegro 4 `rotate_sprite`, same scene | %s | 1 |\n", time_text(dp->cpu_us).c_str());
    }

    std::printf("\n### Targets\n\n");
    // Only the drawing share decides the verdict. A share of at most 0.10 already gives a rate of
    // at least 1 / 1.1 ≈ 0.909 of present alone, which meets the 0.90 rate.
    if (busiest_scene >= 0)
        std::printf("- Drawing of the busiest moment (%s at %d%% of its time) is %.2f of a present-only pass; pass rate "
                    "%.2f of present alone (target: drawing at most 0.10, rate at least 0.90): %s.\n",
                    scene_name(busiest_scene).c_str(), busiest_at == 0 ? 10 : busiest_at == 1 ? 50 : 90, busiest / p_us,
                    p_us / (p_us + busiest), verdict(busiest / p_us <= 0.10).c_str());
    // Shown only when the side-150 inside ratio was measured. Each verdict needs both placements
    // to meet its bound.
    if (side150_pivot[0] > 0)
        std::printf("- Side 150 in the renderer: %.2f (inside) and %.2f (partly outside) of Allegro 4 `pivot_sprite` "
                    "(target at most 0.8): %s; %.1fx and %.1fx faster than the plain composition (target at least 5x): %s.\n",
                    side150_pivot[0], side150_pivot[1], verdict(side150_pivot[0] <= 0.8 && side150_pivot[1] <= 0.8).c_str(),
                    side150_plain[0], side150_plain[1], verdict(side150_plain[0] >= 5 && side150_plain[1] >= 5).c_str());
    if (startup.count("startup_median_ms"))
        std::printf("- Start-up to the first frame: %.0f ms median (target under 150 ms): %s.\n",
                    startup.at("startup_median_ms"), verdict(startup.at("startup_median_ms") < 150).c_str());
    // Dividing kB by 1024 gives the MB compared against the 64 MB target.
    if (memory.count("peak_rss_kb"))
        std::printf("- Peak memory: %.1f MB (target under 64 MB): %s.\n", memory.at("peak_rss_kb") / 1024.0,
                    verdict(memory.at("peak_rss_kb") / 1024.0 < 64).c_str());
    if (startup_ratio > 0)
        std::printf("- Start-up to the first frame: %.2fx the bare SDL program's (target at most 2x): %s.\n",
                    startup_ratio, verdict(startup_ratio <= 2).c_str());
    if (memory_ratio > 0)
        std::printf("- Peak memory: %.2fx the bare SDL program's (target at most 2x): %s.\n", memory_ratio,
                    verdict(memory_ratio <= 2).c_str());
    // The check that the wall time is positive keeps the division defined. For example, 170 s of
    // show exported in 20 s gives 8.5x, which meets the target.
    if (video.count("video_wall_seconds") && video.count("show_seconds") && video.at("video_wall_seconds") > 0) {
        const double factor = video.at("show_seconds") / video.at("video_wall_seconds");
        std::printf("- Video export of the whole show (`kvl-render video`): %.1f s for %.1f s of show, %.1fx real time; "
                    "%.1f s of CPU time, ffmpeg's included, at a load average of %.1f (target at least 8x on an idle "
                    "machine): %s.\n",
                    video.at("video_wall_seconds"), video.at("show_seconds"), factor,
                    video.count("video_cpu_seconds") ? video.at("video_cpu_seconds") : 0.0,
                    video.count("load_average") ? video.at("load_average") : 0.0, verdict(factor >= 8).c_str());
    }
    // The exit status is 0 whether or not the targets were met; only the verdict lines tell.
    return 0;
}
