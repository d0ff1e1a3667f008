/*
 * Loads zlib's shared library at run time and checks typed symbol lookup, nullptr for absent
 * names, and that the handle survives a move. It also checks that a failed open passes on the
 * loader's message, which names the library.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zeno {
namespace {

TEST(DynamicLibrary, LooksUpTypedFunctions) {
    std::string error;
    std::optional<DynamicLibrary> zlib = DynamicLibrary::open("libz.so.1", &error);
    ASSERT_TRUE(zlib) << error;

    // function<Signature> returns a callable of that signature, or nullptr when the symbol is
    // absent.
    auto version = zlib->function<const char*()>("zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version()).substr(0, 2), "1.");

    auto crc =
        zlib->function<unsigned long(unsigned long, const unsigned char*, unsigned)>("crc32");
    ASSERT_NE(crc, nullptr);
    const char* digits = "123456789";
    // zlib's crc32 started from 0 over "123456789" gives the well-known CRC-32 check value
    // 0xCBF43926.
    EXPECT_EQ(crc(0, reinterpret_cast<const unsigned char*>(digits), 9), 0xCBF43926u);

    EXPECT_EQ(zlib->function<int()>("zeno_no_such_function"), nullptr);
    EXPECT_EQ(zlib->symbol("zeno_no_such_symbol"), nullptr);

    // The handle moves with the object.
    DynamicLibrary moved = std::move(*zlib);
    // Destroying the moved-from object must not close the library that moved now owns.
    zlib.reset();
    EXPECT_NE(moved.function<const char*()>("zlibVersion"), nullptr);
}

TEST(DynamicLibrary, MissingLibraryGivesTheLoadersText) {
    // Both an absolute path and a bare name are tried; the bare name goes through the loader's
    // search.
    for (const char* path : {"/nonexistent/libzenonope.so", "libzenonope.so.1"}) {
        std::string error;
        EXPECT_FALSE(DynamicLibrary::open(path, &error)) << path;
        EXPECT_NE(error.find("libzenonope"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace zeno
