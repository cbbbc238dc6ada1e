#include "analyzer/predefined/factories.h"

#include "analyzer/predefined/ip_address.h"

namespace analyzer::predefined {

std::shared_ptr<PatternRecognizer> ip_recognizer(const QString &language) {
    const QString octet = QStringLiteral("(?:25[0-5]|2[0-4]\\d|[01]?\\d?\\d)");
    const QString quad = QStringLiteral("(?:%1\\.){3}%1").arg(octet);
    // IPv6 candidates of every shape (full, compressed, with an embedded quad, a zone and a
    // prefix); the parser behind invalidate_result decides which are addresses.
    const QString ipv6 =
        QStringLiteral(
            "(?<![\\w:])(?=[0-9a-f:]*[0-9a-f])(?:[0-9a-f]{0,4}:){2,7}"
            "(?:%1|[0-9a-f]{1,4}|(?<=:))(?:%[\\w.\\-]+)?(?:/\\d{1,3})?(?![\\w:]|\\.\\d)")
            .arg(quad);
    std::vector<Pattern> patterns = {
        Pattern(QStringLiteral("IPv4"),
                QStringLiteral("\\b%1(?:/(?:3[0-2]|[12]?\\d))?\\b").arg(quad), 0.6),
        Pattern(QStringLiteral("IPv6"), ipv6, 0.6),
        Pattern(QStringLiteral("IPv6_unspecified"), QStringLiteral("(?<![\\w:])::(?![\\w:])"), 0.1),
    };
    auto recognizer = make_recognizer(QStringLiteral("IpRecognizer"), QStringLiteral("IP_ADDRESS"),
                                      language, std::move(patterns), {"ip", "ipv4", "ipv6"});
    recognizer->invalidate_result = [](const QString &matched) {
        return !is_ip_interface(matched);
    };
    return recognizer;
}

}  // namespace analyzer::predefined
