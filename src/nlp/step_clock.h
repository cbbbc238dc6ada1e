#pragma once

// Each step's own time when steps run inside one another (a component's listener called from the
// tok2vec's run): entering a step pauses the one it runs in, leaving it resumes that one. Without
// a vector to add to, every call just runs the work.

#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace nlp {

class StepClock {
public:
    explicit StepClock(std::vector<double> *seconds) : seconds_(seconds) {}

    template <class Work>
    void run(std::size_t step, Work &&work) {
        if (!seconds_) {
            std::forward<Work>(work)();
            return;
        }
        switch_to(step);
        struct Leave {
            StepClock &clock;
            ~Leave() { clock.leave(); }
        } leave{*this};
        std::forward<Work>(work)();
    }

private:
    using Clock = std::chrono::steady_clock;

    void charge_running(Clock::time_point now) {
        if (!running_.empty())
            (*seconds_)[running_.back()] += std::chrono::duration<double>(now - since_).count();
        since_ = now;
    }
    void switch_to(std::size_t step) {
        charge_running(Clock::now());
        running_.push_back(step);
    }
    void leave() {
        charge_running(Clock::now());
        running_.pop_back();
    }

    std::vector<double> *seconds_;
    std::vector<std::size_t> running_;  // innermost last
    Clock::time_point since_;
};

}  // namespace nlp
