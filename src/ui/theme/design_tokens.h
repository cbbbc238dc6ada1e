#pragma once

// The design tokens: every colour, font family, size, spacing and corner radius that the
// application style sheet uses, for the light and the dark theme. Only the style sheet builder and
// the theme manager read them; widgets take their look from the style sheet alone.

#include <QHash>
#include <QString>

#include <array>

namespace ui::theme {

struct Token {
    const char *name;
    const char *value;
};

inline constexpr std::size_t TOKEN_COUNT = 42;
using TokenTable = std::array<Token, TOKEN_COUNT>;

// Token name → value, the form `build_qss` takes.
using TokenMap = QHash<QString, QString>;

// Both tables hold the same names in the same order; only the `color.*` values differ.
// Qt does not map the generic `monospace` to a fixed-pitch font when none of the named ones is
// installed; 'DejaVu Sans Mono' (shipped in resources/fonts) keeps plain text fixed-pitch there.
inline constexpr TokenTable LIGHT_TOKENS{{
    {"color.bg", "#f7f8fa"},
    {"color.surface", "#ffffff"},
    {"color.surface-2", "#f3f4f6"},
    {"color.border", "#e5e7eb"},
    {"color.border-strong", "#d1d5db"},
    {"color.text", "#111827"},
    {"color.text-2", "#4b5563"},
    {"color.text-muted", "#9ca3af"},
    {"color.primary", "#4f46e5"},
    {"color.primary-hover", "#4338ca"},
    {"color.primary-soft", "#eef2ff"},
    {"color.success", "#16a34a"},
    {"color.success-bg", "#dcfce7"},
    {"color.success-fg", "#166534"},
    {"color.warning", "#ca8a04"},
    {"color.warning-bg", "#fef3c7"},
    {"color.warning-fg", "#92400e"},
    {"color.danger", "#dc2626"},
    {"color.danger-bg", "#fee2e2"},
    {"color.danger-fg", "#991b1b"},
    {"color.info", "#3b82f6"},
    {"color.info-bg", "#e0f2fe"},
    {"color.info-fg", "#075985"},
    {"font.family.ui", "'Inter', 'Segoe UI', 'SF Pro Text', system-ui, sans-serif"},
    {"font.family.mono", "'JetBrains Mono', 'Consolas', 'SF Mono', 'DejaVu Sans Mono', monospace"},
    {"font.size.h1", "20px"},
    {"font.size.h2", "16px"},
    {"font.size.h3", "14px"},
    {"font.size.body", "13px"},
    {"font.size.small", "12px"},
    {"font.size.label", "11px"},
    {"space.xs", "4px"},
    {"space.sm", "8px"},
    {"space.md", "12px"},
    {"space.lg", "16px"},
    {"space.xl", "24px"},
    {"space.2xl", "32px"},
    {"space.3xl", "48px"},
    {"radius.sm", "4px"},
    {"radius.md", "6px"},
    {"radius.lg", "8px"},
    {"radius.full", "999px"},
}};

inline constexpr TokenTable DARK_TOKENS{{
    {"color.bg", "#0f1117"},
    {"color.surface", "#181b22"},
    {"color.surface-2", "#1f232c"},
    {"color.border", "#2a2f3a"},
    {"color.border-strong", "#3a4150"},
    {"color.text", "#f3f4f6"},
    {"color.text-2", "#cbd5e1"},
    {"color.text-muted", "#6b7280"},
    {"color.primary", "#818cf8"},
    {"color.primary-hover", "#a5b4fc"},
    {"color.primary-soft", "#312e81"},
    {"color.success", "#4ade80"},
    {"color.success-bg", "#14532d"},
    {"color.success-fg", "#bbf7d0"},
    {"color.warning", "#facc15"},
    {"color.warning-bg", "#713f12"},
    {"color.warning-fg", "#fef3c7"},
    {"color.danger", "#f87171"},
    {"color.danger-bg", "#7f1d1d"},
    {"color.danger-fg", "#fecaca"},
    {"color.info", "#60a5fa"},
    {"color.info-bg", "#1e3a8a"},
    {"color.info-fg", "#dbeafe"},
    {"font.family.ui", "'Inter', 'Segoe UI', 'SF Pro Text', system-ui, sans-serif"},
    {"font.family.mono", "'JetBrains Mono', 'Consolas', 'SF Mono', 'DejaVu Sans Mono', monospace"},
    {"font.size.h1", "20px"},
    {"font.size.h2", "16px"},
    {"font.size.h3", "14px"},
    {"font.size.body", "13px"},
    {"font.size.small", "12px"},
    {"font.size.label", "11px"},
    {"space.xs", "4px"},
    {"space.sm", "8px"},
    {"space.md", "12px"},
    {"space.lg", "16px"},
    {"space.xl", "24px"},
    {"space.2xl", "32px"},
    {"space.3xl", "48px"},
    {"radius.sm", "4px"},
    {"radius.md", "6px"},
    {"radius.lg", "8px"},
    {"radius.full", "999px"},
}};

// The table as a map.
TokenMap token_map(const TokenTable &table);

}  // namespace ui::theme
