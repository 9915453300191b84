/*
 * Builds the four-tab content page: a TabStrip in the header drives a QStackedWidget whose four
 * slots start as placeholders and are swapped through replaceTab whenever a tab is rebuilt. load
 * fetches one content snapshot and rebuilds the languages, CMS pages and SEO tabs from its parts,
 * putting a retry panel in place of any part that failed. The CSS/JS tab is built once and only
 * has its fields refilled, with _stylingEdited and _fillingStyling deciding whether a load may
 * overwrite typed text. Its save button stays disabled until a load whose styling part succeeds.
 * New CMS pages go through a form dialog and a static coroutine that reaches the view and dialog
 * only through QPointer.
 */
#include "features/super_admin/console/AdminContentSeoView.h"

#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminWidgets.h"
#include "features/super_admin/console/ConsoleRepository.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include "shared/page/Action.h"
#include "shared/page/FailureNotice.h"
#include "shared/controls/StatePanels.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Resolution of the coverage bar: with 1000 steps a coverage of 99.5% fills 995 steps rather than
// being rounded to a whole percent.
constexpr int kContentBarSteps = 1000;

// Makes the padded column each tab page is built on; the layout comes back through the reference
// for the caller to fill, and the returned widget is later wrapped by scrollPage.
QWidget* contentColumn(QVBoxLayout*& layout)
{
    auto* inner = new QWidget;
    layout = new QVBoxLayout(inner);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    return inner;
}

}  // namespace

AdminContentSeoView::AdminContentSeoView(QWidget* parent)
    : DataPage(QStringLiteral("Content, CMS & SEO"), false, parent), _tabs(new TabStrip), _pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("AdminContentSeoView"));
    titleBar()->hide();
    setRefreshable(true);
    _tabs->setObjectName(QStringLiteral("contentTabs"));
    // The tab order fixes the stack indices the build methods use: 0 languages, 1 CMS, 2 CSS/JS, 3
    // SEO.
    _tabs->setTabs({QStringLiteral("Languages"), QStringLiteral("CMS"), QStringLiteral("CSS/JS"), QStringLiteral("SEO")});
    setHeader(_tabs->inHeaderRow());
    // Four placeholder pages, so replaceTab always finds a widget to swap out at each index.
    for (int i = 0; i < 4; ++i)
        _pages->addWidget(new QWidget);
    // The styling tab is built only here; later loads refill its fields instead of replacing it,
    // so typed text and the _css, _js and _saveStyling pointers last across reloads.
    replaceTab(2, buildStylingTab());
    // Empty versions of the data tabs show until the first load returns.
    buildLanguagesTab(Json::array());
    buildPagesTab(Json::array());
    buildSeoTab(std::nullopt);
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    setContent(_pages);
    // Nothing is fetched when the gate refuses; the page shows the refusal text instead.
    if (AdminGate::allows())
        reload();
    else
        showError(AdminGate::refusalText);
}

// Whole numbers keep one decimal (42 becomes "42.0"); fractional values use up to 15 significant
// digits (99.5 stays "99.5"). The 1e15 bound keeps very large whole values out of fixed notation.
QString AdminContentSeoView::coverageText(double coverage)
{
    if (std::floor(coverage) == coverage && std::abs(coverage) < 1e15)
        return QString::number(coverage, 'f', 1);
    return QString::number(coverage, 'g', 15);
}

// Percent to a 0..1 fraction, clamped: 42 gives 0.42, 150 gives 1.0, -5 gives 0.0.
double AdminContentSeoView::coverageFill(double coverage) { return qBound(0.0, coverage / 100.0, 1.0); }

QWidget* AdminContentSeoView::scrollPage(QWidget* inner)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    return scroll;
}

// Inserting at the index pushes the old page one slot later before it is removed, so the other
// tabs keep their indices.
void AdminContentSeoView::replaceTab(int index, QWidget* page)
{
    QWidget* old = _pages->widget(index);
    _pages->insertWidget(index, page);
    _pages->removeWidget(old);
    // deleteLater defers destruction to the event loop rather than destroying the old page in the
    // middle of the current call.
    old->deleteLater();
    // Inserting and removing can change the stack's current page, so it is put back in step with
    // the selected tab.
    _pages->setCurrentIndex(_tabs->currentIndex());
}

QCoro::Task<> AdminContentSeoView::load()
{
    // Each load takes a fresh ticket; an older load that resumes after a newer one has started
    // sees its ticket invalid and stops.
    const LatestGuard::Ticket ticket = loads().next();
    showLoading();
    ConsoleRepository::ContentSnapshot snapshot = co_await ConsoleRepository::content();
    if (!ticket)
        co_return;  // the view is gone, or a newer load owns it
    // Every failure panel's retry reloads the whole page, not just its own tab.
    const auto failure = [this](const QString& message) {
        return StatePanel::loadFailure(message, [this] { reload(); });
    };
    // Each part of the snapshot succeeds or fails on its own, so one failed tab leaves the others
    // filled.
    if (snapshot.languages)
        buildLanguagesTab(snapshot.languages.value());
    else
        replaceTab(0, failure(snapshot.languages.message()));
    if (snapshot.pages)
        buildPagesTab(snapshot.pages.value());
    else
        replaceTab(1, failure(snapshot.pages.message()));
    if (snapshot.seo)
        buildSeoTab(snapshot.seo.value());
    else
        replaceTab(3, failure(snapshot.seo.message()));
    // A styling failure neither replaces the tab nor touches the save button, so on a first load
    // that fails the button stays disabled.
    if (!snapshot.styling) {
        // What was typed or loaded stays in the fields, under the failure.
        _stylingNotice->showFailure(snapshot.styling.message());
    } else {
        _stylingNotice->clear();
        // Text typed since the last load or save stays; otherwise the stored styling comes back.
        if (const std::optional<Json>& styling = snapshot.styling.value(); styling && !_stylingEdited) {
            // Raised around the programmatic setText calls so the textChanged handler does not
            // count this refill as a user edit.
            _fillingStyling = true;
            _css->setText(cjson::str(*styling, {"custom_css"}));
            _js->setText(cjson::str(*styling, {"custom_js"}));
            _fillingStyling = false;
        }
        // Enabled after any successful styling read, including one where nothing was stored.
        _saveStyling->setEnabled(true);
    }
    showContent();
}

// Builds a new page on each call: one card per row with its name, the native name in parentheses
// when there is one, a default chip, a coverage bar and a coverage line.
void AdminContentSeoView::buildLanguagesTab(const Json& rows)
{
    QVBoxLayout* column = nullptr;
    QWidget* inner = contentColumn(column);
    for (const Json& row : rows) {
        QFrame* card = AdminWidgets::card(QStringLiteral("languageCard"));
        auto* box = static_cast<QVBoxLayout*>(card->layout());
        auto* head = new QHBoxLayout;
        QString title = cjson::str(row, {"name"});
        const QString native = cjson::str(row, {"native_name"});
        if (!native.isEmpty())
            title += QStringLiteral(" (") + native + QLatin1Char(')');
        QLabel* name = Labels::plain(title, QStringLiteral("bold"));
        name->setObjectName(QStringLiteral("languageName"));
        head->addWidget(name, 1);
        const Json* def = cjson::find(row, {"is_default"});
        // The chip shows only for a JSON boolean true; a string "true" or the number 1 shows none.
        if (def && def->is_boolean() && def->get<bool>()) {
            auto* chip = new StatusPill;
            chip->setObjectName(QStringLiteral("languageDefault"));
            chip->setStatus(QStringLiteral("Default"), Palette::confirm);
            head->addWidget(chip);
        }
        box->addLayout(head);
        // A row without progress_percentage counts as fully covered. Worked example: 42 fills
        // lround(0.42 × 1000) = 420 of 1000 steps and reads "42.0%".
        const double coverage = ConsoleRepository::numberAt(row, "progress_percentage").value_or(100.0);
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("languageCoverage"));
        bar->setRange(0, kContentBarSteps);
        bar->setValue(int(std::lround(coverageFill(coverage) * kContentBarSteps)));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        bar->setAccessibleName(QStringLiteral("Translation coverage"));
        // The bar's fill colour comes from its palette's Highlight role.
        QPalette fillColour = bar->palette();
        fillColour.setColor(QPalette::Highlight, Palette::accent);
        bar->setPalette(fillColour);
        box->addWidget(bar);
        QLabel* text = Labels::plain(QStringLiteral("Translation Coverage: ") + coverageText(coverage) + QLatin1Char('%'),
                                     QStringLiteral("small"));
        text->setObjectName(QStringLiteral("languageCoverageText"));
        box->addWidget(text);
        column->addWidget(card);
    }
    column->addStretch(1);
    replaceTab(0, scrollPage(inner));
}

// Rebuilt on each load together with its "Add Page" header. Each row becomes a card with title,
// slug and optional status, for example "Slug: /about • Draft".
void AdminContentSeoView::buildPagesTab(const Json& rows)
{
    QVBoxLayout* column = nullptr;
    QWidget* inner = contentColumn(column);
    auto* head = new QHBoxLayout;
    head->addWidget(AdminWidgets::caption(QStringLiteral("DYNAMIC CMS PAGES")), 1);
    auto* add = new QPushButton(Icons::icon(QStringLiteral("plus"), Palette::accent, 18), QStringLiteral("Add Page"));
    add->setObjectName(QStringLiteral("addPageButton"));
    add->setProperty("flat", true);
    // Each click opens a new form; the returned dialog is not needed here.
    connect(add, &QPushButton::clicked, this, [this] { createNewPage(); });
    head->addWidget(add);
    column->addLayout(head);
    for (const Json& row : rows) {
        QFrame* card = AdminWidgets::card(QStringLiteral("pageCard"));
        auto* line = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        // A long title or slug wraps within the card, as the console's titles do.
        auto* title = new ServiceLabel(cjson::str(row, {"title"}));
        title->setProperty("role", QStringLiteral("bold"));
        title->setObjectName(QStringLiteral("pageTitle"));
        texts->addWidget(title);
        QString slugLine = QStringLiteral("Slug: /") + cjson::str(row, {"slug"});
        const QString status = cjson::str(row, {"status_label"});
        if (!status.isEmpty())
            slugLine += QStringLiteral(" • ") + status;
        auto* slug = new ServiceLabel(slugLine);
        slug->setProperty("role", QStringLiteral("muted"));
        slug->setObjectName(QStringLiteral("pageSlug"));
        texts->addWidget(slug);
        line->addLayout(texts, 1);
        auto* arrow = new QLabel;
        arrow->setPixmap(Icons::pixmap(QStringLiteral("chevron-right"), Palette::mutedLight, 18, devicePixelRatioF()));
        line->addWidget(arrow);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(line);
        column->addWidget(card);
    }
    column->addStretch(1);
    replaceTab(1, scrollPage(inner));
}

// Called once, from the constructor. It sets the member pointers that load and sendStyling use
// later.
QWidget* AdminContentSeoView::buildStylingTab()
{
    QVBoxLayout* column = nullptr;
    QWidget* inner = contentColumn(column);
    // The notice's retry reloads the whole page.
    _stylingNotice = new FailureNotice([this] { reload(); });
    column->addWidget(_stylingNotice);
    column->addWidget(Labels::plain(QStringLiteral("Custom CSS Injection"), QStringLiteral("subtitle")));
    _css = new CorvaniTextArea(QStringLiteral("customCss"), QStringLiteral("/* Custom CSS styles */"), 5);
    _css->edit()->setProperty("role", QStringLiteral("mono"));
    _css->edit()->setAccessibleName(QStringLiteral("Custom CSS"));
    column->addWidget(_css);
    column->addWidget(Labels::plain(QStringLiteral("Custom JavaScript Injection"), QStringLiteral("subtitle")));
    _js = new CorvaniTextArea(QStringLiteral("customJs"), QStringLiteral("// Custom JS tracking or behavior scripts"), 5);
    _js->edit()->setProperty("role", QStringLiteral("mono"));
    _js->edit()->setAccessibleName(QStringLiteral("Custom JavaScript"));
    column->addWidget(_js);
    // Any change to either field that happens outside a refill marks the styling as edited, which
    // stops later loads from overwriting it.
    for (QPlainTextEdit* field : {cssField(), jsField()})
        connect(field, &QPlainTextEdit::textChanged, this, [this] {
            if (!_fillingStyling)
                _stylingEdited = true;
        });
    _saveStyling = new QPushButton(Icons::icon(QStringLiteral("save"), Palette::onAccent, 18),
                                   QStringLiteral("Save Custom CSS / JS"));
    _saveStyling->setObjectName(QStringLiteral("saveStylingButton"));
    _saveStyling->setProperty("primary", true);
    // Armed only by a stored styling read in this view: a failed load must not let one press
    // send empty texts over the stored ones.
    _saveStyling->setEnabled(false);
    // The button is enabled only by load once a styling read succeeds.
    connect(_saveStyling, &QPushButton::clicked, this, &AdminContentSeoView::saveStyling);
    column->addWidget(_saveStyling, 0, Qt::AlignLeft);
    column->addStretch(1);
    return scrollPage(inner);
}

// The initial nullopt becomes an empty object, so every line shows its fallback: score "98/100",
// robots "Active", the other lines just their prefix.
void AdminContentSeoView::buildSeoTab(const std::optional<Json>& seo)
{
    const Json values = seo.value_or(Json::object());
    // A key that find returns is shown as its JSON text through toText; any other key gives the
    // fallback.
    const auto value = [&values](const char* key, const QString& fallback) {
        const Json* v = cjson::find(values, {key});
        return v ? cjson::toText(*v) : fallback;
    };
    QVBoxLayout* column = nullptr;
    QWidget* inner = contentColumn(column);
    QFrame* card = AdminWidgets::card(QStringLiteral("seoCard"));
    auto* box = static_cast<QVBoxLayout*>(card->layout());
    auto* head = new QHBoxLayout;
    head->addWidget(Labels::plain(QStringLiteral("Technical SEO Health"), QStringLiteral("subtitle")), 1);
    auto* score = new StatusPill;
    score->setObjectName(QStringLiteral("seoScore"));
    score->setStatus(QStringLiteral("Score: ") + value("seo_health_score", QStringLiteral("98")) + QStringLiteral("/100"),
                     Palette::confirm);
    head->addWidget(score);
    box->addLayout(head);
    box->addWidget(AdminWidgets::divider());
    // Each entry gives one wrapped label in this order: the prefix plus the value, its style role
    // and its object name.
    const struct {
        const char* key;
        const char* prefix;
        const char* fallback;
        const char* role;
        const char* name;
    } lines[] = {
        {"meta_title", "Title: ", "", "bold", "seoTitle"},
        {"meta_description", "Description: ", "", "muted", "seoDescription"},
        {"canonical_url", "Canonical: ", "", "small", "seoCanonical"},
        {"sitemap_url", "Sitemap: ", "", "small", "seoSitemap"},
        {"robots_txt_status", "Robots: ", "Active", "small", "seoRobots"},
    };
    for (const auto& l : lines) {
        QLabel* label = Labels::wrapped(QString::fromLatin1(l.prefix) + value(l.key, QString::fromLatin1(l.fallback)),
                                        QString::fromLatin1(l.role));
        label->setObjectName(QString::fromLatin1(l.name));
        box->addWidget(label);
    }
    column->addWidget(card);
    column->addStretch(1);
    replaceTab(3, scrollPage(inner));
}

// The dialog deletes itself on close. Its action reads the three texts only when "Save Page" is
// pressed, and each press starts its own submitNewPage.
FormDialog* AdminContentSeoView::createNewPage()
{
    auto* dialog = new FormDialog(this, QStringLiteral("New CMS Page"), QStringLiteral("Save Page"));
    dialog->setObjectName(QStringLiteral("newPageDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* title = new CorvaniTextField(QStringLiteral("Page Title"), {});
    title->controller()->setObjectName(QStringLiteral("newPageTitle"));
    auto* slug = new CorvaniTextField(QStringLiteral("Slug (e.g. privacy-policy)"), {});
    slug->controller()->setObjectName(QStringLiteral("newPageSlug"));
    QPlainTextEdit* content = textArea(QStringLiteral("newPageContent"), QStringLiteral("HTML / Markdown Content"), 4);
    content->setAccessibleName(QStringLiteral("HTML / Markdown Content"));
    dialog->body()->addWidget(title);
    dialog->body()->addWidget(slug);
    dialog->body()->addWidget(Labels::plain(QStringLiteral("HTML / Markdown Content"), QStringLiteral("small")));
    dialog->body()->addWidget(content);

    // Lets the coroutine find out after awaiting whether the view still exists.
    QPointer<AdminContentSeoView> self(this);
    // The texts are read now; the request's coroutine owns copies, never the dialog's lambda.
    dialog->setAction([self, dialog, title, slug, content] {
        return submitNewPage(self, dialog, title->text(), slug->text(), content->toPlainText());
    });
    dialog->open();
    return dialog;
}

// Static, so that it does not depend on this staying alive. It returns false at once when the view
// or the dialog is already gone, and otherwise true only when Action::run yields a value.
QCoro::Task<bool> AdminContentSeoView::submitNewPage(QPointer<AdminContentSeoView> self, QPointer<FormDialog> dialog,
                                                     QString title, QString slug, QString content)
{
    if (!self || !dialog)
        co_return false;
    Action::Steps steps;
    // Tied to the dialog: with dropWhenHidden the result is dropped if the form has closed before
    // the request returns.
    steps.tracked = dialog;
    steps.dropWhenHidden = true;  // the form closed meanwhile
    steps.successText = QStringLiteral("CMS page published.");
    steps.successTone = MessageBar::Tone::night;
    steps.barMs = 4000;
    // The form stays open with its input; the service's refusal shows on it and in the bar.
    steps.onError = [self, dialog](const QString& message) {
        dialog->submitRow()->setError(message);
        MessageBar::show(self, message, MessageBar::Tone::night, 4000);
    };
    // Passed to Action::run as the reload step, which refetches the whole page through the view.
    steps.reload = [self] { self->reload(); };
    QCoro::Task<Result<bool>> request = ConsoleRepository::savePage(title, slug, content);
    const std::optional<bool> saved = co_await Action::run(self.data(), std::move(request), std::move(steps));
    co_return saved.has_value();
}

QPlainTextEdit* AdminContentSeoView::cssField() const { return _css->edit(); }

QPlainTextEdit* AdminContentSeoView::jsField() const { return _js->edit(); }

// Starts sendStyling without awaiting it, so the click handler returns at once.
void AdminContentSeoView::saveStyling() { sendStyling(); }

// Sends the current text of both fields. Only on success is _stylingEdited cleared, so the next
// load may again refill the fields with the stored values; after a failure the typed text is kept.
QCoro::Task<> AdminContentSeoView::sendStyling()
{
    Action::Steps steps;
    steps.successText = QStringLiteral("Custom styling saved successfully.");
    steps.errorText = QStringLiteral("Failed to save styling.");
    steps.successTone = MessageBar::Tone::night;
    steps.errorTone = MessageBar::Tone::night;
    QCoro::Task<Result<bool>> request = ConsoleRepository::saveStyling(_css->text(), _js->text());
    if (co_await Action::run(this, std::move(request), std::move(steps)))
        _stylingEdited = false;
}
