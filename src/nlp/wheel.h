#pragma once

// Pipeline packages as published: a .whl file (a ZIP archive, ZIP64 included) that holds the
// pipeline folder as <package>/<package>-<version>/. The folder is extracted once into a cache,
// so that it loads like any folder (and its vectors can be memory-mapped).

#include <QString>

namespace nlp {

// Extracts the pipeline folder (the shallowest folder holding config.cfg and meta.json) into a
// folder under cache_root named after the wheel and its content, and returns that folder. A
// folder extracted earlier from the same content is reused. Entry names that would leave the
// target folder are refused. Throws base::RuntimeError naming the wheel on any failure.
QString extract_wheel(const QString &wheel_path, const QString &cache_root);

// The user's cache folder for extracted wheels.
QString default_wheel_cache();

}  // namespace nlp
