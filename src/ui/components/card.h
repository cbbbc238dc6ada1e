#pragma once

// A panel (object name "card") with an optional header row ("cardHeader": the title in upper case
// with `role` = "panel-header", an optional widget at the right end), a line under the header,
// and a body whose layout the caller fills.

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ui::components {

class Card : public QWidget {
    Q_OBJECT
public:
    // Without `header_text` there is no header and `right_widget` is neither placed nor
    // re-parented; an empty text still gives a header.
    explicit Card(const std::optional<QString> &header_text = std::nullopt,
                  QWidget *right_widget = nullptr, QWidget *parent = nullptr);

    // The vertical layout of the body, which takes all the height the header leaves.
    QVBoxLayout *body_layout() const { return body_layout_; }

private:
    QVBoxLayout *body_layout_;
};

}  // namespace ui::components
