#pragma once
#include "core/json/Json.h"
#include "shared/page/DataPage.h"

#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// The signed-in vendor's business identity: profile, logo, plan with its quota gauges and the
// sign-in context; edits the profile and the logo, and signs out. Editing waits for a loaded
// profile so a failed load never sends blanks over the stored one.
class ProfileScreen : public DataPage {
    Q_OBJECT
public:
    explicit ProfileScreen(QWidget* parent = nullptr);

    const Json& profile() const { return _profile; }
    bool profileLoaded() const { return _profileLoaded; }
    QToolButton* editAction() const { return _editAction; }

    void openEditProfileDialog();
    void openUploadLogoDialog();
    void handleLogout();

protected:
    QCoro::Task<> load() override;

private:
    void rebuild();
    QWidget* identityCard();
    QWidget* businessCard();
    QWidget* subscriptionCard();
    QWidget* tenantCard();
    QCoro::Task<> loadSubscription();

    Json _user = Json::object();
    Json _profile = Json::object();
    std::optional<Json> _subscription;
    bool _profileLoaded = false;
    QString _error;
    QVBoxLayout* _column;
    QToolButton* _editAction;
};
