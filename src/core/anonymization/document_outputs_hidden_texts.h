#pragma once

// The texts of the Markdown and HTML forms that the plain text does not show, or not whole:
// link and image targets, link titles, image alt texts. They can hold personal data (a mailto:
// address, an e-mail inside a URL), so they are detected too.

#include <QString>
#include <QStringList>

namespace core::anonymization {

// Each text once, in the order found.
QStringList markdown_hidden_texts(const QString &markdown);
QStringList html_hidden_texts(const QString &html);

}  // namespace core::anonymization
