/*
 * Performs one update check on the worker thread: builds the address, waits for the answer,
 * validates it step by step and compares versions. Each step that fails leaves run() through one
 * of two helpers, one for failures and one for no update, and these decide whether a signal is
 * due. An available update is signalled whether or not the check is manual. The order of the tests
 * after the wait matters, because an aborted reply may still carry a status and part of a body.
 */
#include "ui/updater/update_checker.h"

#include "base/errors.h"
#include "base/log.h"
#include "core/i18n.h"
#include "ui/updater/http_wait.h"
#include "ui/updater/update_settings.h"
#include "ui/updater/updater_internal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <memory>

namespace ui::updater {

namespace {

constexpr int CHECK_TIMEOUT_MS = 10000;
// The whole answer, a few hundred bytes, must be in within three time-outs.
constexpr int CHECK_DEADLINE_FACTOR = 3;
// A release description is a few hundred bytes; more is no answer of ours.
constexpr qint64 MAX_REPLY_BYTES = 1 << 20;

base::log::Logger &logger() { return base::log::get_logger(QStringLiteral("ui.updater")); }

// Mirrors Python's parsing: " 12 " gives 12 and "1_0" gives 10, while "1__0", "_1" and "" throw.
// The message quotes the piece as received, before trimming.
qint64 parse_int_piece(const QString &piece) {
    // Python's int(): surrounding white space, an optional sign, digits with single "_" between.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+(?:_[0-9]+)*$"));
    const QString text = piece.trimmed();
    bool ok = integer.match(text).hasMatch();
    // The flag is reused for the conversion, so a well-formed number too large for 64 bits, such
    // as 99999999999999999999, also ends in the exception.
    const qint64 value = ok ? QString(text).remove(QLatin1Char('_')).toLongLong(&ok) : 0;
    if (!ok)
        throw base::ValueError(
            QStringLiteral("invalid literal for int() with base 10: '%1'").arg(piece));
    return value;
}

// A text field of the release description; null, "" and any other type count as absent.
QString text_field(const QJsonObject &object, const char *name) {
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

}  // namespace

// For "v1.2.3" the range starts at index 1 and yields 1, 2, 3. An empty text, or one made only of
// "v", still splits into one empty piece and therefore throws, so a returned list has at least one
// number.
QList<qint64> parse_version(const QString &v) {
    qsizetype begin = 0, end = v.size();
    auto is_v = [](QChar c) { return c == QLatin1Char('v') || c == QLatin1Char('V'); };
    while (begin < end && is_v(v[begin]))
        ++begin;
    while (end > begin && is_v(v[end - 1]))
        --end;
    QList<qint64> parts;
    for (const QString &piece : v.mid(begin, end - begin).split(QLatin1Char('.')))
        parts.append(parse_int_piece(piece));
    return parts;
}

UpdateCheckerThread::UpdateCheckerThread(const QString &current_version, const QString &variant,
                                         bool manual_check, QObject *parent)
    : QThread(parent),
      current_version_(current_version),
      variant_(variant),
      manual_check_(manual_check),
      os_name_(QStringLiteral("linux")) {}

UpdateCheckerThread::~UpdateCheckerThread() {
    // run() reads this object's members, so the thread must have ended before they are destroyed.
    // The request is picked up by the interruption poll inside wait_for_reply.
    requestInterruption();
    wait();
}

void UpdateCheckerThread::run() {
    const QString address = UPDATE_API_URL();
    if (address.isEmpty()) {
        logger().info(QStringLiteral("Controllo aggiornamenti non configurato: nessun server"));
        if (manual_check_)
            emit error_occurred(core::t(QStringLiteral("update.not_configured")));
        return;
    }
    QUrl url(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("variant"), variant_);
    query.addQueryItem(QStringLiteral("os"), os_name_);
    url.setQuery(query);

    // Created inside run() so that it belongs to the worker thread, whose local event loop serves
    // it. It is declared before the reply, which is therefore destroyed first.
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    const int timeout = effective_timeout_ms(CHECK_TIMEOUT_MS);
    // Without an override this gives 10 s of allowed silence and 30 s for the whole answer; an
    // override of 200 ms shortens them to 200 and 600 ms.
    const int deadline = CHECK_DEADLINE_FACTOR * timeout;
    bool too_large = false;
    const WaitOutcome outcome = wait_for_reply(
        reply.get(), timeout,
        [&] {
            // Nothing is read until the wait is over, so the available bytes are all that has
            // arrived of the body. Exactly 1048576 bytes still pass.
            if (reply->bytesAvailable() > MAX_REPLY_BYTES) {
                too_large = true;
                reply->abort();
            }
        },
        [this] { return isInterruptionRequested(); }, deadline);
    // Comes first because the interrupted thread must stay silent, even for a manual check.
    if (outcome.interrupted)
        return;
    // Tested before the status: the headers may already have brought a 200, and the cut-off body
    // would otherwise go to the JSON parser.
    if (too_large)
        return report_failure(QStringLiteral("risposta del server troppo grande (%1)")
                                  .arg(url.toString()));
    const int status = http_status(reply.get());
    // The deadline needs its own test because it can pass after a 200 has arrived, while the body
    // is still coming in.
    if (status == 0 || outcome.past_deadline)
        return report_failure(request_failure(reply.get(), outcome, timeout, deadline));
    // A redirect that was not followed (to file:, or from https to http) is no answer at all.
    if (status >= 300 && status <= 399)
        return report_failure(
            QStringLiteral("reindirizzamento non seguito verso '%1' (%2)")
                .arg(QString::fromUtf8(reply->rawHeader("Location")), url.toString()));
    // Other statuses, a 404 for instance, count as no release on offer rather than as a failure.
    if (status != 200)
        return report_no_update();

    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll(), &parse_error);
    if (parse_error.error != QJsonParseError::NoError)
        return report_failure(QStringLiteral("risposta non valida: %1").arg(parse_error.errorString()));
    if (!document.isObject())
        return report_failure(QStringLiteral("risposta non valida: non è un oggetto JSON"));
    const QJsonObject release = document.object();
    const QJsonValue version_value = release.value(QLatin1String("version"));
    const QString download_url = text_field(release, "download_url");
    // Missing, null and "" mean that no release is announced. A value of another type, such as the
    // number 3, counts as present and is rejected below as unreadable.
    const bool has_version = !(version_value.isUndefined() || version_value.isNull() ||
                               (version_value.isString() && version_value.toString().isEmpty()));
    if (has_version && !download_url.isEmpty()) {
        // A version that the answer carries but that cannot be read is an unreadable answer,
        // not a sign that the program is up to date.
        QList<qint64> latest;
        try {
            if (!version_value.isString())
                throw base::ValueError(QStringLiteral("la versione non è un testo"));
            latest = parse_version(version_value.toString());
        } catch (const base::ValueError &e) {
            return report_failure(QStringLiteral("versione non leggibile nella risposta: ") +
                                  e.message());
        }
        // Kept apart from the block above because an unreadable version here is the program's own:
        // it is logged, and the check then ends as no update.
        try {
            const QList<qint64> current = parse_version(current_version_);
            // Numbers are compared piece by piece, so 1.9 is older than 1.10. When one list is the
            // beginning of the other, the shorter is older: 1.2 comes before 1.2.0.
            if (std::lexicographical_compare(current.begin(), current.end(), latest.begin(),
                                             latest.end())) {
                emit update_available(version_value.toString(), text_field(release, "notes"),
                                      download_url);
                return;
            }
        } catch (const base::ValueError &e) {
            logger().error(QStringLiteral("Errore parsing versione: ") + e.message());
        }
    }
    report_no_update();
}

void UpdateCheckerThread::report_no_update() {
    if (manual_check_)
        emit up_to_date(current_version_);
}

// The log receives the failure in silent checks too; only the signal depends on the manual flag.
void UpdateCheckerThread::report_failure(const QString &message) {
    logger().error(QStringLiteral("Errore controllo aggiornamenti: ") + message);
    if (manual_check_)
        emit error_occurred(core::t(QStringLiteral("update.cannot_contact"),
                                    {{QStringLiteral("error"), message}}));
}

}  // namespace ui::updater
