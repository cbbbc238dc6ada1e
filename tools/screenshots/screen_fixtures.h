#pragma once

// Fixture data that several screens share.

#include <QString>

namespace screenshots {

// The committed Italian letter.
QString letter_path();
// Makes the tiny Italian test pipeline the user's Italian model in the program's temporary home.
void install_tiny_italian_model();

}  // namespace screenshots
