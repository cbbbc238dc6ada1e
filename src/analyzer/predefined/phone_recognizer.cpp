#include "analyzer/predefined/phone_recognizer.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <vector>

namespace analyzer::predefined {

namespace {

// The matcher counts UTF-8 bytes: the code-point index of every byte offset that starts a code
// point, and of the end.
std::vector<qsizetype> byte_to_code_point(const QByteArray &utf8) {
    std::vector<qsizetype> map;
    map.reserve(static_cast<std::size_t>(utf8.size()) + 1);
    qsizetype code_point = -1;
    for (const char byte : utf8) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++code_point;  // not 10xxxxxx
        map.push_back(code_point);
    }
    map.push_back(code_point + 1);
    return map;
}

}  // namespace

PhoneRecognizer::PhoneRecognizer(const QString &language)
    : EntityRecognizer({QStringLiteral("PHONE_NUMBER")}, QStringLiteral("PhoneRecognizer"),
                       language,
                       {"phone", "number", "telephone", "cell", "cellphone", "mobile", "call"}) {}

const QStringList &PhoneRecognizer::regions() {
    static const QStringList list = {"US", "UK", "DE", "FR", "IL", "IN", "CA", "BR"};
    return list;
}

std::vector<RecognizerResult> PhoneRecognizer::analyze(const QString &text, const QStringList &,
                                                       const NlpArtifacts &) const {
    using i18n::phonenumbers::PhoneNumberMatch;
    using i18n::phonenumbers::PhoneNumberMatcher;
    using i18n::phonenumbers::PhoneNumberUtil;
    const QByteArray utf8 = text.toUtf8();
    const std::string input(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const std::vector<qsizetype> to_cp = byte_to_code_point(utf8);
    std::vector<RecognizerResult> results;
    for (const QString &region : regions()) {
        PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), input, region.toStdString(),
                                   PhoneNumberMatcher::VALID, 65535);
        PhoneNumberMatch match;
        while (matcher.HasNext() && matcher.Next(&match)) {
            const auto start = static_cast<std::size_t>(match.start());
            const auto end = start + static_cast<std::size_t>(match.length());
            results.push_back(
                {supported_entities().front(), to_cp[start], to_cp[end], SCORE, {}, {}});
        }
    }
    return remove_duplicates(std::move(results));
}

}  // namespace analyzer::predefined
