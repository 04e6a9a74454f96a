#include "fit/FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvel::fit {

namespace {

void Step(FrameSteps& steps, std::int64_t& last, bool& any, std::int64_t next) {
    if (any) {
        const double step = static_cast<double>(next) - static_cast<double>(last);
        steps.shortest = steps.steps == 0 ? step : std::min(steps.shortest, step);
        steps.longest = steps.steps == 0 ? step : std::max(steps.longest, step);
        ++steps.steps;
    }
    last = next;
    any = true;
}

}  // namespace

FrameRateKind FrameRateOfSteps(const FrameSteps& steps) {
    if (steps.steps < kFewestFrameSteps || !std::isfinite(steps.shortest) || !std::isfinite(steps.longest))
        return FrameRateKind::UNKNOWN;
    return steps.longest - steps.shortest > kConstantSpreadTicks ? FrameRateKind::VARIABLE
                                                                 : FrameRateKind::CONSTANT;
}

void PresentationSteps::Add(std::int64_t ticks) {
    m_window.push_back(ticks);
    std::push_heap(m_window.begin(), m_window.end(), std::greater<>());
    if (m_window.size() <= kReorderFrames) return;
    std::pop_heap(m_window.begin(), m_window.end(), std::greater<>());
    Step(m_steps, m_last, m_any, m_window.back());
    m_window.pop_back();
}

FrameSteps PresentationSteps::Steps() const {
    if (m_unstamped) return {};
    FrameSteps steps = m_steps;
    std::int64_t last = m_last;
    bool any = m_any;
    std::vector<std::int64_t> window = m_window;
    std::sort(window.begin(), window.end());
    for (const std::int64_t ticks : window) Step(steps, last, any, ticks);
    return steps;
}

}  // namespace quorvel::fit
