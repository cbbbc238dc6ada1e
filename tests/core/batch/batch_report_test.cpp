// The batch report's JSON, byte for byte: key order, counts, layout and escaping.

#include "core/batch/batch_report.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace core {
namespace {

// The stamp differs from run to run, so expected texts hold the word STAMP and get the report's
// own value here. QString::replace edits in place and swaps each occurrence, hence the copy and
// the need to keep STAMP out of other expected values.
QString with_stamp(const batch::BatchReport &report, const QString &expected_without_stamp) {
    return QString(expected_without_stamp).replace("STAMP", report.timestamp());
}

TEST(BatchReport, EmptyReportHasZeroCountsAndAnEmptyFilesArray) {
    const batch::BatchReport report;
    EXPECT_EQ(QString::fromUtf8(report.to_json()), with_stamp(report, R"({
  "timestamp": "STAMP",
  "total_files": 0,
  "statistics": {
    "successful": 0,
    "failed": 0,
    "skipped": 0
  },
  "files": []
})"));
}

TEST(BatchReport, EntriesKeepTheirOrderAndShapeAndTextsStayUnescaped) {
    batch::BatchReport report;
    report.add_ok(QString::fromUtf8("città\\lettera.pdf"), "out/lettera_anonymized.pdf", 3);
    report.add_failed("b.txt", QString::fromUtf8("Read failed: «file» \"rotto\"\n"));
    report.add_skipped("c.xyz", "Unsupported format: .xyz");
    const QByteArray expected = with_stamp(report, QString::fromUtf8(R"({
  "timestamp": "STAMP",
  "total_files": 3,
  "statistics": {
    "successful": 1,
    "failed": 1,
    "skipped": 1
  },
  "files": [
    {
      "file": "città\\lettera.pdf",
      "status": "OK",
      "output": "out/lettera_anonymized.pdf",
      "entities_count": 3
    },
    {
      "file": "b.txt",
      "status": "FAILED",
      "error": "Read failed: «file» \"rotto\"\n"
    },
    {
      "file": "c.xyz",
      "status": "SKIPPED",
      "reason": "Unsupported format: .xyz"
    }
  ]
})"))
                                    .toUtf8();
    EXPECT_EQ(report.to_json(), expected);
}

TEST(BatchReport, TimestampIsLocalIsoTimeFixedAtConstruction) {
    batch::BatchReport report;
    const QString stamp = report.timestamp();
    // The fraction is either absent or exactly six digits, and no zone suffix is accepted.
    EXPECT_TRUE(
        QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{6})?$)").match(stamp).hasMatch())
        << stamp.toStdString();
    // Neither writing the JSON nor adding an entry may refresh the stamp.
    report.to_json();
    report.add_ok("a", "b", 1);
    EXPECT_EQ(report.timestamp(), stamp);
    EXPECT_TRUE(report.to_json().contains(stamp.toUtf8()));
}

TEST(BatchReport, SaveCreatesFoldersAndReplacesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new/deeper/report.json");
    batch::BatchReport report;
    report.add_skipped("x", "y");
    report.save(path);
    // The second save meets an existing file: had it appended, readAll would return two documents
    // and differ from to_json.
    report.save(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), report.to_json());
}

}  // namespace
}  // namespace core
