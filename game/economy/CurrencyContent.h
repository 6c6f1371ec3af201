#pragma once
// Prices and rewards in content files: {"currency": "Merge_Currency", "count": 100}, the count a
// number or a big-number text. Read strictly, like every content value.
#include <vector>

#include "game/economy/CurrencyManager.h"
#include "game/base/Content.h"

// The currency index of a name ("Gem"); a name that is no currency is an error at that key.
int ReadCurrencyName(const ContentNode& n, const std::string& key);
// An amount at a key: a number or a big-number text, never NaN or infinite.
BigDouble ReadAmount(const ContentNode& n, const std::string& key);
// One amount object; allowNegative false rejects a count below zero.
CurrencyManager::CurrencyNeeded ReadCurrencyNeeded(const ContentNode& n, bool allowNegative = false);
