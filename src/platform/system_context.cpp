/*
 * Answers the real system's clock, local time, user name, host name and environment variables,
 * turning names the system gives in UTF-8 into Windows-1250 text. FixedSystemContext answers
 * environment lookups from its own list first and falls back to the process environment.
 */
#include "platform/system_context.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/files.h"

namespace zeno {

namespace {

std::string processEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An unset variable and an empty one both give "".
    return value != nullptr ? value : "";
}

// A name the system gives in UTF-8, as Windows-1250 text.
std::string systemName(const std::string& utf8) {
    return files::textFromPath(utf8);
}

}  // namespace

std::chrono::system_clock::time_point RealSystemContext::now() const {
    return std::chrono::system_clock::now();
}

LocalDateTime RealSystemContext::localNow() const {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now());
    std::tm local{};
    ::localtime_r(&seconds, &local);
    // A leap second (60) is shown as the last ordinary second of its minute.
    return LocalDateTime{{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday},
                         {local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec}};
}

std::string RealSystemContext::userName() const {
    // A non-empty USER wins over the password database; an empty one falls through to it.
    if (std::string user = processEnvironment("USER"); !user.empty()) return systemName(user);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, and then 16384 bytes are used.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        return systemName(found->pw_name);
    }
    return "";
}

std::string RealSystemContext::hostName() const {
    char name[256] = {};
    // Passing one byte less than the buffer keeps its last byte zero, so even a cut-off name ends
    // in a terminator.
    if (::gethostname(name, sizeof name - 1) != 0) return "";
    return systemName(name);
}

std::string RealSystemContext::environment(const std::string& name) const {
    return processEnvironment(name);
}

std::string FixedSystemContext::environment(const std::string& name) const {
    // The first matching entry in env wins, compared case-sensitively.
    for (const auto& [key, value] : env) {
        if (key == name) return value;
    }
    return processEnvironment(name);
}

}  // namespace zeno
