#include "platform/media/MediaTime.h"

#include <gtest/gtest.h>

using namespace clipmint;

TEST(FormatMediaTime, Cases) {
    struct Case {
        TMediaTime t;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00:00.000"},
        {3723004000, "01:02:03.004"},
        {90000000000, "25:00:00.000"},   // hours are not wrapped
        {360000000000, "100:00:00.000"}, // and take as many digits as they need
        {999, "00:00:00.000"},
        {59999999, "00:00:59.999"},
        {-1500000, "00:00:-01.-500"}, // each field carries its own sign
        {-1, "00:00:00.000"},
        {kNoMediaTime, "-2562047788:00:-54.-775"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMediaTime(c.t), c.text) << c.t;
}
