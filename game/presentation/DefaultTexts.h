#pragma once
// The texts of the default list (SpecialData::Language::Default) that screens show: from the
// language controller when one runs, otherwise from the Persian copies kept here.
#include <string>

std::string DefaultText(int key);
