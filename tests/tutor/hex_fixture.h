// Binary fixtures written as annotated hex: pairs of hex digits, "#" starting
// a comment that runs to the end of the line.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tutor_test {

// The bytes of tests/data/<name>.
inline std::string HexFixture(const std::string& name)
{
    std::ifstream in(std::string(TOLVA_TEST_DATA) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::string bytes;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream tokens(line.substr(0, line.find('#')));
        std::string token;
        while (tokens >> token)
            bytes += static_cast<char>(std::stoi(token, nullptr, 16));
    }
    return bytes;
}

}  // namespace tutor_test
