#include "core/encryptor.h"

#include <gtest/gtest.h>

#include <string>

namespace tt {
namespace {

struct Base64Pair {
    std::string text;
    std::string base64;
};

// Each pair covers one padding case or one part of the alphabet ('+', '/') or multi-byte text.
const Base64Pair kPairs[] = {
    {"", ""},
    {"a", "YQ=="},
    {"ab", "YWI="},
    {"abc", "YWJj"},
    {"abcd", "YWJjZA=="},
    {"?>?", "Pz4/"},
    {">>>", "Pj4+"},
    {"\xC3\xA9", "w6k="},              // é
    {"\xE2\x82\xAC", "4oKs"},          // €
    {"\xF0\x9F\x98\x80", "8J+YgA=="},  // a four-byte character
    {std::string(3, '\0'), "AAAA"},    // NUL is text too
};

TEST(EncryptorBase64, EncodesAndDecodesEachPair) {
    for (const Base64Pair& p : kPairs) {
        SCOPED_TRACE(p.base64);
        EXPECT_EQ(Encryptor::EncryptBase64(p.text), p.base64);
        EXPECT_EQ(Encryptor::DecryptBase64(p.base64), p.text);
    }
}

TEST(EncryptorBase64, RejectedInputsDecodeToEmptyText) {
    const char* const cases[] = {
        "=",         // lone padding, bad length
        "AAAA=",     // length not a multiple of 4
        "YWJ",       // missing padding
        "YW=j",      // '=' followed by data
        "Y===",      // three padding characters
        "====",      // only padding
        "YWJj\n",    // a line break
        "YW Jj",     // a space
        "YWJ*",      // outside the alphabet
        "YW-j",      // the URL-safe alphabet is not this one
        "YWJ=",      // leftover bits not zero: not what an encoder writes
        "YR==",      // same, for one byte
        "/w==",      // 0xFF: not UTF-8
        "wA==",      // 0xC0: overlong lead byte
        "7aCA",      // a UTF-16 surrogate
        "9JCAgA==",  // above U+10FFFF
        "4oI=",      // truncated three-byte sequence
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Encryptor::DecryptBase64(c), "");
    }
}

TEST(EncryptorBase64, BytesDecoderSeparatesNotBase64FromNotText) {
    EXPECT_EQ(Encryptor::DecodeBase64Bytes("/w==").value_or("none"), "\xFF");
    EXPECT_FALSE(Encryptor::DecodeBase64Bytes("YWJ").has_value());
    EXPECT_EQ(Encryptor::DecodeBase64Bytes("").value_or("none"), "");
}

TEST(EncryptorBase64, TextThatIsNotUtf8IsNotEncoded) {
    // Encoding it would give a file that the decoder refuses.
    EXPECT_EQ(Encryptor::EncryptBase64("\xFF"), "");
    EXPECT_EQ(Encryptor::EncryptBase64("ok\xC3"), "");
}

TEST(EncryptorUtf8, ValidAndInvalidSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},       // U+E000, just above them
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
        {"\x80", false},              // stray continuation byte
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong '/'
        {"\xF0\x80\x80\xAF", false},  // overlong '/'
        {"\xED\xA0\x80", false},      // U+D800
        {"\xF4\x90\x80\x80", false},  // U+110000
        {"\xF5\x80\x80\x80", false},  // lead byte beyond the range
        {"\xC3", false},              // truncated at the end
        {"\xE2\x82", false},
        {"\xF0\x9F\x98", false},
        {"\xC3\x28", false},  // continuation replaced by ASCII
        {"a\xE2\x28\xA1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(Encryptor::IsValidUtf8(c.bytes), c.valid);
    }
}

}  // namespace
}  // namespace tt
