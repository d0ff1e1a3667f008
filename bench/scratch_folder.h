// One temporary folder per benchmark run for the files a benchmark writes (generated XML files,
// their stamped and compressed copies). Made on first use; left to the system's temp cleaning
// so that a run can be inspected afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::filesystem::path benchScratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zeno-bench-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}
