// A library opened on first use that is not there: an error naming it and
// its Debian package, never the end of the program.
#include "platform/lazy/lazylib.h"

#include <gtest/gtest.h>

#include <string>

TEST(LazyLibrary, AMissingLibraryIsAnErrorNamingItsPackage)
{
    const struct {
        const char* soname;
        const char* package;
    } names[] = {{"libhamlib.so.4", "libhamlib4"}, {"libgps.so.28", "libgps28"}, {"libnetcdf.so.19", "libnetcdf19"},
                 {"libxlsxwriter.so.1", "libxlsxwriter1"}, {"libfoo1.so.2", "libfoo1-2"}};
    for (const auto& n : names)
        EXPECT_EQ(platform::lazy::PackageOf(n.soname), n.package) << n.soname;

    for (int attempt = 0; attempt < 2; ++attempt) {  // and again: still an error, not a crash
        try {
            platform::lazy::Symbol("libbdyuq-absent.so.3", "absent_function");
            ADD_FAILURE() << "no error";
        } catch (const platform::lazy::MissingLibrary& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("libbdyuq-absent.so.3"), std::string::npos) << text;
            EXPECT_NE(text.find("libbdyuq-absent3"), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(platform::lazy::Loaded("libbdyuq-absent.so.3"));
    // A library that is there, without the function asked for.
    EXPECT_THROW(platform::lazy::Symbol("libc.so.6", "bdyuq_no_such_function"), platform::lazy::MissingLibrary);
}
