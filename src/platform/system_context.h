// The clock, the current user and the host, injectable so that golden files are reproducible.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/num_text.h"

namespace zeno {

struct LocalDateTime {
    num::Date date;
    num::Time time;
};

class SystemContext {
  public:
    virtual ~SystemContext() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
    virtual LocalDateTime localNow() const = 0;
    virtual std::string userName() const = 0;                            // Windows-1250
    virtual std::string hostName() const = 0;                            // Windows-1250
    virtual std::string environment(const std::string& name) const = 0;  // "" when unset
};

// The real machine: system clock, local time zone, login name (USER, else the password
// database), host name, process environment.
class RealSystemContext : public SystemContext {
  public:
    std::chrono::system_clock::time_point now() const override;
    LocalDateTime localNow() const override;
    std::string userName() const override;
    std::string hostName() const override;
    std::string environment(const std::string& name) const override;
};

// Fixed answers for tests; the environment falls back to the process environment unless set.
class FixedSystemContext : public SystemContext {
  public:
    LocalDateTime local{{2026, 1, 15}, {10, 30, 0}};
    std::string user = "tesztelek";
    std::string host = "tesztgep";
    std::chrono::system_clock::time_point instant{};
    std::vector<std::pair<std::string, std::string>> env;  // overrides, first match wins

    std::chrono::system_clock::time_point now() const override { return instant; }
    LocalDateTime localNow() const override { return local; }
    std::string userName() const override { return user; }
    std::string hostName() const override { return host; }
    std::string environment(const std::string& name) const override;
};

}  // namespace zeno
