/*
 * Converts between dates or UTC minutes as text and plain counts from 1970-01-01. Everything rests
 * on a pair of inverse conversions between a civil date and a day number; the parsers check the
 * text before using them, and the minute functions add a time of day to the day functions' result.
 * The parsers write their output only on success.
 */
#include "calendar.h"

#include <cstdio>
#include <ctime>

namespace {

// The civil-calendar conversions in eras of 400 years, which repeat
// exactly; March starts the year so that the leap day comes last.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // January and February count as months 10 and 11 of the year before: 1970-01-01 is taken as
    // year 1969, day of year 306, and comes out as day 0.
    year -= month <= 2;
    // Division rounds toward zero, so negative years are shifted first: year -1 gives era -1 and
    // year 399 of it.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61 for
    // March, April and May.
    const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<int64_t>(day_of_era) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month;
    unsigned day;
};

// Undoes DaysFromCivil step by step, for days before 1970 as well.
Civil CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned day_of_era = static_cast<unsigned>(days - era * 146097);
    // Taking out the leap days first keeps a leap day in its own year: day 1460 of an era gives
    // (1460 - 1) / 365 = 3, where 1460 / 365 would give 4.
    const unsigned year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const unsigned day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;
    const unsigned month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    return {static_cast<int64_t>(year_of_era) + era * 400 + (month <= 2), month,
            day_of_year - (153 * shifted_month + 2) / 5 + 1};
}

}  // namespace

// Shape and digits are checked first, then year, month and day, so that each message names the
// first part that is wrong and the month is in range before it indexes kMonths.
std::string ReadDay(std::string_view text, int64_t& day) {
    const std::string quoted = "'" + std::string(text) + "'";
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return quoted + " is no day: a day is written YYYY-MM-DD";
    }
    unsigned parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (size_t j = starts[i]; j < starts[i] + lengths[i]; ++j) {
            if (text[j] < '0' || text[j] > '9') {
                return quoted + " is no day: a day is written YYYY-MM-DD";
            }
            parts[i] = parts[i] * 10 + static_cast<unsigned>(text[j] - '0');
        }
    }
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    const std::string named(text);
    if (parts[0] < 1970) return named + ": days are counted from 1970-01-01, and this is before it";
    if (parts[1] < 1 || parts[1] > 12) return named + ": the month is 01 to 12";
    // The first day of the next month, less one, is this month's last.
    const int64_t first = DaysFromCivil(parts[0], parts[1], 1);
    // December has no month 13 to ask for, so it takes January of the next year.
    const int64_t next = parts[1] == 12 ? DaysFromCivil(parts[0] + 1, 1, 1)
                                        : DaysFromCivil(parts[0], parts[1] + 1, 1);
    const int64_t length = next - first;
    if (parts[2] < 1 || parts[2] > length) {
        return named + ": " + kMonths[parts[1] - 1] + " " + std::to_string(parts[0]) + " has " +
               std::to_string(length) + " days";
    }
    // The first of the month is already counted, hence the - 1: 1970-01-02 gives 0 + 2 - 1 = 1.
    day = first + parts[2] - 1;
    return {};
}

bool ParseDay(std::string_view text, int64_t& day) { return ReadDay(text, day).empty(); }

std::string FormatDay(int64_t day) {
    const Civil civil = CivilFromDays(day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(civil.year),
                  civil.month, civil.day);
    return text;
}

bool ParseMinute(std::string_view text, int64_t& minute) {
    int64_t day = 0;
    const auto digits = [&](size_t at) {
        return text[at] >= '0' && text[at] <= '9' && text[at + 1] >= '0' && text[at + 1] <= '9';
    };
    // The size test must come first: the later ones index up to text[16], and || stops before them
    // when the text is shorter.
    if (text.size() != 17 || text[10] != 'T' || text[13] != ':' || text[16] != 'Z' ||
        !digits(11) || !digits(14) || !ParseDay(text.substr(0, 10), day)) {
        return false;
    }
    const int hour = (text[11] - '0') * 10 + (text[12] - '0');
    const int minutes = (text[14] - '0') * 10 + (text[15] - '0');
    if (hour > 23 || minutes > 59) return false;
    // 1970-01-02T01:30Z gives 1440 + 60 + 30 = 1530.
    minute = day * 1440 + hour * 60 + minutes;
    return true;
}

// Expects minute to be 0 or more, as / and % round toward zero; 1530 splits into day 1 and 90
// minutes, T01:30Z.
std::string FormatMinute(int64_t minute) {
    const int64_t rest = minute % 1440;
    char time[16];
    std::snprintf(time, sizeof time, "T%02d:%02dZ", static_cast<int>(rest / 60),
                  static_cast<int>(rest % 60));
    return FormatDay(minute / 1440) + time;
}

int64_t Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    // The Windows function takes the result first, the POSIX one the time first; both fill the
    // caller's struct rather than a shared buffer.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0, while DaysFromCivil wants the full year and
    // months from 1.
    return DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}
