#pragma once
// The PowerShell command lines behind Windows toasts: the check of the user's notification
// setting for the application, and the encoded script that shows one toast.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// The name toasts appear under, and the key of the user's notification setting.
inline constexpr char toastAppId[] = "Corvani OS";

// Text as toast XML character data that also holds no character PowerShell reads as a single
// quote, so it can sit inside a single-quoted PowerShell string.
QString toastXmlText(const QString& text);
QString toastXml(const QString& title, const QString& message);
// The script that shows one toast with the title and the message.
QString toastScript(const QString& title, const QString& message);
// PowerShell's -EncodedCommand form of a script: Base64 of its UTF-16LE bytes.
QByteArray powerShellEncodedCommand(const QString& script);

// Arguments of powershell.exe that show the toast.
QStringList toastCommandArguments(const QString& title, const QString& message);
// Arguments of powershell.exe that print the "Enabled" value of the setting.
QStringList toastPermissionArguments();
// Whether the permission check's output allows toasts: only "0" turns them off.
bool toastsAllowed(const QString& permissionOutput);

}  // namespace platform
