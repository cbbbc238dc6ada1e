#pragma once

// The NER model store: the description of a downloadable model package, the two built-in
// packages, and where an installed model lives.

#include <QString>

#include <functional>
#include <optional>

namespace core {

// One downloadable NER model package. `name` is also its folder in the models folders.
struct ModelInfo {
    QString name;
    QString version;
    QString url;
    int size_mb = 0;
    std::optional<QString> sha256;  // hexadecimal, any case; absent or empty: not verified
    bool operator==(const ModelInfo &) const = default;
};

extern const ModelInfo ITALIAN_MODEL;
extern const ModelInfo ENGLISH_MODEL;

// Progress of a long operation as (done, total); total is 0 when unknown. Downloads count bytes.
using ProgressCallback = std::function<void(qint64 done, qint64 total)>;

// "models" in the writable application-local data location, created on every call.
// Throws the file system's base::OSError when it cannot be created.
QString user_models_dir();

// The folder of the running executable.
QString exe_dir();

// Where the model can be loaded from: "models/<name>" beside the executable, else a pipeline
// folder (holding "config.cfg") of "<name>" in the user models folder, preferring
// "<name>-<version>", then the first such sub-folder by name ignoring case, then the package
// folder itself. None when the model is not installed. A program without Python has no
// installed model packages, so a bare package name is never answered.
std::optional<QString> installed_model_path(const ModelInfo &model);

bool is_model_installed(const ModelInfo &model);

}  // namespace core
