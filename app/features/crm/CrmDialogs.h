#pragma once
// The CRM screen's dialogs that add to the workspace: a new contact, a new tag, contacts pasted
// in for import, and the export to the clipboard.
#include "core/api/Result.h"
#include "core/async/LatestGuard.h"
#include "core/json/Json.h"
#include "features/crm/CrmRepository.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/dialogs/Sheets.h"

#include <QDialog>
#include <QList>

class ChipGroup;
class CorvaniTextField;
class CrmScreen;
class QButtonGroup;
class QComboBox;
class ServiceLabel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class Spinner;

namespace crm {

// "Create New Contact": name, phone, e-mail, group, stage, tags and notes, with a warning while
// the phone or e-mail matches a stored contact. Only the answer to the latest check counts.
class CreateContactDialog : public FormDialog {
    Q_OBJECT
public:
    explicit CreateContactDialog(CrmScreen* screen);
    CorvaniTextField* firstName() const { return _first; }
    CorvaniTextField* lastName() const { return _last; }
    CorvaniTextField* phone() const { return _phone; }
    CorvaniTextField* email() const { return _email; }
    QComboBox* group() const { return _group; }
    QComboBox* stage() const { return _stage; }
    ChipGroup* tags() const { return _tags; }
    QPlainTextEdit* notes() const { return _notes; }
    QLabel* duplicateWarning() const { return _warning; }
    Spinner* checkSpinner() const { return _checking; }
    QList<qint64> chosenTags() const { return _chosenTags; }

    // Sends a check for the phone and e-mail as they stand (or clears the warning when they
    // are too short to check).
    QCoro::Task<> checkDuplicate();

private:
    void onTagsChanged();
    void setWarning(const QString& text);

    CorvaniTextField* _first;
    CorvaniTextField* _last;
    CorvaniTextField* _phone;
    CorvaniTextField* _email;
    QComboBox* _group = nullptr;
    ChoiceBox* _stage;
    ChipGroup* _tags = nullptr;
    QPlainTextEdit* _notes;
    QLabel* _warning;
    Spinner* _checking;
    QList<qint64> _chosenTags;
    LatestGuard _checks{this};
};

// "Create Customer Tag": a name and one of six colours. Cancel works while the request runs.
class CreateTagDialog : public FormDialog {
    Q_OBJECT
public:
    static const QStringList& colours();
    explicit CreateTagDialog(QWidget* parent);
    CorvaniTextField* name() const { return _name; }
    QString colour() const { return _colour; }
    QPushButton* swatch(const QString& colour) const;

private:
    CorvaniTextField* _name;
    QButtonGroup* _swatches;
    QString _colour;
};

// "Import Contacts (CSV / JSON)": pasted lines or a JSON array, sent in one request.
class ImportContactsDialog : public FormDialog {
    Q_OBJECT
public:
    explicit ImportContactsDialog(QWidget* parent);
    QPlainTextEdit* pasted() const { return _pasted; }
    // How many contacts the last import sent.
    int sentCount() const { return _sent; }

private:
    QPlainTextEdit* _pasted;
    int _sent = 0;
};

// The export: fetched when it opens, previewed as comma-separated text, copied on request. A
// failed fetch shows its message with "Retry" and offers nothing to copy.
class ExportContactsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportContactsDialog(QWidget* parent);
    QString text() const { return _text; }
    int count() const { return _count; }
    QLabel* heading() const { return _heading; }
    QLabel* summary() const { return _summary; }
    QPlainTextEdit* preview() const { return _preview; }
    ServiceLabel* failure() const { return _failure; }
    QPushButton* copyButton() const { return _copy; }
    QPushButton* retryButton() const { return _retry; }
    QPushButton* closeButton() const { return _close; }
    bool isLoading() const;

    QCoro::Task<> load();
    // Fills the result view with an export (public for the benchmark).
    void showExport(ExportedContacts exported);

signals:
    // The text is on the clipboard; the dialog has closed.
    void copied(int count);

private:
    void showFailure(const QString& message);

    QStackedWidget* _pages;
    QLabel* _heading;
    QLabel* _summary;
    QPlainTextEdit* _preview;
    ServiceLabel* _failure;
    QPushButton* _copy;
    QPushButton* _retry;
    QPushButton* _close;
    QString _text;
    int _count = 0;
    LatestGuard _loads{this};
};

}  // namespace crm
