#pragma once

#include <QString>

namespace test_support {

// Copies a committed fixture folder into a test's own folder. Tests work on the copy, never
// through a link: writing through a link would change the committed fixture.
bool copy_tree(const QString &from, const QString &to);

}  // namespace test_support
