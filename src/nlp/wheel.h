#pragma once

// Pipeline packages as published: a .whl file (a ZIP archive, ZIP64 included) that holds the
// pipeline folder as <package>/<package>-<version>/. The folder is extracted once into a cache,
// so that it loads like any folder (and its vectors can be memory-mapped).

#include <QString>

namespace nlp {

// Extracts the pipeline folder (the shallowest folder holding config.cfg and meta.json) into a
// folder under cache_root named after the wheel and its content, and returns that folder. A
// folder extracted earlier from the same content is reused; extractions of an earlier content of
// a wheel of that name, and partial ones older than an hour, are removed. Entry names that would
// leave the target folder are refused, and so are archives that would unpack past the model
// installer's bounds (8 GiB in all, 4 GiB for one file, 100,000 entries) or at a compression
// ratio no pipeline file has (over 100:1 for a file above 16 MiB), before anything is written.
// Throws base::RuntimeError naming the wheel on any failure; nothing partial is left behind.
QString extract_wheel(const QString &wheel_path, const QString &cache_root);

// Removes a folder extract_wheel made (after a load from it failed).
void remove_extraction(const QString &folder);

// The user's cache folder for extracted wheels.
QString default_wheel_cache();

}  // namespace nlp
