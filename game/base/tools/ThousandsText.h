#pragma once
#include <string>

// A whole number with thousands separators ("12,345"), as counters and ladders show it.
std::string ThousandsText(long long value);
