/*
 * Builds the app-release tab of the governance view and the dialog that publishes a release. page
 * reads the releases part of the view's state. If that part failed, it shows a failure page;
 * otherwise it shows one card per release row, under a header whose button calls back into the
 * view's publishRelease. publish builds a form dialog that deletes itself on close; its action
 * validates the build number and SHA-256 fields, gathers a ReleaseDraft, turns it into a request
 * body and runs GovernanceRepository::publishRelease through Action::run with the view's standard
 * steps.
 */
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/super_admin/governance/GovernanceTabs.h"
#include "features/super_admin/governance/GovernanceWidgets.h"

#include "core/api/BuildConfig.h"
#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/ChoiceBox.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/dialogs/Sheets.h"
#include "ui/theme/AppTheme.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace GovernanceWidgets;

namespace {

// The field check of the publish form: `draft` is complete but for the field being checked.
std::optional<QString> govReleaseProblem(const ReleaseDraft& draft)
{
    // An empty p.field means no problem, whatever p.message holds; only a problem naming a field
    // yields a message for the text field to show.
    const DraftProblem p = checkDraft(draft);
    return p.field.isEmpty() ? std::nullopt : std::optional<QString>(p.message);
}

}  // namespace

namespace GovernanceReleases {

QWidget* page(AdminSystemGovernanceView* view, QWidget* host)
{
    // A failed releases part replaces the whole tab with a failure page carrying its message, so
    // value() below is read only once this check has passed.
    if (const Result<GovernanceRows>& part = view->state().releases; !part)
        return failedPage(view, host, QStringLiteral("releasesPage"), part.message());
    auto* publish = new QPushButton(QStringLiteral("Publish Release"));
    publish->setObjectName(QStringLiteral("publishRelease"));
    publish->setProperty("accent", true);
    publish->setIcon(Icons::icon(QStringLiteral("upload"), Palette::surface, 16));
    QObject::connect(publish, &QPushButton::clicked, view, [view] { view->publishRelease(); });
    QVBoxLayout* column = nullptr;
    // column is an out-argument that queuePage fills; it is null until this call and is used by
    // the loop below.
    QWidget* page = queuePage(host, QStringLiteral("releasesPage"), AdminWidgets::caption(QStringLiteral("APP RELEASES & CHANNELS")),
                              publish, column);
    for (const Json& release : view->state().releases.value()) {
        QFrame* card = AdminWidgets::card(QStringLiteral("releaseCard"));
        column->addWidget(card);  // filled in place: see tabPage
        auto* row = new QHBoxLayout;
        // Only a platform of exactly "android" gets the Android icon; every other value, including
        // a missing one, shows the desktop icon.
        const bool android = cjson::str(release, {"platform"}) == QLatin1String("android");
        row->addWidget(AdminWidgets::iconLabel(android ? QStringLiteral("android") : QStringLiteral("desktop"), Palette::accent, 24));
        auto* text = new QVBoxLayout;
        text->addWidget(named(Labels::wrapped(releaseTitle(release), QStringLiteral("value")), QStringLiteral("releaseTitle")));
        text->addWidget(named(Labels::wrapped(releaseSubtitle(release), QStringLiteral("muted")), QStringLiteral("releaseSubtitle")));
        row->addLayout(text, 1);
        // The cast requires that AdminWidgets::card gives the frame a QVBoxLayout; the row goes
        // inside the card already added to the column.
        static_cast<QVBoxLayout*>(card->layout())->addLayout(row);
    }
    // The trailing stretch keeps the cards packed at the top of the page.
    column->addStretch(1);
    return page;
}

FormDialog* publish(AdminSystemGovernanceView* view)
{
    auto* dialog = new FormDialog(view, QStringLiteral("Publish App Release"), QStringLiteral("Publish"));
    dialog->setObjectName(QStringLiteral("publishReleaseDialog"));
    // With WA_DeleteOnClose the dialog deletes itself when closed, so the returned pointer must
    // not be kept past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(460);
    auto* platform = combo(QStringLiteral("releasePlatform"), {{QStringLiteral("Android (APK)"), QStringLiteral("android")},
                                                               {QStringLiteral("Windows (Native EXE)"), QStringLiteral("windows")}});
    dialog->body()->addWidget(platform);
    auto* version = new CorvaniTextField(QStringLiteral("Version (e.g. 1.0.6)"), {});
    version->setObjectName(QStringLiteral("releaseVersion"));
    auto* build = new CorvaniTextField(QStringLiteral("Build Number"), {}, false, CorvaniTextField::KeyboardType::text, {},
                                       [](const QString& t) {
                                           ReleaseDraft d;
                                           d.buildNumber = t;
                                           // The build validator pairs the typed build number with
                                           // a fixed 64-character SHA-256, so the problem
                                           // checkDraft reports belongs to the build number alone.
                                           d.sha256 = QString(64, QLatin1Char('0'));
                                           return govReleaseProblem(d);
                                       });
    build->setObjectName(QStringLiteral("releaseBuild"));
    // The build number starts as "16" and the download URL starts from the backend origin; both
    // stay editable.
    build->setText(QStringLiteral("16"));
    auto* url = new CorvaniTextField(QStringLiteral("Download URL"), {});
    url->setObjectName(QStringLiteral("releaseUrl"));
    url->setText(BuildConfig::backendOrigin() + QStringLiteral("/releases/app-release.apk"));
    auto* sha = new CorvaniTextField(QStringLiteral("SHA-256"), QStringLiteral("64 hexadecimal characters"), false,
                                     CorvaniTextField::KeyboardType::text, {}, [](const QString& t) {
                                         ReleaseDraft d;
                                         // A fixed build number of "1" plays the same role for the
                                         // SHA-256 check.
                                         d.buildNumber = QStringLiteral("1");
                                         d.sha256 = t;
                                         return govReleaseProblem(d);
                                     });
    sha->setObjectName(QStringLiteral("releaseSha256"));
    for (QWidget* w : {static_cast<QWidget*>(version), static_cast<QWidget*>(build), static_cast<QWidget*>(url),
                       static_cast<QWidget*>(sha)})
        dialog->body()->addWidget(w);
    dialog->setAction([view, platform, version, build, url, sha]() -> QCoro::Task<bool> {
        // Both validators run before the test, so the build and SHA-256 fields show their errors
        // together; a combined && would skip the second check once the first failed. Version and
        // URL are not validated here.
        const bool buildOk = build->validate();
        const bool shaOk = sha->validate();
        if (!buildOk || !shaOk)
            co_return false;
        ReleaseDraft draft;
        draft.platform = platform->currentData().toString();
        draft.version = version->text();
        draft.buildNumber = build->text();
        draft.downloadUrl = url->text();
        draft.sha256 = sha->text();
        Json body = releaseBody(draft);
        Action::Steps steps = standardSteps(view, QStringLiteral("App release metadata published."));
        // The action reports true only when Action::run yields a value; an empty optional makes it
        // return false.
        const std::optional<bool> done = co_await Action::run(view, GovernanceRepository::publishRelease(std::move(body)), std::move(steps));
        co_return done.has_value();
    });
    dialog->open();
    return dialog;
}

}  // namespace GovernanceReleases
