// Days as licenses count them: days since 1970-01-01 in the proleptic
// Gregorian calendar, written YYYY-MM-DD.
#ifndef VORNCRYPT_COMMON_CALENDAR_H
#define VORNCRYPT_COMMON_CALENDAR_H

#include <cstdint>
#include <string>
#include <string_view>

// Empty when text is a real date YYYY-MM-DD in the years 1970 to 9999,
// read into day; else what is wrong with it, the day named
// ("2027-02-30: February 2027 has 28 days").
std::string ReadDay(std::string_view text, int64_t& day);
bool ParseDay(std::string_view text, int64_t& day);
std::string FormatDay(int64_t day);

// Minutes since 1970-01-01 00:00 UTC of YYYY-MM-DDTHH:MMZ; false for
// any other text.
bool ParseMinute(std::string_view text, int64_t& minute);
// YYYY-MM-DDTHH:MMZ of minutes since 1970.
std::string FormatMinute(int64_t minute);

// Today by the host's clock, in its local time zone.
int64_t Today();

#endif
