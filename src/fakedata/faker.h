#pragma once

// Plausible fake values per locale (it_IT, en_US, de_DE, fr_FR, es_ES), from word lists in
// resources/fakedata/. Each generator has its own random engine; seed_instance makes it repeat.

#include <QString>

#include <cstdint>
#include <memory>

namespace fakedata {

class Faker {
public:
    // Unknown locales fall back to it_IT. Throws base::OSError when the locale's data is missing.
    explicit Faker(const QString &locale);
    ~Faker();
    Faker(Faker &&) noexcept;
    Faker &operator=(Faker &&) noexcept;

    const QString &locale() const;
    void seed_instance(std::uint64_t seed);

    QString first_name();
    QString last_name();
    QString city();
    QString email();
    QString phone_number();  // national format of the locale
    QString iban();          // the locale's country, valid check digits
    QString ssn();           // it_IT: personal tax code with a valid check character
    QString street_address();
    QString credit_card_number();  // Luhn-valid
    QString ipv4();
    QString url();
    QString company();
    // Each '#' becomes a random digit 0-9.
    QString numerify(const QString &pattern = QStringLiteral("###"));
    // Each '?' becomes a random character of letters.
    QString lexify(const QString &pattern = QStringLiteral("????"),
                   const QString &letters =
                       QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // A random date written with a strftime pattern (%d %m %Y %y %B %b ...).
    QString date(const QString &pattern = QStringLiteral("%Y-%m-%d"));

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fakedata
