#pragma once

// Records of the environment configuration: plain values, built once by settings.cpp.

#include <QList>
#include <QString>

#include <optional>

namespace config {

// The portable OCR runtime archive.
struct TesseractConfig {
    QString version;
    QString url;  // may be empty: no archive to download
    int size_mb = 0;
    int timeout_seconds = 30;
    int max_retries = 3;
    // Expected SHA-256 of the archive (TESSERACT_SHA256); an archive is installed only when it
    // matches, so an address without a digest cannot be installed automatically.
    std::optional<QString> sha256;
    bool operator==(const TesseractConfig &) const = default;
};

// One downloadable NER model package.
struct SpacyModelConfig {
    QString name;
    QString version;
    QString url;
    int size_mb = 0;
    std::optional<QString> sha256;
    bool operator==(const SpacyModelConfig &) const = default;
};

// One OCR language data file.
struct OCRLanguageConfig {
    QString code;
    QString display_name;
    QString url;
    double size_mb = 0.0;
    bool operator==(const OCRLanguageConfig &) const = default;
};

struct DownloadConfig {
    int timeout_seconds = 30;
    int max_retries = 3;
    bool verify_ssl = true;
    bool use_proxy = false;
    std::optional<QString> proxy_url;
    // Slowest average rate a download may keep, in KB/s: with the expected size it sets the
    // transfer's overall deadline, so a server that trickles cannot hold a download for ever.
    int min_rate_kbps = 32;
    bool operator==(const DownloadConfig &) const = default;
};

struct AppConfig {
    QString environment;
    bool debug = false;
    QString log_level;
    TesseractConfig tesseract;
    QList<OCRLanguageConfig> ocr_languages;
    QList<SpacyModelConfig> spacy_models;
    DownloadConfig download;
    // The most pages of one PDF that are read (PDF_MAX_PAGES); the rest is named in a warning.
    int pdf_max_pages = 2000;
    bool enable_cache = true;
    QString cache_dir_name = QStringLiteral("Velmora");
    bool operator==(const AppConfig &) const = default;
};

// "AppConfig(environment='development', debug=False)"
QString to_text(const AppConfig &config);

// Download address of a spaCy model package in the public model repository's releases.
QString spacy_package_url(const QString &name, const QString &version);

}  // namespace config
