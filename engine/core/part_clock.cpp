/*
 * Splits elapsed time among numbered parts with a stack of open scopes: Enter pushes one, Leave
 * pops the newest and charges its part. PartScope pairs the two calls through its constructor and
 * destructor.
 */
#include "engine/core/part_clock.h"

#include "engine/core/engine.h"

namespace eng {

void PartClock::Enter(int part) {
    // An out-of-range part is charged to the last slot, 15.
    if (part < 0 || part >= kParts)
        part = kParts - 1;
    open_.push_back({part, Clock::now(), 0.0});
}

void PartClock::Leave() {
    if (open_.empty())
        return;
    const Open open = open_.back();
    open_.pop_back();
    const double spent = std::chrono::duration<double>(Clock::now() - open.start).count();
    seconds_[static_cast<std::size_t>(open.part)] += spent - open.nested;
    // The enclosing scope gets the full span: 10 ms outside holding 4 ms inside books 6 and 4.
    if (!open_.empty())
        open_.back().nested += spent;
}

double PartClock::Seconds(int part) const {
    return part >= 0 && part < kParts ? seconds_[static_cast<std::size_t>(part)] : 0.0;
}

double PartClock::Total() const {
    double total = 0.0;
    for (const double s : seconds_)
        total += s;
    return total;
}

void PartClock::Reset() {
    seconds_.fill(0.0);
    open_.clear();
}

PartScope::PartScope(int part) {
    Engine* engine = Engine::Current();
    clock_ = engine != nullptr ? engine->GetService<PartClock>() : nullptr;
    if (clock_ != nullptr)
        clock_->Enter(part);
}

PartScope::~PartScope() {
    if (clock_ != nullptr)
        clock_->Leave();
}

}  // namespace eng
