/*
 * Builds a palette by looking up the token of each listed role and parsing its text as a colour,
 * then adds the highlighted text and the disabled group. Roles that are not set here stay as the
 * default constructor leaves them.
 */
#include "ui/theme/palette.h"

#include <QColor>

namespace ui::theme {

QPalette make_palette(const TokenMap &tokens) {
    const auto color = [&tokens](const char *name) {
        // A name the map lacks gives an empty text and so an invalid QColor, not an exception.
        return QColor(tokens.value(QString::fromLatin1(name)));
    };
    static constexpr struct {
        QPalette::ColorRole role;
        const char *token;
    } ROLES[] = {
        {QPalette::Base, "color.surface"},
        {QPalette::AlternateBase, "color.surface-2"},
        {QPalette::Text, "color.text"},
        {QPalette::PlaceholderText, "color.text-muted"},
        {QPalette::Button, "color.surface"},
        {QPalette::ButtonText, "color.text"},
        {QPalette::ToolTipBase, "color.surface"},
        {QPalette::ToolTipText, "color.text"},
        {QPalette::Highlight, "color.primary"},
        {QPalette::Link, "color.primary"},
        {QPalette::LinkVisited, "color.primary-hover"},
    };
    QPalette palette;
    for (const auto &[role, token] : ROLES)
        palette.setColor(QPalette::All, role, color(token));
    // As on the sheet's primary buttons: white on the primary colour.
    palette.setColor(QPalette::All, QPalette::HighlightedText, QColor(Qt::white));
    // Has to come after the loop, whose All group writes the disabled colours as well.
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color("color.text-muted"));
    return palette;
}

}  // namespace ui::theme
