// A new folder under /tmp for one test, known by its host path (ending in
// "/") and by the program's form of it (ending in a backslash).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel.h"

struct ScratchFolder {
    std::string host, dir;
    explicit ScratchFolder(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        host = std::string(made ? made : "/tmp") + "/";
        char plat[400];
        EXPECT_TRUE(HostToPlatformPath(host.c_str(), plat, sizeof plat));
        dir = plat;
    }
    void Remove() const { std::system(("chmod -R u+w '" + host + "' && rm -rf '" + host + "'").c_str()); }
};
