// Sign-in, registration, password recovery and sign-out.
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/AdminStore.h"

namespace auth_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Validation failures answer 422 like the real service; the envelope carries the first message.
Reply invalid(const QString& message)
{
    return Reply::fail(message, 422);
}

bool isEmail(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(text).hasMatch();
}

// The value is trimmed and lower-cased before the check, so " YES " is accepted. An absent field
// or "0" is refused.
bool isAccepted(const QString& value)
{
    static const QStringList yes{
        QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("on"), QStringLiteral("yes")};
    return yes.contains(value.trimmed().toLower());
}

// Returns the largest "id" plus one. Items without an id count as 0, so ids 3 and 7 give 8, and an
// empty or non-array list gives 1.
qint64 nextId(const Json& list)
{
    qint64 max = 0;
    if (list.is_array())
        for (const Json& item : list)
            max = qMax(max, item.value("id", qint64(0)));
    return max + 1;
}

std::string randomUid(const char* prefix)
{
    // Writes 64 random bits in hex and keeps the last 10 digits, or fewer when the value is small.
    // Collisions with existing uids are not checked.
    return prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16).right(10).toStdString();
}

Json* findByEmail(DevServer& server, const QString& email)
{
    Json& users = server.data()["users"];
    if (!users.is_array())
        return nullptr;
    for (Json& user : users) {
        const auto it = user.find("email");
        if (it != user.end() && it->is_string() &&
            QString::fromStdString(it->get<std::string>()).compare(email, Qt::CaseInsensitive) == 0)
            return &user;
    }
    return nullptr;
}

// Checks in this order: both fields present, credentials, account status, vendor refusal, and only
// then issues a token. The "email" field is passed to findUserByLogin as the login text.
Reply login(DevServer& server, const Request& req)
{
    const QString login = req.text("email").trimmed();
    const QString password = req.text("password");
    if (login.isEmpty())
        return invalid(QStringLiteral("The email field is required."));
    if (password.isEmpty())
        return invalid(QStringLiteral("The password field is required."));

    // Unknown account and wrong password read the same, so the form does not reveal who exists.
    const Json* user = server.findUserByLogin(login);
    if (!user || !DevServer::checkPassword(*user, password))
        return Reply::fail(QStringLiteral("Invalid credentials. Please check your email and password."));

    // A user stored without "status" counts as active.
    const std::string status = user->value("status", std::string("active"));
    if (status == "pending")
        return Reply::fail(
            QStringLiteral("Your account is not activated yet. Please check your email to activate it."));
    if (status != "active")
        return Reply::fail(QStringLiteral("Your account has been deactivated. Please contact support."));
    // Even an active user is refused while sessionRefusal objects to the user's vendor.
    if (const QString refusal = sessionRefusal(server.publicUser(*user)); !refusal.isEmpty())
        return Reply::fail(refusal);

    const QString token = server.issueTokenForUser(user->value("id", qint64(0)));
    return Reply::ok(
        Json{{"access_token", token.toStdString()}, {"token_type", "Bearer"}, {"auth_info", server.publicUser(*user)}},
        QStringLiteral("Login successful."));
}

// Returns the first failing rule in the order written, so a taken email is reported before any
// mobile number error. Nothing is stored until every check passes.
Reply signUp(DevServer& server, const Request& req)
{
    const QString firstName = req.text("first_name").trimmed();
    const QString lastName = req.text("last_name").trimmed();
    const QString vendorTitle = req.text("vendor_title").trimmed();
    const QString email = req.text("email").trimmed();
    const QString mobile = req.text("mobile_number").trimmed();
    const QString password = req.text("password");
    const QString confirmation = req.text("password_confirmation");
    static const QRegularExpression digits(QStringLiteral("^[0-9]{9,15}$"));

    if (firstName.isEmpty())
        return invalid(QStringLiteral("The first name field is required."));
    if (lastName.isEmpty())
        return invalid(QStringLiteral("The last name field is required."));
    if (vendorTitle.isEmpty())
        return invalid(QStringLiteral("The vendor title field is required."));
    // The length is counted after trimming, so " A " is too short.
    if (vendorTitle.size() < 2)
        return invalid(QStringLiteral("The vendor title must be at least 2 characters."));
    if (email.isEmpty())
        return invalid(QStringLiteral("The email field is required."));
    if (!isEmail(email))
        return invalid(QStringLiteral("The email must be a valid email address."));
    if (findByEmail(server, email))
        return invalid(QStringLiteral("The email has already been taken."));
    if (mobile.isEmpty())
        return invalid(QStringLiteral("The mobile number field is required."));
    // Digits only, 9 to 15 of them, so "+91…" or spaced numbers fail.
    if (!digits.match(mobile).hasMatch())
        return invalid(QStringLiteral("The mobile number must be between 9 and 15 digits."));
    if (password.isEmpty())
        return invalid(QStringLiteral("The password field is required."));
    if (password.size() < 8)
        return invalid(QStringLiteral("The password must be at least 8 characters."));
    if (confirmation != password)
        return invalid(QStringLiteral("The password confirmation does not match."));
    if (!isAccepted(req.text("terms_and_conditions")))
        return invalid(QStringLiteral("The terms and conditions must be accepted."));

    Json& data = server.data();
    if (!data["vendors"].is_array())
        data["vendors"] = Json::array();
    if (!data["users"].is_array())
        data["users"] = Json::array();
    const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();

    // The vendor and the user each get their own next id. The vendor uid becomes the user's
    // tenant_id, linking the two records.
    const qint64 vendorId = nextId(data["vendors"]);
    const std::string vendorUid = randomUid("vnd_");
    QString slug = vendorTitle.toLower();
    // Every run of characters other than a-z and 0-9 becomes one hyphen. "Green Leaf & Co." gives
    // "green-leaf-co-". Slugs are not checked for uniqueness.
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    data["vendors"].push_back(Json{{"id", vendorId}, {"uid", vendorUid}, {"title", vendorTitle.toStdString()},
        {"slug", slug.toStdString()}, {"email", email.toStdString()}, {"phone", mobile.toStdString()},
        {"timezone", "Asia/Kolkata"}, {"status", "pending"}, {"created_at", now}});

    const QString fullName = firstName + QLatin1Char(' ') + lastName;
    data["users"].push_back(Json{{"id", nextId(data["users"])}, {"uid", randomUid("usr_")},
        {"username", email.section(QLatin1Char('@'), 0, 0).toLower().toStdString()}, {"email", email.toStdString()},
        {"phone", mobile.toStdString()}, {"name", fullName.toStdString()}, {"role_id", 2}, {"role", "Vendor Admin"},
        {"tenant_id", vendorUid}, {"timezone", "Asia/Kolkata"}, {"status", "pending"}, {"vendor_id", vendorId},
        {"profile",
            {{"full_name", fullName.toStdString()}, {"first_name", firstName.toStdString()},
                {"last_name", lastName.toStdString()}}},
        {"password", DevServer::hashPassword(password)}, {"created_at", now}});

    return Reply::ok(Json{{"email", email.toStdString()}, {"status", "pending"}},
        QStringLiteral("Registration successful. Please check your email to activate your account."));
}

// Validates the address and reports an unknown one. For a known one it only replies; nothing is
// sent or stored here.
Reply forgotPassword(DevServer& server, const Request& req)
{
    const QString email = req.text("email").trimmed();
    if (email.isEmpty())
        return invalid(QStringLiteral("The email field is required."));
    if (!isEmail(email))
        return invalid(QStringLiteral("The email must be a valid email address."));
    if (!findByEmail(server, email))
        return Reply::fail(QStringLiteral("We can't find a user with that email address."));
    return Reply::ok(Json::object(), QStringLiteral("We have e-mailed your password reset link."));
}

}  // namespace
}  // namespace auth_routes

// Reads the vendor from the public user form. An empty result means the session may proceed. When
// vendorStatus reports 4, the suspension message is returned instead.
QString sessionRefusal(const Json& publicUser)
{
    const Json vendor = publicUser.value("vendor", Json());
    if (vendor.is_object() && admin_routes::vendorStatus(vendor) == 4)
        return QStringLiteral("This vendor account has been suspended. Please contact support.");
    return {};
}

void registerAuthRoutes(DevServer& server)
{
    using namespace auth_routes;
    // Sign-in, sign-up and recovery pass false as the third route argument. Logout passes true and
    // revokes the request's own token.
    server.route("POST", QStringLiteral("/api/user/login-process"), false,
        [&server](const Request& req) { return login(server, req); });
    server.route("POST", QStringLiteral("/api/user/process-sign-up"), false,
        [&server](const Request& req) { return signUp(server, req); });
    server.route("POST", QStringLiteral("/api/user/forgot-password"), false,
        [&server](const Request& req) { return forgotPassword(server, req); });
    server.route("POST", QStringLiteral("/api/user/logout"), true, [&server](const Request& req) {
        server.revokeSession(req.token);
        return Reply::ok(nullptr, QStringLiteral("Logged out successfully."));
    });
}
