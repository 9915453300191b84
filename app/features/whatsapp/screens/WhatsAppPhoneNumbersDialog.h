#pragma once
// The workspace's WhatsApp numbers (which one is active, a sync from Meta) and the public
// business profile of the active number, in one two-tab dialog.
#include "core/async/LatestGuard.h"
#include "core/messaging/WhatsAppRecords.h"

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class BusyButton;
class CorvaniTextArea;
class ProfileFieldLimit;
class TabStrip;

class WhatsAppPhoneNumbersDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the dialog over `parent` and returns once it is open; `onNumbersChanged` runs after
    // a successful switch or sync.
    static WhatsAppPhoneNumbersDialog* show(QWidget* parent, std::function<void()> onNumbersChanged);

    WhatsAppPhoneNumbersDialog(QWidget* parent, std::function<void()> onNumbersChanged);

    QString selectedPhoneNumberId() const { return _selectedId; }
    const QList<WhatsAppPhoneNumber>& phoneNumbers() const { return _numbers; }

    static QColor qualityColour(const QString& rating);
    static QString countLine(int count);

    QCoro::Task<> loadPhoneNumbers();
    QCoro::Task<> loadBusinessProfile();
    QCoro::Task<> selectPhoneNumber(QString id);
    QCoro::Task<> syncPhoneNumbers();
    QCoro::Task<> saveBusinessProfile();

private:
    bool isActive(const WhatsAppPhoneNumber& record) const;
    void buildNumbersPage();
    void buildProfilePage();
    void showNumbers();
    void showProfileForm(const WhatsAppBusinessProfile& profile);
    QWidget* numberCard(const WhatsAppPhoneNumber& record);
    void setSyncing(bool syncing);
    void plainButtons();

    std::function<void()> _onNumbersChanged;
    QString _selectedId;
    QList<WhatsAppPhoneNumber> _numbers;
    bool _syncing = false;
    bool _savingProfile = false;
    QStringList _otherWebsites;

    TabStrip* _tabs = nullptr;
    QStackedWidget* _pages = nullptr;
    QStackedWidget* _numbersFaces = nullptr;
    QWidget* _numbersError = nullptr;
    QLabel* _numbersErrorText = nullptr;
    QWidget* _numbersList = nullptr;
    QLabel* _countLabel = nullptr;
    BusyButton* _syncButton = nullptr;
    QVBoxLayout* _cards = nullptr;
    QStackedWidget* _profileFaces = nullptr;
    QLabel* _profileErrorText = nullptr;
    QLineEdit* _about = nullptr;
    CorvaniTextArea* _description = nullptr;
    QLineEdit* _address = nullptr;
    QLineEdit* _email = nullptr;
    QLineEdit* _website = nullptr;
    QLabel* _moreWebsites = nullptr;
    BusyButton* _saveButton = nullptr;
    ProfileFieldLimit* _aboutLimit = nullptr;
    ProfileFieldLimit* _addressLimit = nullptr;
    ProfileFieldLimit* _descriptionLimit = nullptr;
    // The newest load of each tab fills it; none once the dialog is gone.
    LatestGuard _numberLoads{this};
    LatestGuard _profileLoads{this};
};
