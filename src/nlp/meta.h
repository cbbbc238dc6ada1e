#pragma once

// A pipeline's meta.json: the fields the runtime needs.

#include <QString>

namespace nlp {

struct PipelineMeta {
    QString lang;     // "it"
    QString name;     // "core_news_sm"
    QString version;  // "3.7.0"

    // Reads meta.json; throws base::RuntimeError naming the file when it is missing, not JSON
    // or lacks one of the fields.
    static PipelineMeta load(const QString &path);
};

}  // namespace nlp
