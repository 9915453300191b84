/*
 * Builds the PowerShell arguments for Windows toasts. The title and message are escaped into toast
 * XML, which is pasted into a single-quoted string inside the script. The script is then sent as
 * Base64 of its UTF-16LE bytes, so the command line needs no quoting. A separate command reads the
 * user's notification setting, and toastsAllowed interprets what it prints.
 */
#include "core/platform/ToastScript.h"

namespace platform {

QString toastXmlText(const QString& text)
{
    QString out = text;
    // The ampersand is replaced first so that the ampersands added by later replacements are not
    // escaped again; "a<b" becomes "a&lt;b", not "a&amp;lt;b".
    out.replace(u'&', u"&amp;"_qs)
        .replace(u'<', u"&lt;"_qs)
        .replace(u'>', u"&gt;"_qs)
        .replace(u'"', u"&quot;"_qs)
        .replace(u'\'', u"&apos;"_qs);
    // PowerShell also ends a single-quoted string at the typographic single quotes.
    out.replace(QChar(0x2018), u"&#x2018;"_qs)
        .replace(QChar(0x2019), u"&#x2019;"_qs)
        .replace(QChar(0x201A), u"&#x201A;"_qs)
        .replace(QChar(0x201B), u"&#x201B;"_qs);
    return out;
}

QString toastXml(const QString& title, const QString& message)
{
    return u"<toast><visual><binding template=\"ToastGeneric\"><text>"_qs + toastXmlText(title) + u"</text><text>"_qs
        + toastXmlText(message) + u"</text></binding></visual></toast>"_qs;
}

QString toastScript(const QString& title, const QString& message)
{
    const QStringList lines = {
        u"$ProgressPreference = 'SilentlyContinue'"_qs,
        u"[Windows.UI.Notifications.ToastNotificationManager, Windows.UI.Notifications, ContentType = WindowsRuntime] | Out-Null"_qs,
        u"[Windows.Data.Xml.Dom.XmlDocument, Windows.Data.Xml.Dom.XmlDocument, ContentType = WindowsRuntime] | Out-Null"_qs,
        u"$xml = New-Object Windows.Data.Xml.Dom.XmlDocument"_qs,
        u"$xml.LoadXml('"_qs + toastXml(title, message) + u"')"_qs,
        u"$toast = [Windows.UI.Notifications.ToastNotification]::new($xml)"_qs,
        u"$notifier = [Windows.UI.Notifications.ToastNotificationManager]::CreateToastNotifier(\""_qs
            + QLatin1String(toastAppId) + u"\")"_qs,
        u"$notifier.Show($toast)"_qs,
    };
    return lines.join(u'\n') + u'\n';
}

QByteArray powerShellEncodedCommand(const QString& script)
{
    QByteArray bytes;
    bytes.reserve(script.size() * 2);
    for (const QChar c : script) {
        // Each UTF-16 unit goes low byte first: 'A' (0x0041) gives 0x41 then 0x00, and a surrogate
        // pair passes as its two units.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes.toBase64();
}

QStringList toastCommandArguments(const QString& title, const QString& message)
{
    return {u"-NoProfile"_qs,      u"-NonInteractive"_qs, u"-ExecutionPolicy"_qs, u"Bypass"_qs, u"-EncodedCommand"_qs,
            QString::fromLatin1(powerShellEncodedCommand(toastScript(title, message)))};
}

QStringList toastPermissionArguments()
{
    // -ErrorAction SilentlyContinue makes a missing setting print nothing instead of an error.
    return {u"-NoProfile"_qs, u"-NonInteractive"_qs, u"-Command"_qs,
            u"(Get-ItemProperty -Path \"HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings\\"_qs
                + QLatin1String(toastAppId) + u"\" -Name \"Enabled\" -ErrorAction SilentlyContinue).Enabled"_qs};
}

bool toastsAllowed(const QString& permissionOutput)
{
    // A missing value or a failed check prints nothing, which is not "0", so toasts stay allowed.
    // Output of " 0\n" trims to "0" and turns them off.
    return permissionOutput.trimmed() != u"0";
}

}  // namespace platform
