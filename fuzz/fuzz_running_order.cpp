// fuzz_running_order.cpp -- any bytes as a running order entry: read or refused with one line; one
// that reads is written back to the same bytes, and its text back to the same order; its rows are
// found at their own times and its frames are the rows' there.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "running_order_text.h"
#include "show/running_order.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RunningOrder order;
    std::string error;
    if (!running_order_read(data, size, &order, &error)) {
        FUZZ_REQUIRE(!error.empty() && error.find('\n') == std::string::npos);
        FUZZ_REQUIRE(order.rows.empty() && order.animations.empty() && order.fades.empty());
        return 0;
    }
    std::vector<std::uint8_t> again;
    FUZZ_REQUIRE(running_order_write(order, &again, &error) == 1);
    FUZZ_REQUIRE(again.size() == size && std::memcmp(again.data(), data, size) == 0);

    RunningOrder from_text;
    const std::string text = running_order_text_write(order);
    FUZZ_REQUIRE(running_order_text_read(text, "show.json", &from_text, &error) == 1);
    FUZZ_REQUIRE(running_order_write(from_text, &again, &error) == 1);
    FUZZ_REQUIRE(again.size() == size && std::memcmp(again.data(), data, size) == 0);
    FUZZ_REQUIRE(running_order_text_write(from_text) == text);

    const int rows = static_cast<int>(order.rows.size());
    for (int i = 0; i + 1 < rows; ++i) {
        const ScheduleEntry& r = order.rows[i];
        FUZZ_REQUIRE(running_order_find_row(order, r.time) == i);
        const float frame = running_order_frame(order, i, r.time, 1000);
        FUZZ_REQUIRE(frame == r.frame);
        const float middle = static_cast<float>((static_cast<double>(r.time) + order.rows[i + 1].time) / 2.0);
        const int found = running_order_find_row(order, middle);
        FUZZ_REQUIRE(found == i || found == i + 1);
    }
    FUZZ_REQUIRE(running_order_find_row(order, order.rows.back().time) == -1);
    FUZZ_REQUIRE(running_order_find_row(order, -1.0f) == -1);

    int scene_rows = 0;
    for (const RunningOrderScene& s : running_order_scenes(order)) {
        FUZZ_REQUIRE(s.first_row <= s.last_row && s.start < s.end);
        scene_rows += s.last_row - s.first_row + 1;
    }
    FUZZ_REQUIRE(scene_rows == rows - 1);
    return 0;
}
