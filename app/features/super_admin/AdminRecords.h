#pragma once
#include "core/api/Result.h"
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/json/RepeatedTexts.h"
#include "core/json/RowBytes.h"

#include <QString>
#include <optional>
#include <vector>

// A vendor as the administrator's list shows it. Read from a list reply it keeps its row's
// bytes (one copy of the reply shared by every row) and reads its registration date from them
// when its card is first drawn.
struct VendorAccount {
    QString uid;
    QString title = QStringLiteral("Unknown Vendor");
    int status = 1;  // a missing status counts as active; an unreadable one as -1
    QString storeName = QStringLiteral("N/A");
    QString planName = QStringLiteral("Standard");

    // "Created: " and the registration date as the card shows it, formatted when first asked for.
    const QString& createdText() const;

    static VendorAccount fromJson(const Json& record);
    static VendorAccount fromJson(cjson::View record);
    // The vendors of the elements of `list`, in order (an element that is no object reads as an
    // unknown vendor); plan names, which repeat down the list, are read once.
    static std::vector<VendorAccount> listOf(cjson::View list);

private:
    template <typename Object>
    static VendorAccount fieldsOf(const Object& record, cjson::RepeatedTexts* plans);
    cjson::RowBytes _row;
    mutable std::optional<QString> _created;
};
// What names each record across a list's reloads.
inline QString recordKey(const VendorAccount& v) { return v.uid; }

// What a vendor status shows: badge, its colour and icon, and the actions beside "Profile".
struct VendorStatusLook {
    enum class Tone { active, pending, suspended };
    QString badge;
    Tone tone = Tone::pending;
    QString icon;
    bool suspend = false;
    bool reject = false;
    bool approve = false;
    bool reactivate = false;
};
VendorStatusLook lookOfStatus(int status);

// The vendor's profile as the detail request gives it.
struct VendorProfile {
    struct User {
        QString firstName, lastName, email;
    };
    struct Payment {
        Json amount, currency, method, createdAt;
        QString status;
    };
    QString title = QStringLiteral("Vendor Profile");
    QString uid;
    QString storeName = QStringLiteral("No Storefront");
    QString storeSlug = QStringLiteral("N/A");
    bool verified = false;  // only the boolean true
    bool hasSubscription = false;
    QString planTitle;
    QString expiresAt;  // as received
    std::vector<User> users;
    std::vector<Payment> payments;

    static VendorProfile fromJson(const Json& data);
};

// One plan of the platform, kept as received so that "plan_id" goes back unchanged.
struct PlatformPlan {
    Json raw;
    QString title() const;
    QString currency() const;  // "" when the plan has none
    bool hasId() const;
};

struct PricingOverview {
    std::vector<PlatformPlan> plans;
    Json currencies = Json::array();
    Json countries = Json::array();
    // Set when the currencies request failed without data: its message.
    QString currenciesError;
};

// The gateway tab, the queue and the invoices of the payments view, read whatever each
// request answered.
// Each part is its reply's reading or that reply's failure, told on its own tab.
struct PaymentsOverview {
    Result<std::optional<Json>> gateway;  // none: the reply named no gateway
    Result<Json> payments;                // a list
    Result<Json> invoices;                // a list
};

// The body of a plan's price save, in the service's key order; nothing when the plan has no id.
std::optional<Json> planSaveBody(const PlatformPlan& plan, double monthly, double annual);

// A price field's text: the number, or the message shown under the field.
struct PriceInput {
    std::optional<double> value;
    QString error;
};
PriceInput readPrice(const QString& text);

// The ping's outcome as the payments view shows it.
struct PingOutcome {
    QString text;
    bool good = false;
};
