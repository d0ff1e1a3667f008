/*
 * Tests the two system contexts. A fixed context looks names up in its own `env` list before the
 * process environment. The real context reads local time, user name, host name and environment
 * from the operating system. Each test changes process variables only through `ScopedEnv` guards,
 * which set a value or, given `std::nullopt`, remove it for the guard's scope.
 */
#include "platform/system_context.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "platform_test_support.h"

namespace zeno {
namespace {

using testing::ScopedEnv;

TEST(FixedSystemContext, EnvironmentOverridesComeFirst) {
    ScopedEnv real("ZENO_TEST_CONTEXT", "from the process");
    ScopedEnv unset("ZENO_TEST_UNSET", std::nullopt);
    ScopedEnv emptied("ZENO_TEST_EMPTIED", "set in the process");
    FixedSystemContext context;
    // With duplicate names the earlier entry wins. An entry with an empty value still hides the
    // process value instead of falling through to it.
    context.env = {{"ZENO_HOME", "/first"}, {"ZENO_HOME", "/second"}, {"ZENO_TEST_EMPTIED", ""}};
    EXPECT_EQ(context.environment("ZENO_HOME"), "/first");
    EXPECT_EQ(context.environment("ZENO_TEST_EMPTIED"), "");
    EXPECT_EQ(context.environment("ZENO_TEST_CONTEXT"), "from the process");
    // An unset variable yields an empty string, so callers cannot tell it apart from a variable
    // set to "".
    EXPECT_EQ(context.environment("ZENO_TEST_UNSET"), "");
    EXPECT_EQ(context.environment("zeno_home"), "");  // names keep their case
}

TEST(RealSystemContext, LocalTimeFollowsTheTimeZone) {
    RealSystemContext context;
    struct Case {
        const char* zone;
        long offsetSeconds;  // east of UTC
    };
    // A POSIX TZ string gives the offset west of UTC, so the signs flip: "ZZZ-5:30" is 5 h 30 min
    // east, which is 19800 s, and "WWW+11" is -39600 s.
    for (const Case& c : {Case{"UTC0", 0}, Case{"ZZZ-5:30", 19800}, Case{"WWW+11", -39600}}) {
        ScopedEnv zone("TZ", c.zone);
        ::tzset();
        // The expected wall clock of the seconds before and after the call: one of them is it.
        // time() reads the coarse clock, which may still show the second before the precise one
        // the call reads: one second more is allowed at the end.
        std::vector<LocalDateTime> expected;
        const std::time_t before = std::time(nullptr);
        const LocalDateTime now = context.localNow();
        const std::time_t after = std::time(nullptr) + 1;
        for (std::time_t t = before; t <= after; ++t) {
            // Adding the offset and formatting as UTC yields the zone's wall clock without the
            // zone database. For example, t = 0 under "ZZZ-5:30" gives 1970-01-01 05:30:00.
            const std::time_t shifted = t + c.offsetSeconds;
            std::tm utc{};
            ::gmtime_r(&shifted, &utc);
            expected.push_back({{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday},
                                {utc.tm_hour, utc.tm_min, utc.tm_sec}});
        }
        bool matched = false;
        for (const LocalDateTime& e : expected) {
            matched = matched || (e.date == now.date && e.time == now.time);
        }
        EXPECT_TRUE(matched) << c.zone << " " << num::formatDate(now.date) << " "
                             << num::formatTime(now.time);
    }
    ::tzset();
}

TEST(RealSystemContext, UserNameFromUserElseThePasswordDatabase) {
    RealSystemContext context;
    {
        // The expectation shows that `userName` turns the UTF-8 value into Windows-1250 bytes
        // through `W`.
        ScopedEnv user("USER", "Árvíz Anna");  // UTF-8 in the environment
        EXPECT_EQ(context.userName(), text::W("Árvíz Anna"));
    }
    {
        ScopedEnv user("USER", std::nullopt);
        const passwd* entry = ::getpwuid(::geteuid());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(context.userName(), entry->pw_name);
    }
}

TEST(RealSystemContext, HostNameAndEnvironment) {
    RealSystemContext context;
    char host[256] = {};
    // The buffer is zero-filled and one byte is held back, so the name stays terminated even if
    // `gethostname` truncates it.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(context.hostName(), host);

    ScopedEnv set("ZENO_TEST_CONTEXT", "érték");
    ScopedEnv unset("ZENO_TEST_UNSET", std::nullopt);
    // Unlike `userName`, `environment` returns the value's bytes unconverted, so the UTF-8 text
    // compares equal as written.
    EXPECT_EQ(context.environment("ZENO_TEST_CONTEXT"), "érték");
    EXPECT_EQ(context.environment("ZENO_TEST_UNSET"), "");
}

}  // namespace
}  // namespace zeno
