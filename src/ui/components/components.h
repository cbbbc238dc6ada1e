#pragma once

// The shared widgets of the windows: Badge, Card, EmptyState, StatusFooter.

#include "ui/components/badge.h"
#include "ui/components/card.h"
#include "ui/components/empty_state.h"
#include "ui/components/status_footer.h"
