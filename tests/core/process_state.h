#pragma once

// The process-wide state that core tests change: the settings store, the user models folder and
// the shared detector with the services it is built with. A fixture deriving from this starts
// and ends each test without any of it, so the tests pass in any order in one process.

#include "core/detection/presidio_detector.h"
#include "core/detection/presidio_detector_internal.h"
#include "core/models/models_manager.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

namespace test_support {

inline void reset_process_state() {
    QSettings().clear();
    QDir(core::models::user_models_dir()).removeRecursively();
    using core::detection::PresidioDetector;
    PresidioDetector::default_services() = core::detection::DetectorServices::defaults();
    core::detection::_reset_shared_detector();
}

class ProcessStateTest : public ::testing::Test {
protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }
};

}  // namespace test_support
