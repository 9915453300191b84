/*
 * Declares the Google Sheets settings page, a DataPage that keeps the last known connection flag,
 * sheet id, sheet URL and last-synced text as members and exposes the first three read-only. The
 * save and sync coroutines are public, so they can be started directly as well as from the page's
 * buttons. The _saving and _syncing flags keep each from overlapping itself.
 */
#pragma once
#include "features/integrations/IntegrationRecords.h"
#include "shared/page/DataPage.h"

class CorvaniButton;
class CorvaniTextField;
class QCheckBox;
class QLabel;
class StatusBadge;
class QWidget;

// The spreadsheet sync: which sheet, what is appended, saving these settings and a sync now.
class GoogleSheetsScreen : public DataPage {
    Q_OBJECT
public:
    explicit GoogleSheetsScreen(QWidget* parent = nullptr);
    bool isConnected() const { return _connected; }
    QString sheetId() const { return _sheetId; }
    QString sheetUrl() const { return _sheetUrl; }

    QCoro::Task<> _saveConfiguration();
    QCoro::Task<> _triggerManualSync();

protected:
    QCoro::Task<> load() override;

private:
    QWidget* buildContent();
    void apply(const SheetsStatus& status);
    void clearConnection();
    void showConnection();

    bool _connected = false;
    QString _sheetId;
    QString _sheetUrl;
    // Shown as-is in the header until a load brings a last_synced_at value.
    QString _lastSynced = QStringLiteral("Never");
    bool _saving = false;
    bool _syncing = false;

    QWidget* _header = nullptr;
    StatusBadge* _badge = nullptr;
    QLabel* _lastSyncedLabel = nullptr;
    CorvaniTextField* _idField = nullptr;
    CorvaniTextField* _urlField = nullptr;
    QCheckBox* _leads = nullptr;
    QCheckBox* _orders = nullptr;
    CorvaniButton* _save = nullptr;
    CorvaniButton* _sync = nullptr;
};
