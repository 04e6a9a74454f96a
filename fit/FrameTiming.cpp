#include "fit/FrameTiming.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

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
    const double tick =
        steps.grain > 1 && steps.grain * kStepsPerRoundingGrain <= steps.shortest ? steps.grain : 1;
    return steps.longest - steps.shortest > kConstantSpreadTicks * tick ? FrameRateKind::VARIABLE
                                                                        : FrameRateKind::CONSTANT;
}

void PresentationSteps::Add(std::int64_t ticks) {
    // The distance in unsigned arithmetic, which cannot overflow.
    if (m_window.empty() && !m_any) m_first = ticks;
    const std::uint64_t apart = static_cast<std::uint64_t>(ticks) - static_cast<std::uint64_t>(m_first);
    m_grain = std::gcd(m_grain, std::min(apart, 0 - apart));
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
    steps.grain = static_cast<double>(m_grain);
    return steps;
}

}  // namespace quorvel::fit
