/*
 * Checks the date and time texts, the delay and the stopwatch against the simulated DOS clock. The
 * tests freeze that clock at a chosen time, some just before midnight, and then let the delay run
 * or advance the clock by hand, so results do not depend on when they run. The formatting tests
 * set the country's date order first and compare finished texts, including those cut to a length.
 */
#include "ui/timing.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/dos/dos_clock.h"
#include "pc_fixture.h"

namespace {

class TimingTest : public PcTest {};

// Hundredths of a second since midnight, so 23:59:59.95 is 8639995. The value falls back to 0 at
// midnight, which callers have to allow for.
long clock_cs() {
    DosTime t = dos_get_time();
    return t.hour * 360000L + t.minute * 6000L + t.second * 100L + t.hundredths;
}

// The DOS file date: years since 1980 from bit 9 up, the month from bit 5, the day below. 4 July
// 1995 is 15 * 512 + 7 * 32 + 4 = 7908.
constexpr uint16_t packed_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

TEST_F(TimingTest, FileDatesInEachCountryOrder) {
    struct Case {
        uint16_t country;
        uint16_t date;
        const char* expect;
    } cases[] = {
        {0, packed_date(1995, 7, 4), "07/04/95"},
        {1, packed_date(1995, 7, 4), "04/07/95"},
        {2, packed_date(1995, 7, 4), "95/07/04"},
        {0, packed_date(2003, 12, 25), "12/25/03"},
        {1, packed_date(2003, 12, 25), "25/12/03"},
        {2, packed_date(2003, 12, 25), "03/12/25"},
        {7, packed_date(2003, 12, 25), "12/25/03"},   // unknown codes count as 0
        {0, packed_date(1980, 1, 1), "01/01/80"},
        {0, packed_date(2000, 2, 29), "02/29/00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        boot(pc::Settings{});
        pc::set_country_date_format(c.country);
        EXPECT_STREQ(fmt_file_date(8, c.date), c.expect);
    }
}

TEST_F(TimingTest, DatesAndTimesAreCutToTheirLengths) {
    pc::set_country_date_format(0);
    EXPECT_STREQ(fmt_date(5, 7, 4, 95), "07/04");
    EXPECT_STREQ(fmt_date(40, 7, 4, 95), "07/04/95");
    EXPECT_STREQ(fmt_date(0, 7, 4, 95), "");
    EXPECT_STREQ(fmt_date(-3, 7, 4, 95), "");
    // The cut is by length alone: year 107 gives "12/31/107", and 8 characters of it remain. In
    // the same way an hour of 100 costs the time its last digit.
    EXPECT_STREQ(fmt_date(8, 12, 31, 107), "12/31/10");

    EXPECT_STREQ(fmt_time(11, 1, 2, 3, 4), "01:02:03:04");
    EXPECT_STREQ(fmt_time(40, 1, 2, 3, 4), "01:02:03:04");
    EXPECT_STREQ(fmt_time(11, 100, 0, 0, 0), "100:00:00:0");
    // File times hold seconds halved, so the 15 stands for 30 seconds and the 29 below for 58.
    EXPECT_STREQ(fmt_file_time(5, static_cast<uint16_t>((13 << 11) | (45 << 5) | 15)), "13:45");
    EXPECT_STREQ(fmt_file_time(8, static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)), "23:59:58");

    // Time and date keep separate results.
    const char* t = fmt_time(5, 9, 30, 0, 0);
    const char* d = fmt_date(8, 1, 2, 3);
    EXPECT_STREQ(t, "09:30");
    EXPECT_STREQ(d, "01/02/03");
}

TEST_F(TimingTest, DelaysEndOnTimeAcrossMidnight) {
    struct Case {
        int h, m, s, cs, wait;
    } cases[] = {
        {23, 59, 59, 95, 20},
        {12, 0, 0, 0, 150},
        {8, 30, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        pc::clock_freeze(c.h, c.m, c.s, c.cs);
        long start = clock_cs();
        delay_cs(c.wait);
        long now = clock_cs();
        // Adds a day of 8640000 hundredths when midnight has passed: from 8639995 to 15 is a wait
        // of 20.
        long waited = now >= start ? now - start : now + 8640000 - start;
        EXPECT_GE(waited, c.wait);
        EXPECT_LE(waited, c.wait + 2);
    }
    DosTime t = dos_get_time();
    EXPECT_EQ(t.hour, 8);
}

TEST_F(TimingTest, StopwatchMeasuresBetweenStartAndStop) {
    pc::clock_freeze(23, 59, 59, 0);
    EXPECT_EQ(stopwatch(STOPWATCH_START), 0);
    pc::clock_advance(250);
    EXPECT_EQ(stopwatch(STOPWATCH_STOP), 0);
    // Time after the stop must not count, so the reading stays at 250 although the clock runs on.
    // The measured span itself crosses midnight.
    pc::clock_advance(1000);
    EXPECT_EQ(stopwatch(STOPWATCH_READ), 250);
    EXPECT_EQ(stopwatch(9), 0);
}

}  // namespace
