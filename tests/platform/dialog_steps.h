// Drives a modal dialog from a test: each idle moment of its loop runs the
// next step, and the script ends after the last one.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/window_driver.h"

inline void RunDialogSteps(std::vector<std::function<void()>> steps) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto at = std::make_shared<size_t>(0);
    driver::SetScript([shared, at] {
        if (*at >= shared->size()) return false;
        (*shared)[(*at)++]();
        return true;
    });
}
