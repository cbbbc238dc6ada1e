#pragma once

#include "core/documents/readers/document_models.h"

#include <QString>

namespace core::documents::writers {

// Writes the anonymized Markdown (else plain) text as running text on A4 pages: 11-point
// DejaVu Sans (else Helvetica), rows of 16 points set flush with both margins, a new page at
// 36 points from the bottom. The Markdown is printed as it stands. Throws ValueError for a
// character the Helvetica fallback lacks, OSError when the file cannot be written.
void _write_reflow_pdf(const documents::readers::AnonymizedDocument &anonymized,
                       const QString &output_path);

}  // namespace core::documents::writers
