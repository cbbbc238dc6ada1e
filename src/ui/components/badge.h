#pragma once

// An upper-case pill label in one of five variants, styled through its dynamic property `badge`.

#include <QLabel>

namespace ui::components {

class Badge : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString variant READ variant CONSTANT)
public:
    // Throws base::ValueError "Invalid badge variant: 'x'. Must be one of ('success', 'warning',
    // 'danger', 'info', 'muted')" for any other variant (compared with case).
    explicit Badge(const QString &text, const QString &variant = QStringLiteral("muted"),
                   QWidget *parent = nullptr);

    const QString &variant() const { return variant_; }

private:
    QString variant_;
};

}  // namespace ui::components
