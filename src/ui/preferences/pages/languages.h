#pragma once

// The languages page: interface language, NER language override, OCR engine paths, and the
// working languages, one check box per installed OCR language. Refuses when no working language
// would remain.

#include "config/models.h"
#include "ui/preferences/preferences_page.h"

#include <QList>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;

namespace ui {

class LanguagesPage : public PreferencesPage {
    Q_OBJECT
public:
    explicit LanguagesPage(QWidget *parent = nullptr);

    void load() override;
    // Stages the five keys; shows the restart notice after they are written when the interface
    // language changed.
    bool save(PreferencesStage &stage) override;

    // The new working languages: the stored ones in stored order (repeats and codes outside the
    // catalogue dropped) less those whose box was unchecked, then the newly checked ones.
    QStringList compute_new_working_languages() const;

    QComboBox *ui_language_combo() const { return ui_language_combo_; }
    QComboBox *ner_language_combo() const { return ner_language_combo_; }
    QLineEdit *tesseract_cmd_edit() const { return tesseract_cmd_edit_; }
    QLineEdit *tessdata_edit() const { return tessdata_edit_; }
    // By OCR code; exactly the installed OCR languages other than "osd".
    const QMap<QString, QCheckBox *> &ocr_language_checkboxes() const {
        return ocr_language_checkboxes_;
    }

private:
    void build_ui();
    void rebuild_ocr_checkboxes();
    void rebuild_ner_languages();
    void on_add_language();
    void browse_tesseract();
    void browse_tessdata();

    QList<config::OCRLanguageConfig> available_ocr_languages_;
    QMap<QString, QCheckBox *> ocr_language_checkboxes_;
    QComboBox *ui_language_combo_ = nullptr;
    QComboBox *ner_language_combo_ = nullptr;
    QLineEdit *tesseract_cmd_edit_ = nullptr;
    QLineEdit *tessdata_edit_ = nullptr;
    QGridLayout *ocr_langs_layout_ = nullptr;
};

}  // namespace ui
