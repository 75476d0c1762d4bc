#include "base/KBase64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KBase64, EncodesTheStandardVectorsWithPadding)
{
    const struct {
        std::string Bytes;
        const char* Text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"kiln_client:", "a2lsbl9jbGllbnQ6"},
        // High bytes are taken unsigned and the alphabet's last two letters appear.
        {std::string("\xFB\xFF\xBF\x00", 4), "+/+/AA=="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Text, KBase64Encode(c.Bytes)) << c.Bytes;
}

} // namespace
