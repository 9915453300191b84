/*
 * Registers factories for the three sign-in pages with Routes, so a navigator can build each one
 * by route name.
 */
#include "features/Pages.h"

#include "features/authentication/ForgotPasswordScreen.h"
#include "features/authentication/LoginScreen.h"
#include "features/authentication/RegisterScreen.h"
#include "ui/navigation/Routes.h"

void registerAuthenticationPages()
{
    Routes::registerPage(Routes::name::login, [](const Routes::Args& args) -> QWidget* {
        // A missing "error" argument yields an empty string, which leaves the error panel hidden.
        return new LoginScreen(args.value(QStringLiteral("error")).toString());
    });
    Routes::registerPage(Routes::name::registerVendor, [](const Routes::Args&) -> QWidget* { return new RegisterScreen; });
    Routes::registerPage(Routes::name::forgotPassword, [](const Routes::Args&) -> QWidget* { return new ForgotPasswordScreen; });
}
