// Readable names for value-parameterised tests: a case's PrintTo text, cut down to the letters
// and digits a test name may hold, so `--gtest_list_tests` and CTest show what each case is.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testsupport {

struct PrintedName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        const std::string text = ::testing::PrintToString(info.param);
        std::string name;
        for (const unsigned char c : text) {
            if (std::isalnum(c)) {
                name += char(c);
            } else if (!name.empty() && name.back() != '_') {
                name += '_';
            }
        }
        while (!name.empty() && name.back() == '_')
            name.pop_back();
        return name.empty() ? std::to_string(info.index) : name;
    }
};

} // namespace testsupport
