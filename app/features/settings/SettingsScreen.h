#pragma once
#include "features/settings/SettingsRepository.h"
#include "shared/page/DataPage.h"

class QCheckBox;
class ChoiceBox;
class QFrame;
class QLabel;
class QLineEdit;
class KeptLine;
class BusyButton;
class QPushButton;
class ServiceLabel;
class Spinner;

// The workspace preferences: zone, currency, language, three switches and the business
// hours. A successful save also makes the client show times in the saved zone. The page also
// runs the manual release check and shows fixed facts about the service connection.
class SettingsScreen : public DataPage {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);

    // What a save would send now.
    WorkspaceSettings held() const;

protected:
    QCoro::Task<> load() override;

private:
    QWidget* _buildForm();
    QCoro::Task<> _saveSettings();
    QCoro::Task<> _checkUpdate();
    void _apply(const WorkspaceSettings& settings);
    void _setSaving(bool saving);
    void _setChecking(bool checking);
    void _clearCache();

    QFrame* _errorBox = nullptr;
    ServiceLabel* _errorText = nullptr;
    ChoiceBox* _zone = nullptr;
    ChoiceBox* _currency = nullptr;
    ChoiceBox* _language = nullptr;
    QLineEdit* _hours = nullptr;
    KeptLine* _hoursText = nullptr;
    QCheckBox* _email = nullptr;
    QCheckBox* _sound = nullptr;
    QCheckBox* _autoAssign = nullptr;
    BusyButton* _saveButton = nullptr;
    QPushButton* _checkTile = nullptr;
    QLabel* _checkArrow = nullptr;
    Spinner* _checkSpinner = nullptr;
    bool _loadedOnce = false;
    bool _saving = false;
    bool _checking = false;
};
