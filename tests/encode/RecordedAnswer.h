// ffprobe's answers recorded on real files, kept in tests/encode/probe-answers
// with the commands that made each as their first lines, which the reading
// skips as no section of the answer.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace quorvel::test_support {

inline std::string RecordedAnswer(const std::string& source) {
    std::ifstream file(std::string(QUORVEL_PROBE_ANSWERS) + "/" + source + ".flat");
    EXPECT_TRUE(file) << source;
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

}  // namespace quorvel::test_support
