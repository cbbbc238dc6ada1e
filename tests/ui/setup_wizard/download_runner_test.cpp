// The setup tasks that the settings and the installation call for, and the worker that runs them.

#include "ui/setup_wizard/download_runner.h"

#include "base/errors.h"
#include "core/models/language_manager.h"
#include "setup_test_support.h"

#include <QThread>

namespace ui::testing {
namespace {

// Name and size in one string, so that one list comparison covers the choice, the order and the
// sizes of the tasks. QString::number drops trailing zeros: 540.0 gives "540", 0.01 gives "0.01".
QStringList names(const QList<SetupTask> &tasks) {
    QStringList out;
    for (const SetupTask &task : tasks)
        out.append(task.name + " " + QString::number(task.size_mb));
    return out;
}

// Kept outside the fixture because a Qt message handler is a plain function pointer and cannot
// capture the test object. A test clears it before installing the handler.
QStringList captured_warnings;
// Keeps the warnings of the runner's own category only; whatever else is logged while the handler
// is installed is dropped, so unrelated messages cannot upset the comparison.
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg && QLatin1String(context.category) == "ui.setup_wizard.download_runner")
        captured_warnings.append(message);
}

using TasksTest = SetupTest;

TEST_F(TasksTest, TransformerVariantFallsBackToTheLargeModel) {
    core::init_i18n(QStringLiteral("it"));
    QSettings().setValue("languages/working", QStringList{"it", "de"});
    core::models::set_selected_variant("it", "trf");
    core::models::set_selected_variant("de", "trf");
    // With no OCR languages required, and no engine bundle set by the test, the list can hold
    // model tasks only.
    ocr_languages.clear();
    captured_warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(capture);
    const QList<SetupTask> tasks = build_setup_tasks();
    qInstallMessageHandler(previous);

    // The fallback is written back to the settings, not just applied to this list, so the next
    // start reads "lg" and does not warn again.
    EXPECT_EQ(QSettings().value("models/it/variant").toString(), "lg");
    EXPECT_EQ(QSettings().value("models/de/variant").toString(), "lg");
    EXPECT_EQ(captured_warnings,
              (QStringList{"Fallback: variante TRF non disponibile per 'it', reimpostata a 'lg'.",
                           "Fallback: variante TRF non disponibile per 'de', reimpostata a 'lg'."}));
    // One task for each working language, in the stored order.
    EXPECT_EQ(names(tasks), (QStringList{"Modello linguistico it_core_news_lg 540",
                                         "Modello linguistico de_core_news_lg 255"}));
}

TEST_F(TasksTest, OcrTasksFollowTheChoiceAndTheInstallation) {
    core::init_i18n(QStringLiteral("it"));
    struct Case {
        const char *what;
        bool skipped;
        bool runtime;
        core::models::TesseractBundle bundle;
        bool osd_installed;
        QStringList expected;
    };
    // Has an address but no digest. The case using it expects no tasks, just as if there were no
    // address: an engine is offered for download only when its digest is known.
    const core::models::TesseractBundle undigested{"5.5.0", "http://127.0.0.1:9/t.zip", 60,
                                                   std::nullopt};
    // The engine comes first, then the language data in the order of the fixture's ocr_languages.
    const QStringList all{"Motore OCR (riconoscimento testo) 60",
                          "OCR lingua: Orientation Script Detect 0.01", "OCR lingua: Italiano 2.6"};
    // Without an engine that is present or downloadable, the language data is left out too, since
    // nothing could use it. In the last case the engine and osd are in place, so only the Italian
    // data remains.
    const Case cases[] = {
        {"skipped", true, false, downloadable_bundle(), false, {}},
        {"no engine, no address", false, false, {}, false, {}},
        {"no engine, address without digest", false, false, undigested, false, {}},
        {"no engine, downloadable", false, false, downloadable_bundle(), false, all},
        {"engine present", false, true, {}, true, {"OCR lingua: Italiano 2.6"}},
    };
    // Keeps the model task out of every case, so that the expected lists hold OCR tasks alone.
    install_italian_model();
    QSettings().setValue("languages/working", QStringList{"it"});
    for (const Case &c : cases) {
        QSettings().setValue("ocr/skipped", c.skipped);
        runtime_installed = c.runtime;
        bundle = c.bundle;
        // The osd file written for one case must not count as installed in the next.
        QDir(core::models::user_tessdata_dir()).removeRecursively();
        if (c.osd_installed)
            install_ocr_data("osd");
        EXPECT_EQ(names(build_setup_tasks()), c.expected) << c.what;
    }
}

// A worker run on this thread, its signals recorded in order.
struct Recorded {
    // The lambdas capture this object, so it must stay where it was built for as long as the
    // worker emits. The tests call run() directly, so each signal is recorded at once, without an
    // event loop.
    explicit Recorded(DownloadWorker &worker) {
        QObject::connect(&worker, &DownloadWorker::overall_progress,
                         [this](int p) { overall.append(p); });
        QObject::connect(&worker, &DownloadWorker::task_started,
                         [this](const QString &n) { events.append("start " + n); });
        QObject::connect(&worker, &DownloadWorker::task_progress, [this](qint64 d, qint64 t) {
            events.append(QStringLiteral("progress %1/%2").arg(d).arg(t));
        });
        QObject::connect(&worker, &DownloadWorker::finished_ok, [this] { events.append("ok"); });
        QObject::connect(&worker, &DownloadWorker::failed,
                         [this](const QString &r) { events.append("failed " + r); });
    }
    QList<int> overall;
    QStringList events;
};

// Builds an install function that only reports the given steps and succeeds. The steps are
// captured by value because the function runs after the caller's list is gone.
InstallFn reports(QList<std::pair<qint64, qint64>> steps) {
    return [steps](const core::ProgressCallback &progress, const core::CancelEvent &) {
        for (const auto &[done, total] : steps)
            progress(done, total);
    };
}

TEST(DownloadWorkerTest, OverallProgressIsWeightedBySize) {
    DownloadWorker worker({{"a", 540, reports({})},
                           {"b", 60, reports({{30, 60}})},
                           {"c", 2.6, reports({{5, 0}})}});
    Recorded recorded(worker);
    worker.run();
    // The sizes add up to 602.6. After a: 540 / 602.6 = 89.6%, cut to 89. Half of b: 570 / 602.6 =
    // 94.6%, cut to 94. After b: 600 / 602.6 = 99.6%, cut to 99. The report 5/0 of c has no known
    // total and adds nothing, so 99 comes again before the final 100.
    EXPECT_EQ(recorded.overall, (QList<int>{89, 94, 99, 99, 100}));
    EXPECT_EQ(recorded.events, (QStringList{"start a", "start b", "progress 30/60", "start c",
                                            "progress 5/0", "ok"}));

    DownloadWorker weightless({{"x", 0, reports({{1, 2}})}, {"y", 0, reports({})}});
    Recorded zero(weightless);
    weightless.run();
    // With a total size of zero there is nothing to divide by, so the value stays at 0. The three
    // entries are x's progress report, the end of x and the end of y.
    EXPECT_EQ(zero.overall, (QList<int>{0, 0, 0}));
    DownloadWorker empty({});
    Recorded nothing(empty);
    empty.run();
    EXPECT_EQ(nothing.events, QStringList{"ok"});
}

TEST(DownloadWorkerTest, CancelAndFailureStopTheList) {
    core::init_i18n(QStringLiteral("it"));
    DownloadWorker before({{"a", 1, reports({})}});
    Recorded cancelled_early(before);
    // run() does not reset a cancel requested before it started, so the list fails before the
    // first task is announced.
    before.cancel();
    before.run();
    EXPECT_EQ(cancelled_early.events, QStringList{"failed Annullato dall'utente"});

    // A cancel the last task does not see lets the run finish; one seen before the next task
    // stops the run there.
    DownloadWorker *self = nullptr;
    // The worker is built from this function, so the function cannot hold the worker itself. It
    // holds a reference to the pointer, which has to be set before each run().
    const InstallFn cancels = [&self](const core::ProgressCallback &, const core::CancelEvent &) {
        self->cancel();
    };
    DownloadWorker last({{"a", 1, reports({})}, {"b", 1, cancels}});
    self = &last;
    Recorded during_last(last);
    last.run();
    EXPECT_EQ(during_last.events, (QStringList{"start a", "start b", "ok"}));
    DownloadWorker middle({{"a", 1, cancels}, {"b", 1, reports({})}});
    self = &middle;
    Recorded during_middle(middle);
    middle.run();
    EXPECT_EQ(during_middle.events, (QStringList{"start a", "failed Annullato dall'utente"}));

    bool third_ran = false;
    DownloadWorker failing(
        {{"a", 1, reports({})},
         {"b", 1, [](const core::ProgressCallback &, const core::CancelEvent &) {
              // The text of the exception reaches the failed signal unchanged, and the tasks after
              // it do not start.
              throw base::RuntimeError("Errore durante il download di x dopo 3 tentativi: y");
          }},
         {"c", 1, [&](const core::ProgressCallback &, const core::CancelEvent &) { third_ran = true; }}});
    Recorded failed(failing);
    failing.run();
    EXPECT_EQ(failed.events, (QStringList{"start a", "start b",
                                          "failed Errore durante il download di x dopo 3 "
                                          "tentativi: y"}));
    EXPECT_FALSE(third_ran);
}

}  // namespace
}  // namespace ui::testing
