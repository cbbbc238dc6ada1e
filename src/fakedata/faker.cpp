/*
 * Builds fake personal and business values for one locale by drawing from its word lists and
 * filling templates. The public methods hold little logic: they pass the generator's own locale,
 * its shared read-only word lists and its random engine to helpers in Impl or to the IBAN and
 * identity-number builders. Addresses and company names start from a drawn template whose fields
 * are filled by further draws. Since the methods share one engine, a value depends on the calls
 * made before it as well as on the seed.
 */
#include "fakedata/faker.h"

#include "base/datetime.h"
#include "base/errors.h"
#include "base/text.h"
#include "fakedata/draw.h"
#include "fakedata/iban.h"
#include "fakedata/locale_data.h"
#include "fakedata/national_id.h"
#include "stdnum/checksums.h"

#include <QDateTime>

namespace fakedata {

// State behind the public class. The word lists are shared with other generators and const, while
// the engine belongs to this one.
struct Faker::Impl {
    QString locale;
    std::shared_ptr<const LocaleData> data;
    Draw draw;

    // Lower-case ASCII letters and digits of a name, for user names and domains.
    QString ascii_word(QString name) const {
        // Runs before the decomposition below, which would otherwise reduce ä to a instead of ae.
        // Matching is case-sensitive and comes before toLower, so a capital letter needs an entry
        // of its own.
        for (const auto &[from, to] : data->ascii_replacements) name.replace(from, to);
        QString word;
        // Decomposition splits é into e and a combining accent; the range test then drops the
        // accent, along with spaces, apostrophes and hyphens.
        for (QChar c : name.normalized(QString::NormalizationForm_D).toLower()) {
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) word += c;
        }
        return word;
    }

    QString building_number() {
        return QString::number(locale == QStringLiteral("en_US") ? draw.between(10, 9999)
                                                                 : draw.between(1, 150));
    }

    // Template field names are resolved here, so a new field needs a line here before a resource
    // file can use it. An unknown name throws only when a template containing it is drawn.
    QString field(const QString &name) {
        if (name == QStringLiteral("first_name")) return draw.pick(data->first_names);
        if (name == QStringLiteral("last_name")) return draw.pick(data->last_names);
        if (name == QStringLiteral("company_suffix")) return draw.pick(data->company_suffixes);
        if (name == QStringLiteral("street_name")) return draw.pick(data->street_names);
        if (name == QStringLiteral("building_number")) return building_number();
        throw base::ValueError(QStringLiteral("Unknown fake-data field: ") + name);
    }

    // Replaces each {field} of a template from the locale's data.
    QString expand(const QString &format) {
        QString result;
        qsizetype pos = 0;
        while (pos < format.size()) {
            const qsizetype open = format.indexOf(u'{', pos);
            const qsizetype close = open < 0 ? -1 : format.indexOf(u'}', open);
            // A brace that is never closed is not an error: the rest of the template is copied as
            // it stands.
            if (close < 0) {
                result += format.mid(pos);
                break;
            }
            // Drawn text goes straight to the result and is not scanned again, so braces inside a
            // list entry stay literal.
            result += format.mid(pos, open - pos) + field(format.mid(open + 1, close - open - 1));
            pos = close + 1;
        }
        return result;
    }

    // Replaces each marker with a digit from lo to hi.
    QString fill_digits(QString pattern, QChar marker, int lo, int hi) {
        // The pattern was taken by value, so writing through the reference changes this copy and
        // not the locale's list.
        for (QChar &c : pattern) {
            if (c == marker) c = draw.digit(lo, hi);
        }
        return pattern;
    }

    QString card_number() {
        struct Scheme {
            std::int64_t prefix_lo, prefix_hi;
            int length;
        };
        // Each row is equally likely, so the repeated first row gives prefix 4 two chances in
        // seven.
        static constexpr Scheme schemes[] = {{4, 4, 16},       {4, 4, 16},   {51, 55, 16},
                                             {2221, 2720, 16}, {34, 34, 15}, {37, 37, 15},
                                             {6011, 6011, 16}};
        const Scheme &scheme = schemes[draw.between(0, std::size(schemes) - 1)];
        QString digits = QString::number(draw.between(scheme.prefix_lo, scheme.prefix_hi));
        // Leaves one place for the check digit: prefix 2221 with length 16 gets 11 random digits,
        // then the check digit makes 16.
        digits += draw.digits(scheme.length - 1 - static_cast<int>(digits.size()));
        return digits + *stdnum::luhn_check_digit(digits);
    }

    // A public unicast address: no private, loop-back, link-local or shared ranges.
    QString public_ipv4() {
        // Draws both leading octets again after a reserved pair, which keeps the remaining pairs
        // equally likely. Starting at 1 and stopping at 223 leaves out network 0 and the multicast
        // range from 224 up.
        for (;;) {
            const std::int64_t a = draw.between(1, 223);
            const std::int64_t b = draw.between(0, 255);
            const bool reserved = a == 10 || a == 127 || (a == 169 && b == 254) ||
                                  (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) ||
                                  (a == 100 && b >= 64 && b <= 127);
            if (reserved) continue;
            return QStringLiteral("%1.%2.%3.%4")
                .arg(a)
                .arg(b)
                .arg(draw.between(0, 255))
                .arg(draw.between(1, 254));
        }
    }
};

Faker::Faker(const QString &locale) : impl_(std::make_unique<Impl>()) {
    // Resolved first, so that the data lookup and later comparisons see one of the known names and
    // never the caller's unknown one.
    impl_->locale = supported_locale(locale);
    impl_->data = locale_data(impl_->locale);
}

// Defined here because unique_ptr can destroy Impl only where the type is complete. A moved-from
// generator has no Impl and may only be destroyed or assigned to.
Faker::~Faker() = default;
Faker::Faker(Faker &&) noexcept = default;
Faker &Faker::operator=(Faker &&) noexcept = default;

const QString &Faker::locale() const { return impl_->locale; }

void Faker::seed_instance(std::uint64_t seed) { impl_->draw.seed(seed); }

QString Faker::first_name() { return impl_->draw.pick(impl_->data->first_names); }

QString Faker::last_name() { return impl_->draw.pick(impl_->data->last_names); }

QString Faker::city() { return impl_->draw.pick(impl_->data->cities); }

QString Faker::email() {
    // Separate statements fix the order of the two draws; inside one expression it could vary and
    // change what a seed gives.
    const QString first = impl_->ascii_word(first_name());
    const QString last = impl_->ascii_word(last_name());
    QString user;
    // For Mario Rossi the four forms are mario.rossi, rossi.mario, mario plus two digits, and
    // mrossi.
    switch (impl_->draw.between(0, 3)) {
        case 0:
            user = first + u'.' + last;
            break;
        case 1:
            user = last + u'.' + first;
            break;
        case 2:
            user = first + impl_->draw.digits(2);
            break;
        default:
            user = first.left(1) + last;
            break;
    }
    return user + u'@' + impl_->draw.pick(impl_->data->email_domains);
}

QString Faker::phone_number() {
    const QString &format = impl_->draw.pick(impl_->data->phone_formats);
    // Each pass touches its own marker only: $## first becomes 7##, for example, and then 704.
    return impl_->fill_digits(impl_->fill_digits(format, u'$', 2, 9), u'#', 0, 9);
}

QString Faker::iban() { return make_iban(impl_->locale, impl_->draw); }

QString Faker::ssn() { return make_national_id(impl_->locale, *impl_->data, impl_->draw); }

QString Faker::street_address() {
    return impl_->expand(impl_->draw.pick(impl_->data->street_address_formats));
}

QString Faker::credit_card_number() { return impl_->card_number(); }

QString Faker::ipv4() { return impl_->public_ipv4(); }

QString Faker::url() {
    const QString scheme =
        impl_->draw.between(0, 1) ? QStringLiteral("https://") : QStringLiteral("http://");
    const QString host = impl_->draw.between(0, 1) ? QStringLiteral("www.") : QString();
    const QString name = impl_->ascii_word(last_name());
    return scheme + host + name + u'.' + impl_->draw.pick(impl_->data->tlds) + u'/';
}

QString Faker::company() { return impl_->expand(impl_->draw.pick(impl_->data->company_formats)); }

QString Faker::numerify(const QString &pattern) { return impl_->fill_digits(pattern, u'#', 0, 9); }

QString Faker::lexify(const QString &pattern, const QString &letters) {
    // Converted to code points so that a letter stored as a surrogate pair is drawn whole.
    const std::u32string choices = base::text::to_u32(letters);
    QString result;
    for (QChar c : pattern) {
        if (c != u'?') {
            result += c;
            continue;
        }
        // Checked only on reaching a '?', so a pattern without one works even with no letters.
        if (choices.empty())
            throw base::ValueError(QStringLiteral("lexify needs letters to draw from"));
        const char32_t letter = impl_->draw.letter(choices);
        result += QString::fromUcs4(&letter, 1);
    }
    return result;
}

QString Faker::date(const QString &pattern) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Any second from the start of 1970 up to now, in UTC, so the date is never in the future.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(impl_->draw.between(0, now), Qt::UTC);
    return base::DateTime::from_qdatetime(when).strftime(pattern);
}

}  // namespace fakedata
