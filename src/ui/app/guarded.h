#pragma once

// The one guard for lambdas connected to signals: a failure that leaves the lambda goes to the
// crash report and its box (report_current_failure) instead of ending the event loop.
//
//   connect(button, &QPushButton::clicked, this, ui::guarded([this] { _on_anonymize(); }));
//
// The wrapper takes exactly the parameters of the wrapped lambda, so Qt passes it the same
// signal arguments it would pass the lambda.

#include "ui/app/failure_report.h"

#include <utility>

namespace ui {

namespace guard_detail {

template <typename F, typename R, typename C, typename... Args>
auto wrap(F function, R (C::*)(Args...) const) {
    return [function = std::move(function)](Args... args) {
        try {
            function(std::forward<Args>(args)...);
        } catch (...) {
            report_current_failure();
        }
    };
}

template <typename F, typename R, typename C, typename... Args>
auto wrap(F function, R (C::*)(Args...)) {
    return [function = std::move(function)](Args... args) mutable {
        try {
            function(std::forward<Args>(args)...);
        } catch (...) {
            report_current_failure();
        }
    };
}

}  // namespace guard_detail

template <typename F>
auto guarded(F function) {
    return guard_detail::wrap(std::move(function), &F::operator());
}

}  // namespace ui
