#pragma once
#include "core/json/Json.h"
#include "core/templates/MessageTemplate.h"
#include "features/campaigns/CampaignRecords.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/dialogs/Sheets.h"

#include <QDate>
#include <QTime>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimeEdit;

// "New Broadcast Campaign": title, an approved template with its placeholder values, the
// audience, and dispatch now or at a time on the computer's own clock. One create request at a
// time; a refusal keeps everything as entered.
class CreateCampaignSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit CreateCampaignSheet(QWidget* anchor);

    QLineEdit* titleField() const { return _title; }
    QComboBox* templateBox() const { return _template; }
    QComboBox* groupBox() const { return _group; }
    QCheckBox* sendNow() const { return _sendNow; }
    QDateEdit* dateEdit() const { return _date; }
    QTimeEdit* timeEdit() const { return _time; }
    QLabel* errorLabel() const { return _error; }
    // What is missing at the title and the template, beside their captions.
    QLabel* titleNote() const { return _titleNote; }
    QLabel* templateNote() const { return _templateNote; }
    bool isLoaded() const { return _loaded; }
    // The placeholder fields in order (number, field).
    const std::vector<std::pair<qint64, QLineEdit*>>& placeholderFields() const { return _fields; }
    // The request body as it would be sent now.
    Json requestBody() const;

    // The moment the sheet takes as "now" on the computer's clock (tests inject the clock).
    static QDateTime localNow();

signals:
    // The service accepted the campaign; the sheet has closed.
    void created();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadLists();
    void buildForm();
    void _updateVarControllers();
    void updateSchedule();
    QCoro::Task<bool> submit();
    void setError(const QString& text);
    void relayout();

    QStackedWidget* _faces;
    QWidget* _form = nullptr;
    QLabel* _error = nullptr;
    QLineEdit* _title = nullptr;
    QLabel* _titleNote = nullptr;
    QLabel* _templateNote = nullptr;
    ChoiceBox* _template = nullptr;
    ChoiceBox* _group = nullptr;
    QWidget* _placeholderBox = nullptr;
    QCheckBox* _sendNow = nullptr;
    QLabel* _sendNowHint = nullptr;
    QWidget* _scheduleRow = nullptr;
    QDateEdit* _date = nullptr;
    QTimeEdit* _time = nullptr;
    std::vector<MessageTemplate> _templates;
    std::vector<CampaignGroupChoice> _groups;
    std::optional<size_t> _chosen;
    std::vector<std::pair<qint64, QLineEdit*>> _fields;
    QDateTime _opened;
    bool _started = false;
    bool _loaded = false;
};
