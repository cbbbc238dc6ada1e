/*
 * Turns token attributes into the 64-bit numbers that match patterns compare, and back into
 * strings for predicates that work on text. match_attr_named maps a pattern key to a MatchAttr; a
 * MatcherTokens is then built for one doc with the set of attributes in use. Its id() computes a
 * value on first request through compute() and string_value() and caches it, while text() gives
 * the string form. The like_* functions decide from the text whether a token resembles a number,
 * URL or email address, and compute() calls them for the matching flags.
 */
#include "nlp/matcher_attrs.h"

#include "base/errors.h"
#include "base/text.h"
#include "nlp/python_regex.h"
#include "nlp/strings.h"
#include "nlp/symbol_table.h"

#include <QSet>

#include <algorithm>

namespace nlp {

namespace {

// Pairs a pattern key with its attribute. Several names may share one attribute, as ORTH and TEXT
// do.
struct AttrName {
    std::string_view name;
    MatchAttr attr;
};
// Names are compared exactly, so keys must arrive in upper case. IS_SENT_START is left out on
// purpose of the lookup: match_attr_named accepts it only under a condition.
constexpr AttrName kAttrNames[] = {
    {"ORTH", MatchAttr::Orth}, {"TEXT", MatchAttr::Orth}, {"LOWER", MatchAttr::Lower},
    {"NORM", MatchAttr::Norm}, {"SHAPE", MatchAttr::Shape}, {"PREFIX", MatchAttr::Prefix},
    {"SUFFIX", MatchAttr::Suffix}, {"POS", MatchAttr::Pos}, {"TAG", MatchAttr::Tag},
    {"MORPH", MatchAttr::Morph}, {"DEP", MatchAttr::Dep}, {"LEMMA", MatchAttr::Lemma},
    {"ENT_TYPE", MatchAttr::EntType}, {"ENT_ID", MatchAttr::EntId},
    {"ENT_KB_ID", MatchAttr::EntKbId}, {"LENGTH", MatchAttr::Length},
    {"ENT_IOB", MatchAttr::EntIob}, {"SENT_START", MatchAttr::SentStart},
    {"SPACY", MatchAttr::Spacy}, {"IS_ALPHA", MatchAttr::IsAlpha},
    {"IS_ASCII", MatchAttr::IsAscii}, {"IS_DIGIT", MatchAttr::IsDigit},
    {"IS_LOWER", MatchAttr::IsLower}, {"IS_UPPER", MatchAttr::IsUpper},
    {"IS_TITLE", MatchAttr::IsTitle}, {"IS_PUNCT", MatchAttr::IsPunct},
    {"IS_SPACE", MatchAttr::IsSpace}, {"IS_BRACKET", MatchAttr::IsBracket},
    {"IS_QUOTE", MatchAttr::IsQuote}, {"IS_LEFT_PUNCT", MatchAttr::IsLeftPunct},
    {"IS_RIGHT_PUNCT", MatchAttr::IsRightPunct}, {"IS_CURRENCY", MatchAttr::IsCurrency},
    {"IS_STOP", MatchAttr::IsStop}, {"LIKE_NUM", MatchAttr::LikeNum},
    {"LIKE_URL", MatchAttr::LikeUrl}, {"LIKE_EMAIL", MatchAttr::LikeEmail},
};

// Compares the whole text with each option, so "(" is found among brackets but "((" is not.
bool one_of(const QString &text, std::initializer_list<const char16_t *> options) {
    return std::any_of(options.begin(), options.end(),
                       [&](const char16_t *o) { return text == QStringView(o); });
}

// Empty text fails here, unlike a bare all_of, so a token without characters gets neither IS_ASCII
// nor IS_CURRENCY.
bool all_of_text(const QString &text, bool (*test)(char32_t)) {
    const std::u32string chars = text.toStdU32String();
    return !chars.empty() && std::all_of(chars.begin(), chars.end(), test);
}

bool is_currency_char(char32_t c) { return QChar::category(c) == QChar::Symbol_Currency; }
bool is_ascii_char(char32_t c) { return c < 128; }

// Python's str.isdigit, where the empty string is not a number.
bool digits(const QString &text) { return base::text::all_digits(text); }

// Number words by language code, with an empty set for any other code. Entries are in lower case
// and are looked up whole, so the caller must lower-case first, and a compound such as
// "quatre-vingt-dix" is found only because it is listed as one entry. The sets are static and all
// of them are built on the first call, whichever language is asked for.
const QSet<QString> &number_words(const QString &lang) {
    static const QSet<QString> none;
    static const QSet<QString> en{
    QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six"), QStringLiteral("seven"),
    QStringLiteral("eight"), QStringLiteral("nine"), QStringLiteral("ten"), QStringLiteral("eleven"), QStringLiteral("twelve"), QStringLiteral("thirteen"), QStringLiteral("fourteen"), QStringLiteral("fifteen"),
    QStringLiteral("sixteen"), QStringLiteral("seventeen"), QStringLiteral("eighteen"), QStringLiteral("nineteen"), QStringLiteral("twenty"), QStringLiteral("thirty"), QStringLiteral("forty"), QStringLiteral("fifty"),
    QStringLiteral("sixty"), QStringLiteral("seventy"), QStringLiteral("eighty"), QStringLiteral("ninety"), QStringLiteral("hundred"), QStringLiteral("thousand"), QStringLiteral("million"), QStringLiteral("billion"),
    QStringLiteral("trillion"), QStringLiteral("quadrillion"), QStringLiteral("quintillion"), QStringLiteral("sextillion"), QStringLiteral("septillion"), QStringLiteral("octillion"), QStringLiteral("nonillion"), QStringLiteral("decillion"),
    QStringLiteral("gajillion"), QStringLiteral("bazillion"), QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("fourth"), QStringLiteral("fifth"), QStringLiteral("sixth"),
    QStringLiteral("seventh"), QStringLiteral("eighth"), QStringLiteral("ninth"), QStringLiteral("tenth"), QStringLiteral("eleventh"), QStringLiteral("twelfth"), QStringLiteral("thirteenth"), QStringLiteral("fourteenth"),
    QStringLiteral("fifteenth"), QStringLiteral("sixteenth"), QStringLiteral("seventeenth"), QStringLiteral("eighteenth"), QStringLiteral("nineteenth"), QStringLiteral("twentieth"), QStringLiteral("thirtieth"), QStringLiteral("fortieth"),
    QStringLiteral("fiftieth"), QStringLiteral("sixtieth"), QStringLiteral("seventieth"), QStringLiteral("eightieth"), QStringLiteral("ninetieth"), QStringLiteral("hundredth"), QStringLiteral("thousandth"), QStringLiteral("millionth"),
    QStringLiteral("billionth"), QStringLiteral("trillionth"), QStringLiteral("quadrillionth"), QStringLiteral("quintillionth"), QStringLiteral("sextillionth"), QStringLiteral("septillionth"), QStringLiteral("octillionth"), QStringLiteral("nonillionth"),
    QStringLiteral("decillionth"), QStringLiteral("gajillionth"), QStringLiteral("bazillionth")};
    static const QSet<QString> fr{
    QStringLiteral("billion"), QStringLiteral("cent"), QStringLiteral("cinq"), QStringLiteral("cinquante"), QStringLiteral("decillion"), QStringLiteral("deux"), QStringLiteral("dix"), QStringLiteral("dix-huit"),
    QStringLiteral("dix-neuf"), QStringLiteral("dix-sept"), QStringLiteral("douze"), QStringLiteral("huit"), QStringLiteral("huitante"), QStringLiteral("mil"), QStringLiteral("mille"), QStringLiteral("milliard"),
    QStringLiteral("million"), QStringLiteral("neuf"), QStringLiteral("nonante"), QStringLiteral("nonillion"), QStringLiteral("octillion"), QStringLiteral("onze"), QStringLiteral("quadrillion"), QStringLiteral("quarante"),
    QStringLiteral("quatorze"), QStringLiteral("quatre"), QStringLiteral("quatre-vingt"), QStringLiteral("quatre-vingt-dix"), QStringLiteral("quintillion"), QStringLiteral("quinze"), QStringLiteral("seize"), QStringLiteral("sept"),
    QStringLiteral("septante"), QStringLiteral("septillion"), QStringLiteral("sextillion"), QStringLiteral("six"), QStringLiteral("soixante"), QStringLiteral("soixante-dix"), QStringLiteral("treize"), QStringLiteral("trente"),
    QStringLiteral("trois"), QStringLiteral("un"), QStringLiteral("une"), QStringLiteral("vingt"), QStringLiteral("zero"), QStringLiteral("billionnième"), QStringLiteral("centième"), QStringLiteral("cinquantième"),
    QStringLiteral("cinquième"), QStringLiteral("decillionnième"), QStringLiteral("deuxième"), QStringLiteral("dix-huitième"), QStringLiteral("dix-neuvième"), QStringLiteral("dix-septième"), QStringLiteral("dixième"), QStringLiteral("douzième"),
    QStringLiteral("huitantième"), QStringLiteral("huitième"), QStringLiteral("milliardième"), QStringLiteral("millionnième"), QStringLiteral("millième"), QStringLiteral("neuvième"), QStringLiteral("nonantième"), QStringLiteral("nonillionnième"),
    QStringLiteral("octillionnième"), QStringLiteral("onzième"), QStringLiteral("premier"), QStringLiteral("première"), QStringLiteral("quadrillionnième"), QStringLiteral("quarantième"), QStringLiteral("quatorzième"), QStringLiteral("quatre-vingt-dixième"),
    QStringLiteral("quatre-vingtième"), QStringLiteral("quatrième"), QStringLiteral("quintillionnième"), QStringLiteral("quinzième"), QStringLiteral("second"), QStringLiteral("seconde"), QStringLiteral("seizième"), QStringLiteral("septantième"),
    QStringLiteral("septillionnième"), QStringLiteral("septième"), QStringLiteral("sextillionnième"), QStringLiteral("sixième"), QStringLiteral("soixante-dixième"), QStringLiteral("soixantième"), QStringLiteral("treizième"), QStringLiteral("trentième"),
    QStringLiteral("troisième"), QStringLiteral("vingtième")};
    static const QSet<QString> es{
    QStringLiteral("cero"), QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres"), QStringLiteral("cuatro"), QStringLiteral("cinco"), QStringLiteral("seis"), QStringLiteral("siete"),
    QStringLiteral("ocho"), QStringLiteral("nueve"), QStringLiteral("diez"), QStringLiteral("once"), QStringLiteral("doce"), QStringLiteral("trece"), QStringLiteral("catorce"), QStringLiteral("quince"),
    QStringLiteral("dieciséis"), QStringLiteral("diecisiete"), QStringLiteral("dieciocho"), QStringLiteral("diecinueve"), QStringLiteral("veinte"), QStringLiteral("veintiuno"), QStringLiteral("veintidós"), QStringLiteral("veintitrés"),
    QStringLiteral("veinticuatro"), QStringLiteral("veinticinco"), QStringLiteral("veintiséis"), QStringLiteral("veintisiete"), QStringLiteral("veintiocho"), QStringLiteral("veintinueve"), QStringLiteral("treinta"), QStringLiteral("cuarenta"),
    QStringLiteral("cincuenta"), QStringLiteral("sesenta"), QStringLiteral("setenta"), QStringLiteral("ochenta"), QStringLiteral("noventa"), QStringLiteral("cien"), QStringLiteral("mil"), QStringLiteral("millón"),
    QStringLiteral("billón"), QStringLiteral("trillón"), QStringLiteral("primero"), QStringLiteral("segundo"), QStringLiteral("tercero"), QStringLiteral("cuarto"), QStringLiteral("quinto"), QStringLiteral("sexto"),
    QStringLiteral("séptimo"), QStringLiteral("octavo"), QStringLiteral("noveno"), QStringLiteral("décimo"), QStringLiteral("undécimo"), QStringLiteral("duodécimo"), QStringLiteral("decimotercero"), QStringLiteral("decimocuarto"),
    QStringLiteral("decimoquinto"), QStringLiteral("decimosexto"), QStringLiteral("decimoséptimo"), QStringLiteral("decimoctavo"), QStringLiteral("decimonoveno"), QStringLiteral("vigésimo"), QStringLiteral("trigésimo"), QStringLiteral("cuadragésimo"),
    QStringLiteral("quincuagésimo"), QStringLiteral("sexagésimo"), QStringLiteral("septuagésimo"), QStringLiteral("octogésima"), QStringLiteral("nonagésima"), QStringLiteral("centésima"), QStringLiteral("milésima"), QStringLiteral("millonésima"),
    QStringLiteral("billonésima")};
    if (lang == u"en") return en;
    if (lang == u"fr") return fr;
    if (lang == u"es") return es;
    return none;
}

// spaCy's URL pattern (the one its tokenizers use as url_match), for LIKE_URL.
constexpr char kUrlPattern[] = R"URL(^(?:(?:[\w\+\-\.]{2,})://)?(?:\S+(?::\S*)?@)?(?:(?!(?:10|127)(?:\.\d{1,3}){3})(?!(?:169\.254|192\.168)(?:\.\d{1,3}){2})(?!172\.(?:1[6-9]|2\d|3[0-1])(?:\.\d{1,3}){2})(?:[1-9]\d?|1\d\d|2[01]\d|22[0-3])(?:\.(?:1?\d{1,2}|2[0-4]\d|25[0-5])){2}(?:\.(?:[1-9]\d?|1\d\d|2[0-4]\d|25[0-4]))|(?:(?:[A-Za-z0-9\u00a1-\uffff][A-Za-z0-9\u00a1-\uffff_-]{0,62})?[A-Za-z0-9\u00a1-\uffff]\.)+(?:[a-z\uFF41-\uFF5A\u00DF-\u00F6\u00F8-\u00FF\u0101\u0103\u0105\u0107\u0109\u010B\u010D\u010F\u0111\u0113\u0115\u0117\u0119\u011B\u011D\u011F\u0121\u0123\u0125\u0127\u0129\u012B\u012D\u012F\u0131\u0133\u0135\u0137\u0138\u013A\u013C\u013E\u0140\u0142\u0144\u0146\u0148\u0149\u014B\u014D\u014F\u0151\u0153\u0155\u0157\u0159\u015B\u015D\u015F\u0161\u0163\u0165\u0167\u0169\u016B\u016D\u016F\u0171\u0173\u0175\u0177\u017A\u017C\u017E\u017F\u0180\u0183\u0185\u0188\u018C\u018D\u0192\u0195\u0199-\u019B\u019E\u01A1\u01A3\u01A5\u01A8\u01AA\u01AB\u01AD\u01B0\u01B4\u01B6\u01B9\u01BA\u01BD-\u01BF\u01C6\u01C9\u01CC\u01CE\u01D0\u01D2\u01D4\u01D6\u01D8\u01DA\u01DC\u01DD\u01DF\u01E1\u01E3\u01E5\u01E7\u01E9\u01EB\u01ED\u01EF\u01F0\u01F3\u01F5\u01F9\u01FB\u01FD\u01FF\u0201\u0203\u0205\u0207\u0209\u020B\u020D\u020F\u0211\u0213\u0215\u0217\u0219\u021B\u021D\u021F\u0221\u0223\u0225\u0227\u0229\u022B\u022D\u022F\u0231\u0233-\u0239\u023C\u023F\u0240\u0242\u0247\u0249\u024B\u024D\u024F\u2C61\u2C65\u2C66\u2C68\u2C6A\u2C6C\u2C71\u2C73\u2C74\u2C76-\u2C7B\uA723\uA725\uA727\uA729\uA72B\uA72D\uA72F-\uA731\uA733\uA735\uA737\uA739\uA73B\uA73D\uA73F\uA741\uA743\uA745\uA747\uA749\uA74B\uA74D\uA74F\uA751\uA753\uA755\uA757\uA759\uA75B\uA75D\uA75F\uA761\uA763\uA765\uA767\uA769\uA76B\uA76D\uA76F\uA771-\uA778\uA77A\uA77C\uA77F\uA781\uA783\uA785\uA787\uA78C\uA78E\uA791\uA793-\uA795\uA797\uA799\uA79B\uA79D\uA79F\uA7A1\uA7A3\uA7A5\uA7A7\uA7A9\uA7AF\uA7B5\uA7B7\uA7B9\uA7FA\uAB30-\uAB5A\uAB60-\uAB64\u0250-\u02AF\u1D00-\u1D25\u1D6B-\u1D77\u1D79-\u1D9A\u1E01\u1E03\u1E05\u1E07\u1E09\u1E0B\u1E0D\u1E0F\u1E11\u1E13\u1E15\u1E17\u1E19\u1E1B\u1E1D\u1E1F\u1E21\u1E23\u1E25\u1E27\u1E29\u1E2B\u1E2D\u1E2F\u1E31\u1E33\u1E35\u1E37\u1E39\u1E3B\u1E3D\u1E3F\u1E41\u1E43\u1E45\u1E47\u1E49\u1E4B\u1E4D\u1E4F\u1E51\u1E53\u1E55\u1E57\u1E59\u1E5B\u1E5D\u1E5F\u1E61\u1E63\u1E65\u1E67\u1E69\u1E6B\u1E6D\u1E6F\u1E71\u1E73\u1E75\u1E77\u1E79\u1E7B\u1E7D\u1E7F\u1E81\u1E83\u1E85\u1E87\u1E89\u1E8B\u1E8D\u1E8F\u1E91\u1E93\u1E95-\u1E9D\u1E9F\u1EA1\u1EA3\u1EA5\u1EA7\u1EA9\u1EAB\u1EAD\u1EAF\u1EB1\u1EB3\u1EB5\u1EB7\u1EB9\u1EBB\u1EBD\u1EBF\u1EC1\u1EC3\u1EC5\u1EC7\u1EC9\u1ECB\u1ECD\u1ECF\u1ED1\u1ED3\u1ED5\u1ED7\u1ED9\u1EDB\u1EDD\u1EDF\u1EE1\u1EE3\u1EE5\u1EE7\u1EE9\u1EEB\u1EED\u1EEF\u1EF1\u1EF3\u1EF5\u1EF7\u1EF9\u1EFB\u1EFD\u1EFFёа-яәөүҗңһα-ωάέίόώήύа-щюяіїєґѓѕјљњќѐѝ\u1200-\u137F\u0980-\u09FF\u0591-\u05F4\uFB1D-\uFB4F\u0620-\u064A\u066E-\u06D5\u06E5-\u06FF\u0750-\u077F\u08A0-\u08BD\uFB50-\uFBB1\uFBD3-\uFD3D\uFD50-\uFDC7\uFDF0-\uFDFB\uFE70-\uFEFC\U0001EE00-\U0001EEBB\u0D80-\u0DFF\u0900-\u097F\u0C80-\u0CFF\u0B80-\u0BFF\u0C00-\u0C7F\uAC00-\uD7AF\u1100-\u11FF\u3040-\u309F\u30A0-\u30FFー\u4E00-\u62FF\u6300-\u77FF\u7800-\u8CFF\u8D00-\u9FFF\u3400-\u4DBF\U00020000-\U000215FF\U00021600-\U000230FF\U00023100-\U000245FF\U00024600-\U000260FF\U00026100-\U000275FF\U00027600-\U000290FF\U00029100-\U0002A6DF\U0002A700-\U0002B73F\U0002B740-\U0002B81F\U0002B820-\U0002CEAF\U0002CEB0-\U0002EBEF\u2E80-\u2EFF\u2F00-\u2FDF\u2FF0-\u2FFF\u3000-\u303F\u31C0-\u31EF\u3200-\u32FF\u3300-\u33FF\uF900-\uFAFF\uFE30-\uFE4F\U0001F200-\U0001F2FF\U0002F800-\U0002FA1F]{2,63}))(?::\d{2,5})?(?:[/?#]\S*)?$)URL";

// Domain endings for the quick test in like_url, split once from a single string. The string ends
// in '|', and SkipEmptyParts drops the empty piece after it, so an empty ending is never a member.
// The entries are lower case and like_url does not convert its text, so "COM" is not found here.
const QSet<QString> &top_level_domains() {
    static const QSet<QString> domains = [] {
        QSet<QString> out;
        for (const QString &d : QStringLiteral(
    "ac|ad|ae|aero|af|ag|ai|al|am|an|ao|aq|ar|as|asia|at|au|aw|ax|az|ba|bb|bd|be|"
    "bf|bg|bh|bi|biz|bj|bm|bn|bo|br|bs|bt|bv|bw|by|bz|ca|cat|cc|cd|cf|cg|ch|ci|"
    "ck|cl|cm|cn|co|com|coop|cr|cs|cu|cv|cx|cy|cz|dd|de|dj|dk|dm|do|dz|ec|edu|ee|"
    "eg|eh|er|es|et|eu|fi|fj|fk|fm|fo|fr|ga|gb|gd|ge|gf|gg|gh|gi|gl|gm|gn|gov|"
    "gp|gq|gr|gs|gt|gu|gw|gy|hk|hm|hn|hr|ht|hu|icu|id|ie|il|im|in|info|int|io|iq|"
    "ir|is|it|je|jm|jo|jobs|jp|ke|kg|kh|ki|km|kn|kp|kr|kw|ky|kz|la|lb|lc|li|lk|"
    "lr|ls|lt|lu|lv|ly|ma|mc|md|me|mg|mh|mil|mk|ml|mm|mn|mo|mobi|mp|mq|mr|ms|mt|"
    "mu|museum|mv|mw|mx|my|mz|na|name|nc|ne|net|nf|ng|ni|nl|no|np|nr|nu|nz|om|org|pa|"
    "pe|pf|pg|ph|pk|pl|pm|pn|pr|pro|ps|pt|pw|py|qa|re|ro|rs|ru|rw|sa|sb|sc|sd|"
    "se|sg|sh|si|sj|sk|sl|sm|sn|so|sr|ss|st|su|sv|sy|sz|tc|td|tel|tf|tg|th|tj|"
    "tk|tl|tm|tn|to|tp|tr|travel|tt|tv|tw|tz|ua|ug|uk|us|uy|uz|va|vc|ve|vg|vi|vn|"
    "vu|wf|ws|xxx|xyz|ye|yt|za|zm|zw|"
        ).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            out.insert(d);
        return out;
    }();
    return domains;
}

}  // namespace

std::optional<MatchAttr> match_attr_named(std::string_view name, bool as_value) {
    // Tested before the table, which lacks this name, so with as_value false the search below ends
    // in nullopt.
    if (as_value && name == "IS_SENT_START") return MatchAttr::SentStart;
    for (const AttrName &a : kAttrNames)
        if (a.name == name) return a.attr;
    return std::nullopt;
}

// Depends on the order of the enum: the string attributes come first and EntKbId is the last of
// them. A new string attribute has to be placed before EntKbId, or compute() and text() will treat
// it as a number.
bool is_string_attr(MatchAttr attr) { return attr <= MatchAttr::EntKbId; }

// Both spellings of the empty analysis get the ID of "_". This agrees with string_value(), which
// returns "_" for a token whose morph is set but empty, so a pattern value and a token value
// compare equal.
std::uint64_t morph_id(const QString &normalized_features) {
    if (normalized_features.isEmpty() || normalized_features == u"_") return string_id(QStringLiteral("_"));
    return string_id(normalized_features);
}

// Tries plain digits, then a fraction, then number words, and for English also ordinals such as
// "21st". The first two tests apply to every language; the rest need "en", "fr" or "es". For
// example "-1,234.5" loses its sign, then its comma and point, and passes as "12345".
bool like_num(const QString &text, const QString &lang) {
    QString t = text;
    // At most one leading sign is dropped, so "+-5" becomes "-5" and fails the digit test.
    if (t.startsWith(u'+') || t.startsWith(u'-') || t.startsWith(u'\u00b1') || t.startsWith(u'~'))
        t = t.mid(1);
    // Separators are removed wherever they stand, without checking the grouping, so "1.2.3" is
    // read as "123". This also happens before the fraction test, so "1.5/2" is seen as "15/2".
    t.remove(u',').remove(u'.');
    if (digits(t)) return true;
    // Exactly one slash is allowed, with digits on both sides. "3/4" passes, while "/4" fails
    // because its left part is empty and the empty string is not a number.
    if (t.count(u'/') == 1) {
        const qsizetype slash = t.indexOf(u'/');
        if (digits(t.left(slash)) && digits(t.mid(slash + 1))) return true;
    }
    if (lang != u"en" && lang != u"fr" && lang != u"es") return false;
    // Works on the stripped text, so "-Ten" is looked up as "ten".
    const QString lower = base::text::lower(t);
    if (number_words(lang).contains(lower)) return true;
    if (lang == u"en") {
        // The two-letter ending is cut and the rest must be digits: "21st" leaves "21". Any of the
        // four endings fits any number, so "21th" passes as well, while "st" alone leaves an empty
        // string and fails.
        for (const char16_t *end : {u"st", u"nd", u"rd", u"th"})
            if (lower.endsWith(QStringView(end)) && digits(lower.chopped(2))) return true;
    }
    return false;
}

bool like_email(const QString &text) {
    static const PythonRegex email(
        QStringLiteral("([a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]+)"));
    return email.match(text.toStdU32String()).has_value();
}

bool like_url(const QString &text) {
    if (text.startsWith(u"http://") || text.startsWith(u"https://")) return true;
    if (text.startsWith(u"www.") && base::text::cp_length(text) >= 5) return true;
    // The empty test has to come first, since front() and back() need at least one character.
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.') return false;
    // An '@' without one of the prefixes above rules the text out, which keeps email addresses
    // from counting as URLs. Requiring a dot also means that lastIndexOf below finds one.
    if (text.contains(u'@') || !text.contains(u'.')) return false;
    // Takes what follows the last dot and cuts it at the first colon, which removes a port:
    // "example.com:8080" gives "com:8080", then "com".
    QString tld = text.mid(text.lastIndexOf(u'.') + 1);
    tld = tld.left(tld.indexOf(u':') < 0 ? tld.size() : tld.indexOf(u':'));
    // Accepts a bare trailing slash: "example.com/" leaves "com/" here.
    if (tld.endsWith(u'/')) return true;
    // Settles plain host names without the pattern. "example.com/index.html" leaves "html", which
    // is not in the list, so that text goes on to the pattern.
    if (base::text::all_letters(tld) && top_level_domains().contains(tld)) return true;
    static const PythonRegex url(QStringLiteral("(?u)") + QString::fromUtf8(kUrlPattern));
    return url.match(text.toStdU32String()).has_value();
}

// Lays out the cache and, if needed, the entity data. The doc is held by reference, so it must
// outlive this object, and its tokens should not change afterwards: the sizes are fixed here, and
// a value already cached is not computed again.
MatcherTokens::MatcherTokens(const Doc &doc, QString lang, const MatchAttrSet &used)
    : doc_(doc), lang_(std::move(lang)) {
    // Used attributes get consecutive slots in enum order and the others get -1. With only LOWER
    // and POS in use they get 0 and 1 and slots_ ends as 2, so the cache needs two values a token
    // instead of one for every attribute. slots_ must be final before the resize below.
    for (int a = 0; a < kMatchAttrCount; ++a)
        slot_[std::size_t(a)] = used[std::size_t(a)] ? slots_++ : -1;
    ids_.resize(doc.tokens.size() * std::size_t(slots_));
    known_.resize(ids_.size());
    // Without ENT_TYPE or ENT_IOB in use both entity vectors stay empty, so neither may be indexed
    // then. If either one is used, both are filled.
    if (!used[std::size_t(MatchAttr::EntType)] && !used[std::size_t(MatchAttr::EntIob)]) return;
    ent_types_.resize(doc.tokens.size());
    // Tokens outside entities get 2 when the doc's entities were set and 0 when they were not, so
    // a pattern can tell "no entity" from "not annotated".
    ent_iob_.assign(doc.tokens.size(), doc.ents_set ? 2 : 0);
    for (const Entity &e : doc.ents) {
        // end_token is exclusive: an entity from 2 to 5 gives tokens 2, 3 and 4 the codes 3, 1 and
        // 1. The indexes are not checked, so spans must lie within the doc. Where two entities
        // overlap, the later one overwrites the earlier.
        for (int i = e.start_token; i < e.end_token; ++i) {
            ent_types_[std::size_t(i)] = e.label;
            ent_iob_[std::size_t(i)] = i == e.start_token ? 3 : 1;
        }
    }
}

// Returns the cached value, computing it on the first request. The method is const but writes to
// the mutable cache, so threads that share one instance need a lock around it.
std::uint64_t MatcherTokens::id(int token, MatchAttr attr) const {
    // The values of one token lie side by side: with two slots a token, slot 1 of token 3 is at 3
    // * 2 + 1 = 7. An unused attribute has slot -1, which would point at the last value of the
    // token before, so it must not be asked for.
    const std::size_t slot =
        std::size_t(token) * std::size_t(slots_) + std::size_t(slot_[std::size_t(attr)]);
    // A separate flag marks computed values because 0 is itself a valid result, for instance for a
    // flag that is off.
    if (!known_[slot]) {
        ids_[slot] = compute(token, attr);
        known_[slot] = true;
    }
    return ids_[slot];
}

// Gives the string behind a string attribute, straight from the token except for MORPH and
// ENT_TYPE. ENT_TYPE reads ent_types_, so it may be requested only when the constructor filled
// that vector.
QString MatcherTokens::string_value(int token, MatchAttr attr) const {
    const Token &t = doc_.tokens[std::size_t(token)];
    switch (attr) {
        case MatchAttr::Orth: return t.text;
        case MatchAttr::Lower: return t.lower;
        case MatchAttr::Norm: return t.norm;
        case MatchAttr::Shape: return t.shape;
        case MatchAttr::Prefix: return t.prefix;
        case MatchAttr::Suffix: return t.suffix;
        case MatchAttr::Pos: return t.pos;
        case MatchAttr::Tag: return t.tag;
        // Only a morph that was set and is empty becomes "_". The callers handle an unset one
        // themselves, since here it would be returned as it stands.
        case MatchAttr::Morph: return t.morph_set && t.morph.isEmpty() ? QStringLiteral("_") : t.morph;
        case MatchAttr::Dep: return t.dep;
        case MatchAttr::Lemma: return t.lemma;
        case MatchAttr::EntType: return ent_types_[std::size_t(token)];
        default: return {};  // ENT_ID, ENT_KB_ID: nothing here sets them
    }
}

// Computes one value without the cache; id() is its caller. String attributes are hashed, and the
// other cases return a number or a bool that converts to 0 or 1. Several of them copy fields of
// the Token, such as lower, shape, is_punct and is_stop, so LexemeAttributes::fill or an
// equivalent step must have run before.
std::uint64_t MatcherTokens::compute(int token, MatchAttr attr) const {
    if (is_string_attr(attr)) {
        const QString value = string_value(token, attr);
        // An unset analysis is 0, which keeps it apart from an analysis that is set but empty and
        // has the ID of "_".
        if (attr == MatchAttr::Morph && !doc_.tokens[std::size_t(token)].morph_set) return 0;
        return string_id(value);
    }
    const Token &t = doc_.tokens[std::size_t(token)];
    const QString &x = t.text;
    switch (attr) {
        case MatchAttr::Length: return std::uint64_t(t.length);
        case MatchAttr::EntIob: return std::uint64_t(ent_iob_[std::size_t(token)]);
        // Only the value 1 counts as a sentence start; every other state of sent_start gives 0.
        case MatchAttr::SentStart: return t.sent_start == 1;
        case MatchAttr::Spacy: return t.whitespace;
        case MatchAttr::IsAlpha: return base::text::all_letters(x);
        case MatchAttr::IsAscii: return all_of_text(x, is_ascii_char);
        case MatchAttr::IsDigit: return digits(x);
        case MatchAttr::IsLower: return base::text::py_islower(x);
        case MatchAttr::IsUpper: return base::text::py_isupper(x);
        case MatchAttr::IsTitle: return base::text::py_istitle(x);
        case MatchAttr::IsPunct: return t.is_punct;
        case MatchAttr::IsSpace: return t.is_space;
        case MatchAttr::IsBracket:
            return one_of(x, {u"(", u")", u"[", u"]", u"{", u"}", u"<", u">"});
        case MatchAttr::IsQuote:
            // The last two options are two-character tokens, which is why whole strings are
            // compared here instead of single characters.
            return one_of(x, {u"\"", u"'", u"`", u"\u00ab", u"\u00bb", u"\u2018", u"\u2019",
                              u"\u201a", u"\u201b", u"\u201c", u"\u201d", u"\u201e", u"\u201f",
                              u"\u2039", u"\u203a", u"\u276e", u"\u276f", u"''", u"``"});
        case MatchAttr::IsLeftPunct:
            // The straight quotes " and ' do not show a direction, so they are listed both here
            // and under IsRightPunct.
            return one_of(x, {u"(", u"[", u"{", u"<", u"\"", u"'", u"\u00ab", u"\u2018", u"\u201a",
                              u"\u201b", u"\u201c", u"\u201e", u"\u201f", u"\u2039", u"\u276e",
                              u"``"});
        case MatchAttr::IsRightPunct:
            return one_of(x, {u")", u"]", u"}", u">", u"\"", u"'", u"\u00bb", u"\u2019", u"\u201d",
                              u"\u203a", u"\u276f", u"''"});
        case MatchAttr::IsCurrency: return all_of_text(x, is_currency_char);
        case MatchAttr::IsStop: return t.is_stop;
        case MatchAttr::LikeNum: return like_num(x, lang_);
        case MatchAttr::LikeUrl: return like_url(x);
        case MatchAttr::LikeEmail: return like_email(x);
        default: return 0;
    }
}

// String attributes bypass the cache and need no slot, though ENT_TYPE still needs the entity
// data. Any other attribute goes through id() and therefore has to be among the used ones. An
// unset MORPH gives a null string, in line with the 0 from compute().
QString MatcherTokens::text(int token, MatchAttr attr) const {
    if (is_string_attr(attr)) {
        if (attr == MatchAttr::Morph && !doc_.tokens[std::size_t(token)].morph_set) return {};
        return string_value(token, attr);
    }
    // A number read as a string ID: only the fixed symbols' IDs are that small.
    const std::uint64_t value = id(token, attr);
    // The value is used as an index into symbol_names() below, so this bound has to be checked
    // first. A flag that is on reads the name at index 1, and a LENGTH of 5 the name at index 5; a
    // number of kSymbolCount or more throws.
    if (value >= kSymbolCount)
        throw base::RuntimeError(
            QStringLiteral("a text pattern reads the number %1, which names no string")
                .arg(value));
    const std::string_view name = symbol_names()[value];
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Splits the analysis at '|' and each value list at ',', then puts the name in front of every
// value: "Case=Nom,Acc|Number=Sing" gives the IDs of "Case=Nom", "Case=Acc" and "Number=Sing". An
// empty analysis gives an empty vector. Nothing is cached, so each call splits and hashes again.
std::vector<std::uint64_t> MatcherTokens::morph_features(int token) const {
    std::vector<std::uint64_t> out;
    const Token &t = doc_.tokens[std::size_t(token)];
    for (const QString &feature : t.morph.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype eq = feature.indexOf(u'=');
        // The name keeps its '='. Without one, eq is -1, so the name is empty and the values are
        // taken from the whole feature.
        const QString name = feature.left(eq + 1);
        for (const QString &value : feature.mid(eq + 1).split(u',', Qt::SkipEmptyParts))
            out.push_back(string_id(name + value));
    }
    return out;
}

}  // namespace nlp
