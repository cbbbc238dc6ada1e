#pragma once

// The application palette of a theme, from the same tokens as the style sheet. The style sheet
// leaves some drawing to the widget style, which paints from the palette: check box and radio
// button indicators take their box from Base and their mark from Text (which the sheet's
// `color` sets), so a light Base under the dark sheet draws a light mark on a light box.

#include "ui/theme/design_tokens.h"

#include <QPalette>

namespace ui::theme {

// The roles a widget style paints controls with; the disabled group shows text in
// `color.text-muted`. Window and WindowText stay unset, so they keep following the system:
// with Qt 6.4 the system colour scheme is read from them.
QPalette make_palette(const TokenMap &tokens);

}  // namespace ui::theme
