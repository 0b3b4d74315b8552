// Days as licenses count them: days since 1970-01-01 in the proleptic
// Gregorian calendar, written YYYY-MM-DD.
#ifndef VORNCRYPT_COMMON_CALENDAR_H
#define VORNCRYPT_COMMON_CALENDAR_H

#include <cstdint>
#include <string>
#include <string_view>

// False unless text is a real date YYYY-MM-DD in the years 1970 to 9999.
bool ParseDay(std::string_view text, int64_t& day);
std::string FormatDay(int64_t day);

// Today by the host's clock, in its local time zone.
int64_t Today();

#endif
